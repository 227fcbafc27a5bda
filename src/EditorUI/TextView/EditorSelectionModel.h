#pragma once

#include "EditorDomain/EditorSelection.h"

#include <algorithm>

namespace EditorUI {

// The view's selection: the anchor stays while the head moves; the caret is drawn at the head.
struct EditorSelectionModel {
    qint64 anchor = 0;
    qint64 head = 0;

    qint64 lower() const { return std::min(anchor, head); }
    qint64 upper() const { return std::max(anchor, head); }
    bool isEmpty() const { return anchor == head; }
    EditorDomain::EditorSelection selection() const { return EditorDomain::EditorSelection(lower(), upper() - lower()); }

    bool operator==(const EditorSelectionModel&) const = default;
};

} // namespace EditorUI
