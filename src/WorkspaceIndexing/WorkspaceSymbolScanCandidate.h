#pragma once

#include "WorkspaceIndexing/WorkspaceSymbolFileSignature.h"
#include "WorkspaceIndexingDomain/WorkspaceIndexedFile.h"

namespace WorkspaceIndexing {

// One file of a run's symbol stage, with the signature read during the walk.
struct WorkspaceSymbolScanCandidate {
    WorkspaceIndexingDomain::WorkspaceIndexedFile file;
    WorkspaceSymbolFileSignature signature;
};

} // namespace WorkspaceIndexing
