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

// Lines of context every patch is asked for: a file of at most this many lines forms one hunk
// that spans it.
inline constexpr qint64 wholeFileContext = 20000;

// Whether the file's hunks may leave lines of its old side out: a stretch before, between or
// after them longer than the context git was asked for.
bool leavesBaseLinesOut(const GitDomain::GitDiffFile& file);

// The file's hunks as one hunk spanning the whole file, the lines between them taken from the
// old side's text (split into lines as git's output is). None when that text does not agree with
// the hunks (another version, or lines missing).
std::optional<GitDomain::GitDiffHunk> wholeFileHunk(const GitDomain::GitDiffFile& file, const QStringList& baseLines);

// The files of a numstat text over the line limit, in line order; binary files never are.
QList<LargeFile> largeFiles(QStringView numstat);
QStringList largeFilePaths(QStringView numstat);

} // namespace GitInfrastructure::GitDiffParser
