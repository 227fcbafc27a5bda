#pragma once

#include "CommandPaletteDomain/CommandPaletteItem.h"
#include "TerminalDomain/TerminalPaneID.h"

#include <QList>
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
    virtual QList<CommandPaletteDomain::CommandPaletteItem> agentPaletteItems() const { return {}; }
    virtual QList<CommandPaletteDomain::CommandPaletteItem> sessionHistoryPaletteItems() const { return {}; }

    // Set by the application store.
    std::function<void()> onAgentsRebuilt;
    std::function<void(const QUuid& areaID, const QString& title)> onAutoTitle;
};

} // namespace Kavrello
