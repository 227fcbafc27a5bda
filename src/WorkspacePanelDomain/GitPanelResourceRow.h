#pragma once

#include "GitDomain/GitChangedResource.h"
#include "GitDomain/GitRepositoryID.h"

#include <optional>

namespace WorkspacePanelDomain {

// One changed file as the source-control list shows it: the resource and the repository of the
// section that lists it (none in the one-repository layout).
struct GitPanelResourceRow {
    std::optional<GitDomain::GitRepositoryID> repositoryID;
    GitDomain::GitChangedResource resource;

    bool operator==(const GitPanelResourceRow&) const = default;
};

} // namespace WorkspacePanelDomain
