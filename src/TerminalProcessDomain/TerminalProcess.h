#pragma once

#include "TerminalProcessDomain/AgentEnrichment.h"
#include "TerminalProcessDomain/ProcessPhase.h"
#include "TerminalProcessDomain/ProcessRole.h"
#include "TerminalProcessDomain/TerminalActivityDTO.h"

#include <QUrl>
#include <QUuid>

#include <optional>

namespace TerminalProcessDomain {

// What is known about the process side of one pane: its shell command's phase, what runs in it,
// the agent's facts when one runs, the last command and the git branch.
struct TerminalProcess {
    QString paneID;
    QUuid workspaceAreaID;
    ProcessPhase phase;
    ProcessRole role;
    QUrl cwd;
    std::optional<AgentEnrichment> agent;
    std::optional<QString> lastCommand;
    std::optional<QString> gitBranch;

    // The agent's facts while an agent's command runs; nothing once it no longer runs, whatever
    // the record still holds.
    const AgentEnrichment* liveAgent() const;
    bool isAgent() const { return role.isAgent(); }

    QString title() const;
    std::optional<QString> detail() const;
    ActivityStatus status() const;
    // `now` is on the clock that stamped the phase.
    TerminalActivityDTO activityDTO(double now) const;

    // A started command and its role. An agent keeps its facts (or gets fresh ones, idle); any
    // other role drops them.
    void noteCommand(const QString& command, const ProcessRole& newRole);
    void clearAgent();
    void setAgentState(const AgentLifecycleDomain::AgentRunState& state);

    bool operator==(const TerminalProcess&) const = default;
};

// The last component of a URL's path, percent-decoded, ignoring a trailing slash.
QString lastPathComponent(const QUrl& url);

} // namespace TerminalProcessDomain
