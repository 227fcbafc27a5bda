/*
 * Joins verb and target into one text: Bash with target "ls" gives "Running ls".
 */
#include "AgentLifecycleDomain/AgentToolActivity.h"

namespace AgentLifecycleDomain {

QString AgentToolActivity::summary() const
{
    QString text = kind.verb();
    if (target && !target->isEmpty())
        text += u' ' + *target;
    return text;
}

} // namespace AgentLifecycleDomain
