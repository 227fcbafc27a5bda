/*
 * Reads the command and the activity status out of whichever phase is held. A finished phase takes
 * its status from its outcome, so a failed command and an interrupted one differ here.
 */
#include "TerminalProcessDomain/ProcessPhase.h"

namespace TerminalProcessDomain {

std::optional<QString> ProcessPhase::command() const
{
    if (const Running* running = std::get_if<Running>(&value))
        return running->command;
    if (const Finished* finished = std::get_if<Finished>(&value))
        return finished->command;
    return std::nullopt;
}

ActivityStatus ProcessPhase::activityStatus() const
{
    if (isRunning())
        return ActivityStatus::running;
    if (const Finished* finished = std::get_if<Finished>(&value))
        return finished->outcome.activityStatus();
    return ActivityStatus::idle;
}

} // namespace TerminalProcessDomain
