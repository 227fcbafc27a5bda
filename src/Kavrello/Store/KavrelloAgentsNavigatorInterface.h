#pragma once

#include "CommandPaletteDomain/CommandPaletteItem.h"
#include "Kavrello/Agents/AgentSession.h"
#include "TerminalDomain/TerminalPaneID.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

namespace Kavrello {

// What the application store uses of the window's agents navigator. The base is a navigator that
// knows no agent and no past session.
class KavrelloAgentsNavigatorInterface {
public:
    struct SessionHistoryEntry {
        QString id;
        bool isLive = false;
        QString worktreePath;
    };
    // Where and how to resume a session: the folder and the agent's command line.
    struct ResumeCommand {
        QUrl folder;
        QString commandLine;
    };

    virtual ~KavrelloAgentsNavigatorInterface() = default;

    virtual void scheduleRefresh() { }
    virtual void rebuildAgents() { }
    virtual void forgetKind(const TerminalDomain::TerminalPaneID& pane) { (void)pane; }
    virtual void setGoal(const QString& goal, const TerminalDomain::TerminalPaneID& pane)
    {
        (void)goal;
        (void)pane;
    }
    virtual QList<SessionHistoryEntry> sessionHistoryEntries() const { return {}; }
    // The pane of the live agent working in that folder.
    virtual std::optional<TerminalDomain::TerminalPaneID> liveAgentPane(const QString& worktreePath) const
    {
        (void)worktreePath;
        return std::nullopt;
    }
    virtual std::optional<ResumeCommand> resumeCommand(const SessionHistoryEntry& entry, bool fork) const
    {
        (void)entry;
        (void)fork;
        return std::nullopt;
    }
    // An agent other than a plain terminal runs in the pane.
    virtual bool paneRunsAgent(const TerminalDomain::TerminalPaneID& pane) const
    {
        (void)pane;
        return false;
    }
    // The window's agent sessions other than plain terminals, in the navigator's order.
    virtual QList<AgentSession> codingAgents() const { return {}; }

    // Terminal reports the navigator follows; all ignored by the base.
    virtual void noteCommandFinished(const TerminalDomain::TerminalPaneID& pane) { (void)pane; }
    // Whether the pane was marked finished (the mark goes).
    virtual bool clearFinished(const TerminalDomain::TerminalPaneID& pane)
    {
        (void)pane;
        return false;
    }
    virtual void setLastDetail(const QString& detail, const TerminalDomain::TerminalPaneID& pane)
    {
        (void)detail;
        (void)pane;
    }
    virtual void declareKind(const QString& kind, const TerminalDomain::TerminalPaneID& pane)
    {
        (void)kind;
        (void)pane;
    }
    virtual void noteBranch(const QString& branch, const TerminalDomain::TerminalPaneID& pane)
    {
        (void)branch;
        (void)pane;
    }
    virtual void setClosingSummary(const QString& summary, const TerminalDomain::TerminalPaneID& pane)
    {
        (void)summary;
        (void)pane;
    }
    virtual void forgetPanes(const QSet<TerminalDomain::TerminalPaneID>& panes) { (void)panes; }
    // The branch of the pane's cached worktree information (never runs git).
    virtual std::optional<QString> worktreeBranch(const TerminalDomain::TerminalPaneID& pane) const
    {
        (void)pane;
        return std::nullopt;
    }
    // The branch of the agent session in the pane, for alerts.
    virtual std::optional<QString> branchName(const TerminalDomain::TerminalPaneID& pane) const
    {
        (void)pane;
        return std::nullopt;
    }
    // The closing summary of the pane's agent session, for alerts.
    virtual std::optional<QString> closingSummary(const TerminalDomain::TerminalPaneID& pane) const
    {
        (void)pane;
        return std::nullopt;
    }
    virtual QList<CommandPaletteDomain::CommandPaletteItem> sessionHistoryPaletteItems() const { return {}; }

    // Set by the application store.
    std::function<void()> onAgentsRebuilt;
    std::function<void(const QUuid& areaID, const QString& title)> onAutoTitle;
};

} // namespace Kavrello
