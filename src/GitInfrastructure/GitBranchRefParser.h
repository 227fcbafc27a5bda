#pragma once

#include <QList>
#include <QStringView>

#include "GitDomain/GitBranchRef.h"

namespace GitInfrastructure::GitBranchRefParser {

inline constexpr QLatin1StringView format("--format=%(HEAD)%09%(refname:short)%09%(objectname)%09%(committerdate:unix)");

// Reads tab-separated for-each-ref lines (HEAD mark, name, tip, committer date).
QList<GitDomain::GitBranchRef> parse(QStringView text);

} // namespace GitInfrastructure::GitBranchRefParser
