#pragma once

#include "TerminalProcessDomain/ProcessEvent.h"
#include "TerminalProcessDomain/ProcessLifecyclePolicy.h"
#include "TerminalProcessDomain/ProcessPhase.h"

namespace TerminalProcessDomain {

// Follows the command typed at a pane's shell: started, finished with an outcome, and back to
// idle after a while (a failure stays until the next command or prompt). No clock of its own:
// every call brings the current time in seconds.
class ProcessLifecycleMachine {
public:
    explicit ProcessLifecycleMachine(ProcessLifecyclePolicy policy = ProcessLifecyclePolicy::defaultPolicy())
        : policy_(policy)
    {
    }

    // The phase after the event; events that do not fit the phase change nothing.
    const ProcessPhase& handle(const ProcessEvent& event, double now);

    const ProcessPhase& phase() const { return phase_; }
    const ProcessLifecyclePolicy& policy() const { return policy_; }
    void setPolicy(const ProcessLifecyclePolicy& policy) { policy_ = policy; }
    double phaseEnteredAt() const { return phaseEnteredAt_; }

    bool operator==(const ProcessLifecycleMachine&) const = default;

private:
    void enter(ProcessPhase phase, double now);

    ProcessPhase phase_;
    ProcessLifecyclePolicy policy_;
    double phaseEnteredAt_ = 0;
};

} // namespace TerminalProcessDomain
