#pragma once

#include "AgentLifecycleDomain/AgentLifecycleEvent.h"
#include "AgentLifecycleDomain/AgentLifecyclePolicy.h"
#include "AgentLifecycleDomain/AgentRunState.h"
#include "AgentLifecycleDomain/AgentTurnContext.h"

namespace AgentLifecycleDomain {

// Folds an agent's hook signals and the observations of its pane into the pane's run state. It
// holds no clock: every call brings the current time in seconds from one monotonic clock, and the
// time-outs are checked only when an event (a tick included) arrives. Handling an event allocates
// nothing; only a reset releases the turn context's strings.
class AgentLifecycleMachine {
public:
    explicit AgentLifecycleMachine(AgentLifecyclePolicy policy = AgentLifecyclePolicy::defaultPolicy())
        : policy_(policy)
    {
    }

    // The state after the event.
    const AgentRunState& handle(AgentLifecycleEvent event, double now);

    const AgentRunState& state() const { return state_; }
    const AgentLifecyclePolicy& policy() const { return policy_; }
    void setPolicy(const AgentLifecyclePolicy& policy) { policy_ = policy; }
    int subagentDepth() const { return subagentDepth_; }
    // The owner keeps the turn's facts here; the machine writes only the subagent count and
    // empties the context on a reset.
    const AgentTurnContext& turnContext() const { return turnContext_; }
    AgentTurnContext& turnContext() { return turnContext_; }
    void setTurnContext(AgentTurnContext context) { turnContext_ = std::move(context); }
    // At least one hook signal ever arrived; a reset does not clear it.
    bool everCooperative() const { return everCooperative_; }

    // The machine's own bookkeeping, readable for diagnostics.
    bool hadUserPrompt() const { return hadUserPrompt_; }
    double lastAliveAt() const { return lastAliveAt_; }
    double stateEnteredAt() const { return stateEnteredAt_; }

    bool operator==(const AgentLifecycleMachine&) const = default;

private:
    void enter(AgentRunState state, double now);
    void enterWorking(double now);
    void expire(double now) { enter(AgentRunState::Idle {}, now); }
    void checkTimeouts(double now);
    void setSubagentDepth(int depth);

    AgentRunState state_;
    AgentLifecyclePolicy policy_;
    int subagentDepth_ = 0;
    AgentTurnContext turnContext_;
    bool hadUserPrompt_ = false;
    bool everCooperative_ = false;
    double lastAliveAt_ = 0;
    double stateEnteredAt_ = 0;
};

} // namespace AgentLifecycleDomain
