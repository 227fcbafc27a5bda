#pragma once

#include "WorkspaceIndexingDomain/WorkspaceIndexSnapshot.h"

#include <QUuid>

#include <variant>

namespace WorkspaceIndexing {

// How one indexing task ended, as a coordinator applies it.
struct WorkspaceIndexCompletionOutcome {
    struct Ready {
        WorkspaceIndexingDomain::WorkspaceIndexSnapshot snapshot;
    };
    struct Failed {
        QString message;
    };
    struct Cancelled { };
    std::variant<Ready, Failed, Cancelled> value;
};

// An outcome with the root and the generation of the run it belongs to.
struct WorkspaceIndexCompletion {
    WorkspaceIndexingDomain::WorkspaceID workspaceID;
    QUuid generation;
    WorkspaceIndexCompletionOutcome outcome;
};

} // namespace WorkspaceIndexing
