/*
 * Collects the names marked knownByProcess from the agents table on the first call; later calls
 * return the same set, so the reference stays valid.
 */
#include "AgentLifecycleDomain/AgentProcessNames.h"

#include "AgentLifecycleDomain/AgentPrograms.h"

namespace AgentLifecycleDomain {

const QSet<QString>& AgentProcessNames::all()
{
    static const QSet<QString> names = [] {
        QSet<QString> known;
        for (const AgentProgram& program : agentPrograms()) {
            if (program.knownByProcess)
                known.insert(program.name.toString());
        }
        return known;
    }();
    return names;
}

} // namespace AgentLifecycleDomain
