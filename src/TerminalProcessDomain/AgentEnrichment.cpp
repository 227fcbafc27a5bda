/*
 * Derives what a pane shows about its agent from the stored fields, changing none of them. The
 * headline falls back on the activity summary while the agent works or is done, and then on a
 * fixed word.
 */
#include "TerminalProcessDomain/AgentEnrichment.h"

namespace TerminalProcessDomain {

using AgentLifecycleDomain::AgentNeedReason;
using State = AgentLifecycleDomain::AgentRunState;

std::optional<QString> AgentEnrichment::branchName() const
{
    if (work)
        return work->branch;
    return std::nullopt;
}

std::optional<QUrl> AgentEnrichment::repoURL() const
{
    if (work)
        return work->repo;
    return std::nullopt;
}

std::optional<QString> AgentEnrichment::activitySummary() const
{
    // An empty task counts as none, so the last tool gets its turn.
    if (activeTask && !activeTask->isEmpty())
        return activeTask;
    if (lastTool)
        return lastTool->summary();
    return std::nullopt;
}

// The first match wins, so a need for the user outranks work; a state that matches none of the
// tests shows as idle.
ActivityStatus AgentEnrichment::activityStatus() const
{
    if (state.isNeedsYou())
        return ActivityStatus::needsAttention;
    if (state.isWorking())
        return ActivityStatus::running;
    if (state.is<State::Done>())
        return ActivityStatus::succeeded;
    if (state.is<State::Error>())
        return ActivityStatus::failed;
    return ActivityStatus::idle;
}

QString AgentEnrichment::headline() const
{
    if (goal && !goal->isEmpty())
        return *goal;
    // Any reason other than permission reads "Your turn".
    if (const auto reason = state.needReason())
        return *reason == AgentNeedReason::permission ? QStringLiteral("Permission") : QStringLiteral("Your turn");
    if (state.isWorking())
        return activitySummary().value_or(QStringLiteral("Working\u2026"));
    if (state.is<State::Done>()) {
        // A closing summary shows even when empty.
        if (closingSummary)
            return *closingSummary;
        return activitySummary().value_or(QStringLiteral("Done"));
    }
    if (state.is<State::Error>())
        return QStringLiteral("Error");
    // An empty closing summary is returned here too; "Ready" appears only when there is none.
    return closingSummary.value_or(QStringLiteral("Ready"));
}

} // namespace TerminalProcessDomain
