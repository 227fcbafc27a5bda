#pragma once

#include "EditorDomain/EditorUnifiedDiffProjection.h"

#include <optional>
#include <utility>

namespace EditorDomain {

// One file's part of the all-changes buffer, its projection in the file's own line numbers.
struct MultibufferExcerpt {
    QString fileID; // the display path
    QString title;
    qint64 lineStart = 1; // combined line of the file's first line; for a file without lines, the next file's first
    qint64 lineCount = 0; // 0 for a collapsed file
    EditorUnifiedDiffProjection projection;

    // Combined lines lineStart through lineStart + lineCount − 1 (closed); none without lines.
    std::optional<std::pair<qint64, qint64>> lineRange() const
    {
        if (lineCount <= 0)
            return std::nullopt;
        return std::pair { lineStart, lineStart + lineCount - 1 };
    }

    bool operator==(const MultibufferExcerpt&) const = default;
};

} // namespace EditorDomain
