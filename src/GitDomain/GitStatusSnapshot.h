/*
 * Holds what one status run found for a repository and answers questions about it by filtering a
 * single flat list, so the groups are worked out at each call and never stored.
 */
#pragma once

#include <QList>

#include "GitDomain/GitChangedResource.h"
#include "GitDomain/GitRepository.h"

namespace GitDomain {

// The result of one status run.
struct GitStatusSnapshot {
    GitRepository repository;
    QList<GitChangedResource> resources;

    // The resources of one group, in snapshot order.
    QList<GitChangedResource> inGroup(GitResourceGroup group) const;
    QList<GitChangedResource> conflicts() const { return inGroup(GitResourceGroup::conflicts); }
    QList<GitChangedResource> staged() const { return inGroup(GitResourceGroup::staged); }
    QList<GitChangedResource> changes() const { return inGroup(GitResourceGroup::changes); }
    QList<GitChangedResource> untracked() const { return inGroup(GitResourceGroup::untracked); }
    // True for an entry of whatever group, so a repository with nothing but untracked files has
    // changes too.
    bool hasChanges() const { return !resources.isEmpty(); }
    bool hasConflicts() const;

    bool operator==(const GitStatusSnapshot&) const = default;
};

} // namespace GitDomain
