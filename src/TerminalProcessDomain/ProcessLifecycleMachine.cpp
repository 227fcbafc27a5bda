#include "TerminalProcessDomain/ProcessLifecycleMachine.h"

namespace TerminalProcessDomain {

using Phase = ProcessPhase;
using Event = ProcessEvent;

void ProcessLifecycleMachine::enter(ProcessPhase phase, double now)
{
    phase_ = std::move(phase);
    phaseEnteredAt_ = now;
}

const ProcessPhase& ProcessLifecycleMachine::handle(const ProcessEvent& event, double now)
{
    if (const auto* started = std::get_if<Event::CommandStarted>(&event.value)) {
        // A start while running replaces the earlier command.
        enter(Phase::Running { started->command, now }, now);
    } else if (const auto* finished = std::get_if<Event::CommandFinished>(&event.value)) {
        // A finish without a start is dropped.
        if (const auto* running = std::get_if<Phase::Running>(&phase_.value)) {
            Phase::Finished done { ProcessOutcome::fromExitStatus(finished->exitStatus), running->command, running->startedAt, now };
            enter(std::move(done), now);
        }
    } else if (std::holds_alternative<Event::PromptReady>(event.value)) {
        if (!phase_.isRunning())
            enter(Phase::Idle {}, now);
    } else if (const auto* shown = std::get_if<Phase::Finished>(&phase_.value)) {
        // A tick: the decay is at-or-after, and a difference that is not a number never decays.
        const bool decays = !shown->outcome.isFailure() || !policy_.failureSticky;
        if (decays && now - phaseEnteredAt_ >= policy_.finishedDecay)
            enter(Phase::Idle {}, now);
    }
    return phase_;
}

} // namespace TerminalProcessDomain
