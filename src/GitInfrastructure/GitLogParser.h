#pragma once

#include <QList>
#include <QStringView>

#include "GitDomain/GitCommit.h"

namespace GitInfrastructure::GitLogParser {

// The log format every reader and the log command share: seven fields parted by 0x1F, each
// record ended by 0x1E.
inline constexpr QLatin1StringView format("--pretty=format:%H%x1f%P%x1f%an%x1f%ae%x1f%ct%x1f%s%x1f%D%x1e");

// Reads log records into commits, in the text's order; a record with fewer than seven fields
// or no hash is left out, an unreadable date is the epoch.
QList<GitDomain::GitCommit> parse(QStringView text);

} // namespace GitInfrastructure::GitLogParser
