/*
 * Ties the status enums to their text forms through one table per enum, read in both directions:
 * from case to text and from text to case. The JSON readers check the value's type and then take
 * the same way as plain text. The snapshot queries further down walk flat resource lists and build
 * new lists in the same order.
 */
#include "GitDomain/GitChangeStatus.h"
#include "GitDomain/GitConflictKind.h"
#include "GitDomain/GitResourceGroup.h"
#include "GitDomain/GitStatusSnapshot.h"
#include "GitDomain/GitWorkspaceSnapshot.h"

#include <algorithm>
#include <iterator>

namespace GitDomain {

namespace {

const detail::RawValueTable<GitResourceGroup, 4> resourceGroups = {
    {GitResourceGroup::conflicts, u"conflicts"},
    {GitResourceGroup::staged, u"staged"},
    {GitResourceGroup::changes, u"changes"},
    {GitResourceGroup::untracked, u"untracked"},
};

// Each text stands in one row only, which lets the table be read backwards without ambiguity.
const detail::RawValueTable<GitChangeStatus, 9> changeStatuses = {
    {GitChangeStatus::modified, u"M"}, {GitChangeStatus::added, u"A"},       {GitChangeStatus::deleted, u"D"},
    {GitChangeStatus::renamed, u"R"},  {GitChangeStatus::copied, u"C"},      {GitChangeStatus::typeChanged, u"T"},
    {GitChangeStatus::untracked, u"?"}, {GitChangeStatus::ignored, u"!"},    {GitChangeStatus::conflict, u"U"},
};

const detail::RawValueTable<GitConflictKind, 8> conflictKinds = {
    {GitConflictKind::bothModified, u"bothModified"},   {GitConflictKind::bothAdded, u"bothAdded"},
    {GitConflictKind::bothDeleted, u"bothDeleted"},     {GitConflictKind::addedByUs, u"addedByUs"},
    {GitConflictKind::addedByThem, u"addedByThem"},     {GitConflictKind::deletedByUs, u"deletedByUs"},
    {GitConflictKind::deletedByThem, u"deletedByThem"}, {GitConflictKind::unknown, u"unknown"},
};

} // namespace

QString rawValue(GitResourceGroup group) { return detail::rawValueOfCase(resourceGroups, group); }

template <>
std::optional<GitResourceGroup> fromRawValue<GitResourceGroup>(QStringView raw) { return detail::caseForRawValue(resourceGroups, raw); }

std::optional<GitResourceGroup> gitResourceGroupFromJson(const QJsonValue& value)
{
    // toString() gives an empty string for a value that is not a string, so without this check a
    // number or null would be looked up as text.
    if (!value.isString())
        return std::nullopt;
    return fromRawValue<GitResourceGroup>(value.toString());
}

QString rawValue(GitChangeStatus status) { return detail::rawValueOfCase(changeStatuses, status); }

// Differs from the raw value in two cases: ignored shows "I" where its raw value is "!", and
// conflict shows "!" where its raw value is "U". A badge must not be passed to fromRawValue, since
// the "!" of a conflict would come back as ignored.
QString badge(GitChangeStatus status)
{
    switch (status) {
    case GitChangeStatus::ignored:
        return QStringLiteral("I");
    case GitChangeStatus::conflict:
        return QStringLiteral("!");
    default:
        return rawValue(status);
    }
}

template <>
std::optional<GitChangeStatus> fromRawValue<GitChangeStatus>(QStringView raw) { return detail::caseForRawValue(changeStatuses, raw); }

std::optional<GitChangeStatus> gitChangeStatusFromJson(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return fromRawValue<GitChangeStatus>(value.toString());
}

QString rawValue(GitConflictKind kind) { return detail::rawValueOfCase(conflictKinds, kind); }

template <>
std::optional<GitConflictKind> fromRawValue<GitConflictKind>(QStringView raw) { return detail::caseForRawValue(conflictKinds, raw); }

QList<GitChangedResource> GitStatusSnapshot::inGroup(GitResourceGroup group) const
{
    QList<GitChangedResource> result;
    // The matches are copied, so the caller's list is independent of the snapshot; a group without
    // resources gives an empty list.
    std::copy_if(resources.begin(), resources.end(), std::back_inserter(result),
                 [group](const GitChangedResource& resource) { return resource.group == group; });
    return result;
}

bool GitStatusSnapshot::hasConflicts() const
{
    // Stops at the first conflict and copies nothing, which makes it cheaper than building
    // conflicts() to see whether it is empty.
    return std::any_of(resources.begin(), resources.end(),
                       [](const GitChangedResource& resource) { return resource.group == GitResourceGroup::conflicts; });
}

QList<GitChangedResource> GitWorkspaceSnapshot::allResources() const
{
    QList<GitChangedResource> result;
    for (const GitRepositorySection& section : sections)
        result.append(section.snapshot.resources);
    return result;
}

} // namespace GitDomain
