#pragma once

#include <array>
#include <optional>

#include <QHashFunctions>
#include <QJsonValue>
#include <QString>

#include "GitDomain/GitRawValue.h"

namespace GitDomain {

// The section of the status list a changed file is listed in; the declaration order is the
// order of the sections everywhere.
enum class GitResourceGroup { conflicts, staged, changes, untracked };

inline constexpr std::array<GitResourceGroup, 4> allGitResourceGroups = {
    GitResourceGroup::conflicts, GitResourceGroup::staged, GitResourceGroup::changes, GitResourceGroup::untracked};

QString rawValue(GitResourceGroup group);
template <>
std::optional<GitResourceGroup> fromRawValue<GitResourceGroup>(QStringView raw);

inline QJsonValue toJson(GitResourceGroup group) { return rawValue(group); }
inline size_t qHash(GitResourceGroup group, size_t seed = 0) noexcept { return ::qHash(int(group), seed); }
std::optional<GitResourceGroup> gitResourceGroupFromJson(const QJsonValue& value);

} // namespace GitDomain
