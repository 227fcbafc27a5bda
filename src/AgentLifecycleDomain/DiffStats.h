#pragma once

#include <cstdint>

namespace AgentLifecycleDomain {

// Change counts of an agent's work.
struct DiffStats {
    std::int64_t additions = 0;
    std::int64_t deletions = 0;
    std::int64_t filesChanged = 0;

    // No line added or deleted; the file count is not looked at.
    bool isEmpty() const { return additions == 0 && deletions == 0; }

    // Adds one file's counts; the file counts when either count is above 0.
    void record(std::int64_t fileAdditions, std::int64_t fileDeletions)
    {
        additions += fileAdditions;
        deletions += fileDeletions;
        if (fileAdditions > 0 || fileDeletions > 0)
            ++filesChanged;
    }

    bool operator==(const DiffStats&) const = default;
};

} // namespace AgentLifecycleDomain
