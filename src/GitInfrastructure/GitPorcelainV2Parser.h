#pragma once

#include <optional>

#include <QStringView>
#include <QUrl>

#include "GitDomain/GitStatusSnapshot.h"

namespace GitInfrastructure::GitPorcelainV2Parser {

// Reads `git status --porcelain=v2 --branch` into a snapshot: the branch headers into the
// repository summary, the records into resources sorted by group, then by path in the file
// browser's order. Records it cannot read are dropped; it never fails.
GitDomain::GitStatusSnapshot parse(QStringView text, const QUrl& workspaceURL, const std::optional<QUrl>& rootURL = std::nullopt);

} // namespace GitInfrastructure::GitPorcelainV2Parser
