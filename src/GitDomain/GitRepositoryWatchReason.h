/*
 * Names the reasons for a monitor event and converts them to and from text and JSON, where a
 * reason is its bare raw value, such as "periodicRefresh".
 */
#pragma once

#include <optional>

#include <QJsonValue>
#include <QString>

#include "GitDomain/GitRawValue.h"

namespace GitDomain {

// Why the repository monitor emitted an event.
enum class GitRepositoryWatchReason { initial, repositoryCreated, repositoryMetadataChanged, periodicRefresh };

QString rawValue(GitRepositoryWatchReason reason);
template <>
std::optional<GitRepositoryWatchReason> fromRawValue<GitRepositoryWatchReason>(QStringView raw);

inline QJsonValue toJson(GitRepositoryWatchReason reason) { return rawValue(reason); }
// No value for JSON that is not a string or for an unlisted text.
std::optional<GitRepositoryWatchReason> gitRepositoryWatchReasonFromJson(const QJsonValue& value);

} // namespace GitDomain
