#pragma once

#include <QtGlobal>

namespace EditorUI {

// A request to move a diff view's caret to a line (from 1); the same line is asked for again by
// changing the token.
struct EditorDiffReveal {
    qint64 line = 1;
    qint64 token = 0;
    bool operator==(const EditorDiffReveal&) const = default;
};

} // namespace EditorUI
