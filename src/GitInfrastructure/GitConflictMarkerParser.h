#pragma once

#include <QList>
#include <QStringView>

#include "GitDomain/GitConflictMarkerBlock.h"

namespace GitInfrastructure::GitConflictMarkerParser {

// The conflict blocks git left in a file's text, in text order: an opening "<<<<<<<" line, the
// current side up to a "=======" line, the incoming side up to a ">>>>>>>" line. Lines break
// where the editor breaks them (LF, CR, CRLF), so block lines are the editor's line numbers.
// An unfinished block at the end of the text is left out.
QList<GitDomain::GitConflictMarkerBlock> parse(QStringView text);

// Whether each of the three markers occurs somewhere in the text, in any order.
bool containsConflictMarkers(QStringView text);

} // namespace GitInfrastructure::GitConflictMarkerParser
