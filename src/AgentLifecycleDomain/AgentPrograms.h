#pragma once

#include <QStringView>

#include <array>
#include <span>

namespace AgentLifecycleDomain {

// One coding agent the application knows: the name the agent logic gives its process and stores
// as its kind ("claude"), the name people know it by ("Claude"), the command that starts it
// ("cursor-agent" for Cursor's), the npm packages it is installed from, and whether its process
// names it (an agent known by its process is followed before its hooks report), and whether a
// turn outlives its program (Codex's background server keeps it: a question asked before the
// program ended is asked again when the session is resumed).
struct AgentProgram {
    QStringView name;
    QStringView displayName;
    QStringView command;
    std::array<QStringView, 2> packages;
    bool knownByProcess = false;
    bool keepsTurnsAcrossRuns = false;
};

// The one table of the agents, in the order of the application's agent kinds: Claude Code, Codex,
// Grok, Gemini CLI, Cursor, Kiro, Aider, opencode, Copilot.
std::span<const AgentProgram> agentPrograms();
// The row of that name, compared exactly; none for any other name.
const AgentProgram* agentProgram(QStringView name);

} // namespace AgentLifecycleDomain
