/*
 * Computes the next readiness state from the current one and an event, without side effects:
 * probing, running remedies and attaching happen elsewhere and are reported back as events. The
 * usual path is Probe, then ProbeCompleted to Ready or Blocked, then Remediate and
 * RemediationCompleted, which leads back to Probing so that a remedy is judged by a new report.
 * The guards drop results that arrive in a state that no longer expects them.
 */
#include "LSPDomain/LanguageServerReadinessMachine.h"

#include "Common/Overloaded.h"

#include <algorithm>

namespace LSPDomain {

using namespace ReadinessState;
using namespace ReadinessEvent;

namespace {
// The pointer aims into the given list and is null when no id matches. Callers copy the issue into
// the new state before the old one is replaced.
const LanguageServerReadinessIssue* findIssue(const std::vector<LanguageServerReadinessIssue>& list, const QString& id)
{
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& issue) { return issue.requirementID == id; });
    return it == list.end() ? nullptr : &*it;
}
} // namespace

LanguageServerReadinessState LanguageServerReadinessMachine::nextState(const LanguageServerReadinessEvent& event) const
{
    const LanguageServerReadinessState& state = currentState;
    return std::visit(
        Common::Overloaded {
            [&](const Probe&) -> LanguageServerReadinessState {
                // A probe during a remedy would lose the Remediating state, and the completion
                // event would then be ignored.
                if (std::holds_alternative<Remediating>(state))
                    return state;
                return Probing {};
            },
            [&](const ProbeCompleted& completed) -> LanguageServerReadinessState {
                // A report that arrives after Invalidate finds Unchecked here and is dropped.
                if (!std::holds_alternative<Probing>(state))
                    return state;
                if (completed.report.blocking.empty())
                    return Ready { completed.report.advisories };
                return Blocked { completed.report.blocking, completed.report.advisories };
            },
            [&](const AttachSucceeded&) -> LanguageServerReadinessState {
                // A server that attached is usable, whatever the probe would say; its later report
                // is ignored.
                if (std::holds_alternative<Probing>(state))
                    return Ready {};
                return state;
            },
            [&](const AttachFailed& failed) -> LanguageServerReadinessState {
                if (std::holds_alternative<Probing>(state))
                    return Degraded { failed.reason, {} };
                // The advisories survive the failure, so their remedies can still be requested
                // from Degraded.
                if (const auto* ready = std::get_if<Ready>(&state))
                    return Degraded { failed.reason, ready->advisories };
                if (const auto* degraded = std::get_if<Degraded>(&state))
                    return Degraded { failed.reason, degraded->advisories };
                return state;
            },
            [&](const Remediate& remediate) -> LanguageServerReadinessState {
                if (const auto* ready = std::get_if<Ready>(&state)) {
                    if (const auto* issue = findIssue(ready->advisories, remediate.issueID))
                        return Remediating { *issue, {}, ready->advisories };
                } else if (const auto* blocked = std::get_if<Blocked>(&state)) {
                    // Blocking issues are searched first, so they win if an id is in both lists.
                    const auto* issue = findIssue(blocked->issues, remediate.issueID);
                    if (!issue)
                        issue = findIssue(blocked->advisories, remediate.issueID);
                    if (issue)
                        return Remediating { *issue, blocked->issues, blocked->advisories };
                } else if (const auto* degraded = std::get_if<Degraded>(&state)) {
                    if (const auto* issue = findIssue(degraded->advisories, remediate.issueID))
                        return Remediating { *issue, {}, degraded->advisories };
                }
                return state;
            },
            [&](const RemediationCompleted&) -> LanguageServerReadinessState {
                if (std::holds_alternative<Remediating>(state))
                    return Probing {};
                return state;
            },
            [&](const Invalidate&) -> LanguageServerReadinessState { return Unchecked {}; },
        },
        event);
}

} // namespace LSPDomain
