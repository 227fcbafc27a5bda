#pragma once

#include "AgentLifecycleDomain/AgentRunState.h"
#include "AgentLifecycleDomain/AgentToolActivity.h"
#include "AgentLifecycleDomain/AgentWork.h"
#include "AgentLifecycleDomain/DiffStats.h"
#include "TerminalProcessDomain/ActivityStatus.h"
#include "TerminalProcessDomain/PullRequestRef.h"

#include <optional>

namespace TerminalProcessDomain {

// What is known about the agent in a pane.
struct AgentEnrichment {
    AgentLifecycleDomain::AgentRunState state;
    std::optional<QString> goal;
    std::optional<QString> activeTask;
    std::optional<AgentLifecycleDomain::AgentToolActivity> lastTool;
    std::optional<AgentLifecycleDomain::DiffStats> diff;
    std::optional<AgentLifecycleDomain::AgentWork> work;
    std::optional<QString> closingSummary;
    std::optional<PullRequestRef> pr;

    std::optional<QString> branchName() const;
    std::optional<QUrl> repoURL() const;
    // The active task when not empty, else the last tool's summary.
    std::optional<QString> activitySummary() const;
    ActivityStatus activityStatus() const;
    // The goal when not empty; otherwise a text for the state.
    QString headline() const;

    bool operator==(const AgentEnrichment&) const = default;
};

} // namespace TerminalProcessDomain
