#pragma once

#include "EditorDomain/EditorComparisonDocument.h"
#include "EditorDomain/EditorLineDecoration.h"

#include <optional>
#include <vector>

namespace EditorDomain {

// Both sides of a comparison as two texts with the same number of rows, row k facing row k:
// deleted and inserted lines paired off, filler where one side runs short, a header row per hunk.
// Decoration lines are 1-based row numbers.
struct EditorAlignedComparison {
    QString leftText;
    QString rightText;
    std::vector<EditorLineDecoration> leftDecorations;  // deletion, one per row holding a deleted line
    std::vector<EditorLineDecoration> rightDecorations; // insertion, one per row holding an inserted line
    std::vector<std::optional<qint64>> leftGutter;      // the line number beside each row, none for header and filler
    std::vector<std::optional<qint64>> rightGutter;
    qint64 rowCount = 0;

    bool operator==(const EditorAlignedComparison&) const = default;
};

} // namespace EditorDomain
