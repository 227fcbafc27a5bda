#pragma once

#include "TerminalDomain/TerminalPaneID.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Terminal {

// Reports of agents whose hooks run outside any pane (Codex runs them in its shared background
// server, with no terminal and no pane among their ancestors): the hook leaves the report in the
// application's private report folder, and it goes to the pane that runs the agent's session.
namespace AgentReportRouting {

// One report file: "cwd=<the session's folder>" on its first line, then the agent signals as the
// hook would have written them to the terminal.
struct ChannelReport {
    QString cwd;
    // The session the signals name (the first "session=" field).
    QString session;
    // The first state report ends a turn ("done", "failed").
    bool endsTurn = false;
    // The bodies of the "tolva://agent" notifications, in order.
    QStringList bodies;
};

// None when the file names no session or holds no signal: such a report cannot be routed.
std::optional<ChannelReport> parse(QByteArrayView bytes);

// An agent program running on a pane's terminal, as /proc shows it.
struct AgentProcess {
    QString cwd;
    QStringList arguments;
};

struct PaneAgents {
    TerminalDomain::TerminalPaneID pane;
    // The session the pane's signals last named; empty for none.
    QString session;
    // The pane's agent programs (Codex's interface).
    QList<AgentProcess> agents;
};

// The one pane that runs the report's session: the pane whose agent was started on it ("codex
// resume <id>") or whose signals already named it; else the pane whose agent works in the
// report's folder, a pane with no session yet preferred. The end of a turn of a session no pane
// has named goes only to a pane with no session: a turn of another thread in that folder (the
// hidden turn that titles a session, a subagent's) ends nothing of a pane's own. None when no
// pane, or more than one, fits: a report never reaches a pane that may not be its own.
std::optional<TerminalDomain::TerminalPaneID> route(const ChannelReport& report, const QList<PaneAgents>& panes);

} // namespace AgentReportRouting
} // namespace Terminal
