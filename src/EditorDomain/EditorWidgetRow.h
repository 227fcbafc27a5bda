#pragma once

#include "EditorDomain/HalfOpenRange.h"

#include <QString>

#include <variant>

namespace EditorDomain {

// A row that is not text, drawn immediately above line `anchorLine` (one more than the line
// count: after the last line).
struct EditorWidgetRow {
    // The header of a visible stretch, naming its enclosing declaration or heading (maybe "").
    struct HunkHeader {
        QString context;
        bool operator==(const HunkHeader&) const = default;
    };
    // A folded stretch: how many lines it hides and the fold range expanding it removes.
    struct Gap {
        qint64 hiddenLines = 0;
        HalfOpenRange expand;
        bool operator==(const Gap&) const = default;
    };
    // The header of one file in the all-changes buffer; the note says why a file is collapsed.
    struct FileHeader {
        QString path;
        qint64 added = 0;
        qint64 removed = 0;
        QString note;
        // Collapsed for its size while its changes are at hand: a click opens the file's own diff.
        bool opensDiff = false;
        // How many of the bands of removed lines anchored at this header's line belong to the file
        // before it (lines removed after its last line, or all of a file without lines): they are
        // drawn above this header, so each side of a side-by-side review starts a file at once.
        qint64 removedBefore = 0;
        bool operator==(const FileHeader&) const = default;
    };
    using Kind = std::variant<HunkHeader, Gap, FileHeader>;

    qint64 anchorLine = 1;
    Kind kind;

    bool isHunkHeader() const { return std::holds_alternative<HunkHeader>(kind); }
    bool isHeader() const { return !std::holds_alternative<Gap>(kind); }

    bool operator==(const EditorWidgetRow&) const = default;
};

} // namespace EditorDomain
