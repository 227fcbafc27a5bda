#pragma once

#include <memory>

#include "GitApplication/GitRepositoryEventStream.h"

namespace GitApplication {

// A source of notices that a repository's metadata may have changed.
class GitRepositoryMonitor {
public:
    virtual ~GitRepositoryMonitor() = default;
    // A new stream, living in the calling thread, with events for as long as the caller keeps it.
    virtual std::unique_ptr<GitRepositoryEventStream> events() = 0;
};

} // namespace GitApplication
