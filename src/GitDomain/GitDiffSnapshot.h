#pragma once

#include <QList>

#include "GitDomain/GitDiffFile.h"

namespace GitDomain {

// The answer to one diff request: files in name-status order, untracked ones after the tracked.
struct GitDiffSnapshot {
    QList<GitDiffFile> files;

    bool operator==(const GitDiffSnapshot&) const = default;
};

} // namespace GitDomain
