#pragma once

#include <QSet>
#include <QString>

namespace AgentLifecycleDomain {

// The executable names that mark a process as a coding agent, lower-case, compared exactly: those
// of the agents table known by their process.
struct AgentProcessNames {
    AgentProcessNames() = delete;
    static const QSet<QString>& all();
};

} // namespace AgentLifecycleDomain
