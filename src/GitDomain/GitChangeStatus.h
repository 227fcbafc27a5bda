#pragma once

#include <optional>

#include <QJsonValue>
#include <QString>

#include "GitDomain/GitRawValue.h"

namespace GitDomain {

// What happened to a file. The raw value is git's status letter; the badge is the letter shown
// to the user, which differs for `ignored` ("I") and `conflict` ("!").
enum class GitChangeStatus { modified, added, deleted, renamed, copied, typeChanged, untracked, ignored, conflict };

QString rawValue(GitChangeStatus status);
QString badge(GitChangeStatus status);
template <>
std::optional<GitChangeStatus> fromRawValue<GitChangeStatus>(QStringView raw);

inline QJsonValue toJson(GitChangeStatus status) { return rawValue(status); }
std::optional<GitChangeStatus> gitChangeStatusFromJson(const QJsonValue& value);

} // namespace GitDomain
