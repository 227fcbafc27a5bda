/*
 * Names the phases an indexing run can be in and ties each to the string that stands for it in
 * JSON. The state's toJson and fromJson both go through this table, so changing a string changes
 * what is written and what can be read back.
 */
#pragma once

#include "DomainCoding/RawValues.h"

namespace WorkspaceIndexingDomain {

// How far the indexing of one root has got.
enum class WorkspaceIndexingPhase { idle, scanningFiles, startingLanguageServices, indexing, ready, degraded, failed };

// scanningFiles, startingLanguageServices and indexing.
bool isInProgress(WorkspaceIndexingPhase phase);

} // namespace WorkspaceIndexingDomain

template <>
struct DomainCoding::RawValues<WorkspaceIndexingDomain::WorkspaceIndexingPhase> {
    using P = WorkspaceIndexingDomain::WorkspaceIndexingPhase;
    static constexpr std::string_view typeName = "WorkspaceIndexingPhase";
    // A phase added to the enum needs its own pair here, since the array is not derived from the
    // enum.
    static constexpr std::array cases {
        std::pair { P::idle, std::string_view("idle") },
        std::pair { P::scanningFiles, std::string_view("scanningFiles") },
        std::pair { P::startingLanguageServices, std::string_view("startingLanguageServices") },
        std::pair { P::indexing, std::string_view("indexing") },
        std::pair { P::ready, std::string_view("ready") },
        std::pair { P::degraded, std::string_view("degraded") },
        std::pair { P::failed, std::string_view("failed") },
    };
};
