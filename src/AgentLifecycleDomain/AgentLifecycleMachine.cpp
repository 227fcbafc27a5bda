/*
 * Each event passes through the same steps: it is noted as a hook signal or a sign of life, then
 * moves the state, then the time-outs are checked against the same time. Since nothing happens
 * between events, a state that has run out stays visible until the next one arrives. Cases that
 * return early skip the time-out check.
 */
#include "AgentLifecycleDomain/AgentLifecycleMachine.h"

namespace AgentLifecycleDomain {

using State = AgentRunState;
using E = AgentLifecycleEvent;

// Entering restarts the state's clock even if the state is the same, which is why callers first
// test whether it is already current.
void AgentLifecycleMachine::enter(AgentRunState state, double now)
{
    state_ = state;
    stateEnteredAt_ = now;
}

void AgentLifecycleMachine::enterWorking(double now)
{
    enter(State::Working {}, now);
    lastAliveAt_ = now;
}

void AgentLifecycleMachine::setSubagentDepth(int depth)
{
    subagentDepth_ = depth;
    turnContext_.subagentCount = depth;
}

// Strictly greater: a state lasts its whole time-out. A difference that is not a number compares
// false and never expires.
void AgentLifecycleMachine::checkTimeouts(double now)
{
    if (state_.is<State::NeedsYou>()) {
        if (now - stateEnteredAt_ > policy_.needsYouTTL)
            expire(now);
    } else if (state_.is<State::Working>()) {
        // The stale clock runs from the last sign of life, not from entering the state.
        if (now - lastAliveAt_ > policy_.workingStaleTimeout)
            expire(now);
    } else if (state_.is<State::Done>()) {
        // With a decay of 6, done entered at 100 survives a tick at 106 and fades at 106.5. Idle
        // and error have no time-out.
        if (now - stateEnteredAt_ > policy_.doneDecay)
            expire(now);
    }
}

const AgentRunState& AgentLifecycleMachine::handle(AgentLifecycleEvent event, double now)
{
    if (isHookEvent(event))
        everCooperative_ = true;
    // Must come before the time-out check: with a limit of 75 and the last sign at 10, a tool
    // boundary at 90 keeps the agent working, while a tick at 90 expires it.
    if (isLivenessSignal(event))
        lastAliveAt_ = now;

    const State permission = State::needsYou(AgentNeedReason::permission);
    switch (event) {
    case E::promptSubmitted:
        hadUserPrompt_ = true;
        if (!state_.isWorking()) {
            subagentDepth_ = 0;
            enterWorking(now);
        }
        break;
    case E::toolBoundary:
        if (!state_.isWorking())
            enterWorking(now);
        break;
    case E::permissionRequested:
        // A repeated request does not restart the needs-you clock.
        if (state_ != permission)
            enter(permission, now);
        break;
    case E::permissionResolved:
        // Ends only a wait for permission; a wait for a reply stays.
        if (state_ == permission)
            enterWorking(now);
        break;
    case E::turnEnded:
        subagentDepth_ = 0;
        if (!state_.is<State::Done>())
            enter(State::Done {}, now);
        break;
    case E::turnFailed:
        subagentDepth_ = 0;
        if (!state_.is<State::Error>())
            enter(State::Error {}, now);
        return state_;
    case E::idlePrompt:
        // Ignored until a prompt was seen since the last reset, and it never replaces a pending
        // permission request or an error.
        if (hadUserPrompt_ && (state_.is<State::Idle>() || state_.isWorking() || state_.is<State::Done>()))
            enter(State::needsYou(AgentNeedReason::reply), now);
        break;
    case E::sessionReset:
    case E::processExited:
        subagentDepth_ = 0;
        hadUserPrompt_ = false;
        turnContext_.reset();
        if (!state_.is<State::Idle>())
            enter(State::Idle {}, now);
        return state_;
    case E::subagentStarted:
        setSubagentDepth(subagentDepth_ + 1);
        if (state_.is<State::Idle>() || state_.is<State::Done>())
            enterWorking(now);
        break;
    case E::subagentStopped:
        // A stop without a matching start leaves the depth at zero.
        setSubagentDepth(subagentDepth_ > 0 ? subagentDepth_ - 1 : 0);
        break;
    case E::outputActivity:
        // With a grace of 2, a question asked at 10 outlasts output at 12 but not at 12.1.
        if (state_.isNeedsYou() && now - stateEnteredAt_ > policy_.needsYouActivityGrace)
            enterWorking(now);
        break;
    case E::userInput:
        // The user taking over the pane ends a wait or a turn at once.
        if (state_.isNeedsYou() || state_.isWorking()) {
            expire(now);
            return state_;
        }
        break;
    case E::preCompact:
    case E::outputSilent:
    case E::bell:
    case E::tick:
        break;
    }
    checkTimeouts(now);
    return state_;
}

} // namespace AgentLifecycleDomain
