#pragma once

#include <optional>

#include <QString>

#include "GitDomain/GitRawValue.h"

namespace GitDomain {

// The kind of diff an editor tab shows.
enum class GitDiffTabScope { unstaged, staged, commit, workingTree };

QString rawValue(GitDiffTabScope scope);
// "Working Tree" for both `unstaged` and `workingTree`.
QString title(GitDiffTabScope scope);
template <>
std::optional<GitDiffTabScope> fromRawValue<GitDiffTabScope>(QStringView raw);

} // namespace GitDomain
