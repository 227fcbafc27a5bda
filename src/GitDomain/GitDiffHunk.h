#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "GitDomain/GitDiffLine.h"

namespace GitDomain {

// One hunk of a file's patch; `id` is the file's path, "#" and the hunk's position from 0.
struct GitDiffHunk {
    QString id;
    QString header;              // the "@@" line
    QStringList lines;           // the body lines as in the patch, markers kept
    QList<GitDiffLine> parsedLines; // the same lines parsed, one for one

    bool operator==(const GitDiffHunk&) const = default;
};

} // namespace GitDomain
