#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "GitDomain/GitDiffFile.h"

namespace GitInfrastructure::GitDiffParser {

// More added plus deleted lines than this and a file is collapsed: counts kept, no hunks.
inline constexpr qint64 largeFileLineLimit = 10000;

// A file over the limit; a rename names its source too, so both sides stay out of the patch.
struct LargeFile {
    QString path;
    std::optional<QString> oldPath;
    bool operator==(const LargeFile&) const = default;
};

// Joins the three texts of one diff request (`--name-status`, `--numstat` and the patch) into
// one file per name-status line, in that order, with counts and numbered hunks. Never fails:
// unreadable lines are skipped, unreadable counts are 0.
QList<GitDomain::GitDiffFile> parse(QStringView nameStatus, QStringView numstat, QStringView diff);

// The files of a numstat text over the line limit, in line order; binary files never are.
QList<LargeFile> largeFiles(QStringView numstat);
QStringList largeFilePaths(QStringView numstat);

} // namespace GitInfrastructure::GitDiffParser
