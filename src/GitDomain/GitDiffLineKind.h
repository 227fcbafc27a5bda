#pragma once

#include <optional>

#include <QString>

#include "GitDomain/GitRawValue.h"

namespace GitDomain {

// Kind of one patch line; `metadata` is a note line such as git's missing-newline note.
enum class GitDiffLineKind { context, addition, deletion, metadata };

QString rawValue(GitDiffLineKind kind);
template <>
std::optional<GitDiffLineKind> fromRawValue<GitDiffLineKind>(QStringView raw);

} // namespace GitDomain
