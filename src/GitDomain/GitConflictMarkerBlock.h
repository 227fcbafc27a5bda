#pragma once

#include <QString>
#include <QStringList>

namespace GitDomain {

// One block of conflict markers in a file's text; lines count from 1.
struct GitConflictMarkerBlock {
    QString id; // "conflict-" and the block's position from 0
    QStringList current;
    QStringList incoming;
    int startLine = 0;
    int endLine = 0;

    bool operator==(const GitConflictMarkerBlock&) const = default;
};

} // namespace GitDomain
