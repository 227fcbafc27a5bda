#pragma once

#include <QList>

#include "GitDomain/GitRepositorySection.h"
#include "GitDomain/GitUnreadableRepository.h"

namespace GitDomain {

// Status of every repository found under a workspace's folders.
struct GitWorkspaceSnapshot {
    QList<GitRepositorySection> sections;
    // Repositories found that git refused to read, by folder in file-browser order.
    QList<GitUnreadableRepository> unreadable;

    // Every section's resources, in section order.
    QList<GitChangedResource> allResources() const;
    // No sections at all (an unreadable repository is none); sections without changes still count.
    bool isEmpty() const { return sections.isEmpty(); }

    bool operator==(const GitWorkspaceSnapshot&) const = default;
};

} // namespace GitDomain
