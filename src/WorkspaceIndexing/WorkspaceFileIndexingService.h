#pragma once

#include "WorkspaceIndexing/WorkspaceIndexingResult.h"
#include "WorkspaceIndexingDomain/WorkspaceDescriptor.h"
#include "WorkspaceIndexingDomain/WorkspaceIndexingConfiguration.h"

#include <QFuture>

namespace WorkspaceIndexing {

// Turns one root into a snapshot in the background. Cancelling the returned future asks the run to
// stop at its next check; a cancelled run yields no result. Several runs may go on at once.
class WorkspaceFileIndexingService {
public:
    virtual ~WorkspaceFileIndexingService() = default;
    virtual QFuture<WorkspaceIndexingResult> index(const WorkspaceIndexingDomain::WorkspaceDescriptor& workspace,
        const WorkspaceIndexingDomain::WorkspaceIndexingConfiguration& configuration) const = 0;
};

} // namespace WorkspaceIndexing
