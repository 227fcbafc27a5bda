#pragma once

namespace AgentLifecycleDomain {

// The time-outs of the agent lifecycle, in seconds.
struct AgentLifecyclePolicy {
    // How long `working` lasts without a sign of life.
    double workingStaleTimeout = 75;
    // How long `done` shows before it fades to idle.
    double doneDecay = 6;
    // How long an unanswered `needsYou` shows before it expires.
    double needsYouTTL = 300;
    // How long after a question activity on the agent's screen does not end it: an agent's hook
    // reports the question before its interface puts it up, and the frames drawn meanwhile are
    // of the work before it.
    double needsYouActivityGrace = 2;

    // The policy every pane's machine is made with (75, 6, 300, 2).
    static constexpr AgentLifecyclePolicy defaultPolicy() { return {}; }

    bool operator==(const AgentLifecyclePolicy&) const = default;
};

} // namespace AgentLifecycleDomain
