#pragma once

#include "AgentLifecycleDomain/AgentToolActivity.h"
#include "Kavrello/Agents/WorktreeLiveAgent.h"
#include "AgentLifecycleDomain/AgentWork.h"
#include "AgentLifecycleDomain/DiffStats.h"
#include "CommandPalette/StaticCommandPaletteItemProvider.h"
#include "CommandPaletteDomain/CommandPaletteItem.h"
#include "Kavrello/Agents/AgentSession.h"
#include "TerminalDomain/TerminalPaneID.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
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
        // The pane that runs this very session now, when one does.
        std::optional<TerminalDomain::TerminalPaneID> livePane;
    };
    // Where and how to resume a session: the folder, the agent's command line and the session.
    struct ResumeCommand {
        QUrl folder;
        QString commandLine;
        QString sessionId;
    };

    // What a pane gets back of a session's stored context when its agent reports the session.
    struct RestoredAgentContext {
        std::optional<QString> goal;
        std::optional<QString> activeTask;
        std::optional<QString> closingSummary;
        std::optional<AgentLifecycleDomain::AgentWork> work;
        std::optional<AgentLifecycleDomain::DiffStats> diff;
        std::optional<AgentLifecycleDomain::AgentToolActivity> lastTool;
        // The question the session asked in its last report, while that was its last report.
        std::optional<QString> question;
        bool operator==(const RestoredAgentContext&) const = default;
    };

    virtual ~KavrelloAgentsNavigatorInterface() = default;

    // An agent session id typed into a shell: letters, digits, "-", "_", "." and at most 128.
    static bool isSafeSessionID(const QString& id)
    {
        if (id.isEmpty() || id.size() > 128)
            return false;
        for (const QChar character : id) {
            const char16_t unit = character.unicode();
            const bool allowed = (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9')
                || unit == u'-' || unit == u'_' || unit == u'.';
            if (!allowed)
                return false;
        }
        return true;
    }

    virtual void scheduleRefresh() { }
    virtual void rebuildAgents() { }
    virtual void forgetKind(const TerminalDomain::TerminalPaneID& pane) { (void)pane; }
    virtual void setGoal(const QString& goal, const TerminalDomain::TerminalPaneID& pane)
    {
        (void)goal;
        (void)pane;
    }
    virtual QList<SessionHistoryEntry> sessionHistoryEntries() const { return {}; }
    virtual std::optional<ResumeCommand> resumeCommand(const SessionHistoryEntry& entry, bool fork) const
    {
        (void)entry;
        (void)fork;
        return std::nullopt;
    }
    // The stored session the pane's agent ran last, else the latest one of the agent session's
    // folder (its checkout's top level, else its working folder): where and how to resume it;
    // none without a stored session to resume.
    virtual std::optional<ResumeCommand> agentResumeCommand(const AgentSession& session) const
    {
        (void)session;
        return std::nullopt;
    }
    // The session the pane's agent reported through its hooks.
    virtual std::optional<QString> paneSessionId(const TerminalDomain::TerminalPaneID& pane) const
    {
        (void)pane;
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
    // Every live agent with the worktree folder it works in.
    virtual QList<WorktreeLiveAgent> liveWorktreeAgents() const { return {}; }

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
    virtual void resetAgentContext(const TerminalDomain::TerminalPaneID& pane) { (void)pane; }
    virtual void recordTool(const QString& tool, const std::optional<QString>& target, const TerminalDomain::TerminalPaneID& pane)
    {
        (void)tool;
        (void)target;
        (void)pane;
    }
    virtual void setActiveTask(const QString& task, const TerminalDomain::TerminalPaneID& pane)
    {
        (void)task;
        (void)pane;
    }
    // The folder the pane's agent edits in.
    virtual void noteEditRoot(const QString& path, const TerminalDomain::TerminalPaneID& pane)
    {
        (void)path;
        (void)pane;
    }
    // Adopts the session reported for the pane; what was stored for it, if anything.
    virtual std::optional<RestoredAgentContext> setSessionId(const QString& sessionID, const TerminalDomain::TerminalPaneID& pane)
    {
        (void)sessionID;
        (void)pane;
        return std::nullopt;
    }
    // The user renamed the workspace by hand.
    virtual void markManualTitle(const QUuid& area) { (void)area; }
    // A workspace restored from the session (its title typed by the user when `manual`): the title
    // it had stays while its work comes back after the start (the agents' sessions, git's answers),
    // until new work starts in it: a prompt, a branch switched, a pane opened or closed. What is
    // proposed meanwhile is the proposal the title was kept over.
    virtual void restoreTitle(const QUuid& area, bool manual)
    {
        (void)area;
        (void)manual;
    }
    // The workspaces whose title the user typed; none from the base.
    virtual QSet<QUuid> manualTitleAreaIDs() const { return {}; }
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
    // Installs the hooks of Codex, Grok, Gemini, Cursor or Kiro through that agent's banner, into
    // the files the agent of `pane` reads when it runs there (else another pane's of that kind).
    virtual void installHooks(AgentKind kind, const std::optional<TerminalDomain::TerminalPaneID>& pane = std::nullopt)
    {
        (void)kind;
        (void)pane;
    }
    // Quitting: what is remembered of the agent sessions reaches its file before this returns.
    virtual void flushAgentContexts() { }
    // The palette's rows of past sessions; none from the base.
    virtual std::shared_ptr<CommandPalette::CommandPaletteItemProvider> sessionHistoryProvider()
    {
        return std::make_shared<CommandPalette::StaticCommandPaletteItemProvider>([] { return QList<CommandPaletteDomain::CommandPaletteItem> {}; });
    }

    // Set by the application store.
    std::function<void()> onAgentsRebuilt;
    std::function<void(const QUuid& areaID, const QString& title)> onAutoTitle;
    // Set by the window root: the pane's checkout moved to another branch; the pane's new diff
    // counts (none when dropped); the pane's resolved agent work.
    std::function<void(const TerminalDomain::TerminalPaneID&)> onWorktreeBranchChanged;
    std::function<void(const TerminalDomain::TerminalPaneID&, const std::optional<AgentLifecycleDomain::DiffStats>&)> onDiffStatsComputed;
    std::function<void(const TerminalDomain::TerminalPaneID&, const std::optional<AgentLifecycleDomain::AgentWork>&)> onWorkResolved;
};

} // namespace Kavrello
