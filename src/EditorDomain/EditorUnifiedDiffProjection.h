#pragma once

#include "EditorDomain/EditorDeletionBlock.h"
#include "EditorDomain/EditorLineDecoration.h"
#include "EditorDomain/EditorWidgetRow.h"
#include "EditorDomain/HalfOpenRange.h"

#include <optional>
#include <vector>

namespace EditorDomain {

// Everything a unified diff view needs for one side of a comparison: the projected text, its
// lines that exist only on this side, the other side's lines drawn between them, the folded
// unchanged stretches and the rows that are not text.
struct EditorUnifiedDiffProjection {
    QString newText; // the projected lines joined with "\n", no final terminator
    std::vector<EditorLineDecoration> decorations; // kind insertion: the line exists only on this side
    std::vector<EditorDeletionBlock> deletionBlocks;
    qint64 renderedRowCount = 0; // projected lines plus every line of the deletion blocks
    std::vector<HalfOpenRange> foldRanges;
    qint64 visibleRowCount = 0; // rendered rows minus the folded ones, never below 0
    std::vector<EditorWidgetRow> widgetRows; // gap rows in fold order, then hunk headers in line order

    // Without a visible row count, it is the rendered rows minus the lines the folds hide.
    static EditorUnifiedDiffProjection make(QString newText, std::vector<EditorLineDecoration> decorations,
        std::vector<EditorDeletionBlock> deletionBlocks, qint64 renderedRowCount, std::vector<HalfOpenRange> foldRanges,
        std::optional<qint64> visibleRowCount, std::vector<EditorWidgetRow> widgetRows);

    // A document that is not projected (a collapsed file of the all-changes buffer).
    static const EditorUnifiedDiffProjection& empty();

    bool operator==(const EditorUnifiedDiffProjection&) const = default;
};

} // namespace EditorDomain
