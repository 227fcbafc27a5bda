/*
 * Sorts a shell's exit status into one of four outcomes, then maps an outcome to the status and
 * the short text that describe it.
 */
#include "TerminalProcessDomain/ProcessOutcome.h"

namespace TerminalProcessDomain {

ProcessOutcome ProcessOutcome::fromExitStatus(std::int32_t exitStatus)
{
    if (exitStatus == 0)
        return Success {};
    // Tested before the range below, which contains 130 and would otherwise report it as killed by
    // signal 2.
    if (exitStatus == 130)
        return Interrupted {};
    // For example, 137 gives signal 9.
    if (exitStatus >= 129 && exitStatus <= 192)
        return Killed { exitStatus - 128 };
    return Failure { exitStatus };
}

ActivityStatus ProcessOutcome::activityStatus() const
{
    if (isSuccess())
        return ActivityStatus::succeeded;
    if (std::holds_alternative<Interrupted>(value))
        return ActivityStatus::interrupted;
    return ActivityStatus::failed;
}

QString ProcessOutcome::label() const
{
    if (isSuccess())
        return QStringLiteral("exit 0");
    if (std::holds_alternative<Interrupted>(value))
        return QStringLiteral("interrupted");
    if (const Killed* killed = std::get_if<Killed>(&value))
        return QStringLiteral("killed (signal %1)").arg(killed->signal);
    // Failure is the only case left here, so std::get finds it.
    return QStringLiteral("exit %1").arg(std::get<Failure>(value).code);
}

} // namespace TerminalProcessDomain
