#pragma once

#include "EditorEngine/FoldingService.h"

#include <QList>

#include <optional>

namespace EditorUI {

// 1-based document lines to 0-based display rows and back, leaving folded lines out. Unfolded,
// `visibleLines` stays none and both mappings are plain arithmetic.
struct FoldMap {
    qint64 documentLineCount = 0;
    std::optional<QList<qint64>> visibleLines;

    FoldMap() = default;
    FoldMap(qint64 documentLineCount, const QList<EditorEngine::FoldingService::HiddenRun>& hiddenRuns);

    qint64 rowCount() const { return visibleLines ? visibleLines->size() : documentLineCount; }
    // A folded line maps to the row of the nearest shown line above it.
    qint64 row(qint64 line) const;
    qint64 line(qint64 row) const;

    bool operator==(const FoldMap&) const = default;
};

} // namespace EditorUI
