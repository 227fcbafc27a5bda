#pragma once

#include "EditorDomain/EditorComparisonDocument.h"

#include <QStringList>

#include <vector>

namespace EditorDomain {

// Compares two versions of a file line by line, for a diff whose new side was just edited: the
// lines both keep, those only the old one has and those only the new one has, in order, with
// their numbers on each side. A shortest edit script over the lines between the common start and
// end; past `maxEditDistance` the rest of that middle is given as removed then added, which still
// colours every changed line. Pure, safe on any thread.
class EditorLineDiff {
public:
    static constexpr qint64 maxEditDistance = 500;

    static std::vector<EditorComparisonLine> lines(const QStringList& oldLines, const QStringList& newLines);
    // The same as one hunk over both whole files.
    static EditorComparisonHunk wholeFileHunk(const QStringList& oldLines, const QStringList& newLines);
};

} // namespace EditorDomain
