#pragma once

#include "EditorUI/TextView/LineToken.h"

#include <QList>

#include <optional>
#include <utility>

namespace EditorUI {

// What a row's glyph runs were last built from: a row is rebuilt exactly when this changes.
struct LineRenderInput {
    qint64 lineRevision = 0;
    std::size_t tokensSignature = 0;
    qint64 themeGeneration = 0;
    std::optional<std::pair<qint64, qint64>> selection;
    bool isCurrentLine = false;
    // The units laid out of a line too long to lay out whole (both 0 for a whole line).
    qint64 windowStart = 0;
    qint64 windowEnd = 0;

    // Seeded per process run: compared within one run only, never stored.
    static std::size_t signature(const QList<LineToken>& pieces);

    bool operator==(const LineRenderInput&) const = default;
};

} // namespace EditorUI
