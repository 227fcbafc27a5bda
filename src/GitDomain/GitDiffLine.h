#pragma once

#include <optional>

#include <QString>

#include "GitDomain/GitDiffLineKind.h"

namespace GitDomain {

// One parsed patch line; `id` is the hunk's id, ":" and the line's position in the hunk.
struct GitDiffLine {
    QString id;
    GitDiffLineKind kind = GitDiffLineKind::context;
    std::optional<qint64> oldLine; // context and deletion lines
    std::optional<qint64> newLine; // context and addition lines
    QString content;               // without the marker; a metadata line whole

    bool operator==(const GitDiffLine&) const = default;
};

} // namespace GitDomain
