#pragma once

#include <QList>
#include <QStringView>

#include "GitDomain/GitStashEntry.h"

namespace GitInfrastructure::GitStashParser {

inline constexpr QLatin1StringView format("--format=%gd%x1f%gs");

// Reads "stash list" lines (selector, 0x1F, subject); "WIP on <branch>: <message>" names the
// branch. A line with an empty selector is left out.
QList<GitDomain::GitStashEntry> parse(QStringView text);

} // namespace GitInfrastructure::GitStashParser
