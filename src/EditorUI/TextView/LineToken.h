#pragma once

#include "EditorDomain/EditorSyntaxToken.h"

namespace EditorUI {

// One token's piece on one line: 0-based UTF-16 columns of the line's content, end exclusive.
struct LineToken {
    qint64 start = 0;
    qint64 end = 0;
    EditorDomain::EditorSyntaxTokenKind kind = EditorDomain::EditorSyntaxTokenKind::plain;
    bool operator==(const LineToken&) const = default;
};

} // namespace EditorUI
