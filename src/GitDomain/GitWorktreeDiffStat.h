#pragma once

#include <optional>

#include <QString>

namespace GitDomain {

// Size of a branch's changes against its base.
struct GitWorktreeDiffStat {
    qint64 additions = 0;
    qint64 deletions = 0;
    std::optional<QString> baseBranch;

    bool operator==(const GitWorktreeDiffStat&) const = default;
};

} // namespace GitDomain
