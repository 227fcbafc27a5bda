#pragma once

#include <QList>

#include "GitDomain/GitRepositorySection.h"

namespace GitDomain {

// Status of every repository found under a workspace's folders.
struct GitWorkspaceSnapshot {
    QList<GitRepositorySection> sections;

    // Every section's resources, in section order.
    QList<GitChangedResource> allResources() const;
    // No sections at all; sections without changes still count.
    bool isEmpty() const { return sections.isEmpty(); }

    bool operator==(const GitWorkspaceSnapshot&) const = default;
};

} // namespace GitDomain
