/*
 * Derives what a pane displays from its process record, ending in the flat record that
 * activityDTO() builds. liveAgent() is the gate: the title, status, diff, pull request and edit
 * root come from the agent's facts only while it returns them, and otherwise fall back to the
 * phase and folder or stay unset. The methods that change the record touch the role, agent facts
 * and last command but not the phase, which has to be set separately.
 */
#include "TerminalProcessDomain/TerminalProcess.h"

namespace TerminalProcessDomain {

namespace {

// A duration that is negative (the clock went back) or not a number shows as 0.
double nonNegative(double seconds)
{
    return seconds > 0 ? seconds : 0;
}

std::optional<QString> nonEmpty(const std::optional<QString>& text)
{
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

QString lastPathComponent(const QUrl& url)
{
    QString path = url.path(QUrl::FullyDecoded);
    // Keeps at least one character, so a bare "/" survives for the test below. "/home/me//"
    // shrinks to "/home/me" and yields "me".
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    if (path == u"/")
        return path;
    // Without any slash lastIndexOf gives -1, so mid(0) returns the whole path, and an empty path
    // stays empty.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// The pointer refers into this record's own agent field, so it must not be kept across a call that
// resets or replaces that field.
const AgentEnrichment* TerminalProcess::liveAgent() const
{
    if (role.isAgent() && phase.isRunning() && agent)
        return &*agent;
    return nullptr;
}

// Falls from the most specific source to the least: live agent, the phase's command, the last
// command, then the folder name.
QString TerminalProcess::title() const
{
    if (const AgentEnrichment* live = liveAgent())
        return live->headline();
    if (auto command = phase.command())
        return *command;
    if (lastCommand)
        return *lastCommand;
    return lastPathComponent(cwd);
}

std::optional<QString> TerminalProcess::detail() const
{
    if (const auto* finished = std::get_if<ProcessPhase::Finished>(&phase.value))
        return finished->outcome.label();
    return std::nullopt;
}

ActivityStatus TerminalProcess::status() const
{
    if (const AgentEnrichment* live = liveAgent())
        return live->activityStatus();
    return phase.activityStatus();
}

TerminalActivityDTO TerminalProcess::activityDTO(double now) const
{
    const AgentEnrichment* live = liveAgent();
    TerminalActivityDTO record;
    record.paneID = paneID;
    record.workspaceAreaID = workspaceAreaID;
    record.title = title();
    record.detail = detail();
    record.status = status();
    record.agentName = role.agentName();
    record.isAgent = role.isAgent();
    record.cwd = cwd;
    if (live) {
        if (live->diff) {
            record.additions = live->diff->additions;
            record.deletions = live->diff->deletions;
        }
        record.pr = live->pr;
        record.editRoot = live->repoURL();
    }
    // The agent's work names the branch even when empty; only without work is git asked.
    record.branch = nonEmpty(live && live->work ? live->branchName() : gitBranch);
    // Has to follow the block that sets editRoot, because effectiveRoot() prefers it over cwd.
    record.folder = lastPathComponent(record.effectiveRoot());
    if (const auto* running = std::get_if<ProcessPhase::Running>(&phase.value))
        record.elapsedSeconds = nonNegative(now - running->startedAt);
    else if (const auto* finished = std::get_if<ProcessPhase::Finished>(&phase.value))
        record.elapsedSeconds = nonNegative(finished->finishedAt - finished->startedAt);
    return record;
}

void TerminalProcess::noteCommand(const QString& command, const ProcessRole& newRole)
{
    lastCommand = command;
    role = newRole;
    // Facts left from an earlier agent command survive a new agent command, but a plain command in
    // between drops them.
    if (!role.isAgent())
        agent.reset();
    else if (!agent)
        agent = AgentEnrichment {};
}

// Leaves the phase and lastCommand alone, so the title can still be the command's text.
void TerminalProcess::clearAgent()
{
    role = ProcessRole::Shell {};
    agent.reset();
}

void TerminalProcess::setAgentState(const AgentLifecycleDomain::AgentRunState& state)
{
    // The role is not changed here, so the state shows only once the role is an agent and the
    // phase is running.
    if (!agent)
        agent = AgentEnrichment {};
    agent->state = state;
}

} // namespace TerminalProcessDomain
