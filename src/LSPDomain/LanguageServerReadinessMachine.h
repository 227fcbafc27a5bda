/*
 * Defines the states and events of readiness as two variants and the machine that joins them. Each
 * state holds just the data that has meaning in it, so a reason exists only in Degraded and a
 * running remedy only in Remediating. Callers pass events to send, which stores and returns the
 * result of nextState.
 */
#pragma once

#include "LSPDomain/LanguageServerReadinessRequirement.h"

#include <variant>

namespace LSPDomain {

// The readiness of one server for one project.
namespace ReadinessState {
// The first alternative of the state variant, hence the state of a default-constructed machine.
struct Unchecked {
    bool operator==(const Unchecked&) const = default;
};
struct Probing {
    bool operator==(const Probing&) const = default;
};
struct Ready {
    std::vector<LanguageServerReadinessIssue> advisories;
    bool operator==(const Ready&) const = default;
};
// Entered only with at least one blocking issue; a report without any leads to Ready.
struct Blocked {
    std::vector<LanguageServerReadinessIssue> issues;
    std::vector<LanguageServerReadinessIssue> advisories;
    bool operator==(const Blocked&) const = default;
};
// Keeps the lists of the state it came from; the chosen issue also remains in its list. The
// blocking list is empty when it came from Ready or Degraded.
struct Remediating {
    LanguageServerReadinessIssue issue;
    std::vector<LanguageServerReadinessIssue> issues;
    std::vector<LanguageServerReadinessIssue> advisories;
    bool operator==(const Remediating&) const = default;
};
struct Degraded {
    QString reason;
    std::vector<LanguageServerReadinessIssue> advisories;
    bool operator==(const Degraded&) const = default;
};
} // namespace ReadinessState

using LanguageServerReadinessState = std::variant<ReadinessState::Unchecked, ReadinessState::Probing,
    ReadinessState::Ready, ReadinessState::Blocked, ReadinessState::Remediating, ReadinessState::Degraded>;

namespace ReadinessEvent {
struct Probe {
    bool operator==(const Probe&) const = default;
};
struct ProbeCompleted {
    LanguageServerReadinessReport report;
    bool operator==(const ProbeCompleted&) const = default;
};
struct AttachSucceeded {
    bool operator==(const AttachSucceeded&) const = default;
};
struct AttachFailed {
    QString reason;
    bool operator==(const AttachFailed&) const = default;
};
// The id is compared with requirementID; an unknown one changes nothing.
struct Remediate {
    QString issueID;
    bool operator==(const Remediate&) const = default;
};
struct RemediationCompleted {
    bool operator==(const RemediationCompleted&) const = default;
};
struct Invalidate {
    bool operator==(const Invalidate&) const = default;
};
} // namespace ReadinessEvent

using LanguageServerReadinessEvent = std::variant<ReadinessEvent::Probe, ReadinessEvent::ProbeCompleted,
    ReadinessEvent::AttachSucceeded, ReadinessEvent::AttachFailed, ReadinessEvent::Remediate,
    ReadinessEvent::RemediationCompleted, ReadinessEvent::Invalidate>;

// The pure state machine of readiness: every event is defined in every state; one that does not
// apply leaves the state as it is.
struct LanguageServerReadinessMachine {
    LanguageServerReadinessState currentState;

    LanguageServerReadinessState nextState(const LanguageServerReadinessEvent& event) const;
    // The returned reference is to the member, so it shows the newer state after the next call.
    const LanguageServerReadinessState& send(const LanguageServerReadinessEvent& event)
    {
        currentState = nextState(event);
        return currentState;
    }
    bool operator==(const LanguageServerReadinessMachine&) const = default;
};

} // namespace LSPDomain
