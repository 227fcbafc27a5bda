/*
 * Builds the function that makes a window's agents navigator, along with the adapters through
 * which the navigator reads that window. The function captures just the timers and the activity
 * store; the KavrelloStore arrives with the call and is wrapped in a QPointer before a callback
 * captures it. Pane lists and terminal facts are read afresh at each request, with no copy kept
 * here. Once the store or its terminals are gone, lists are empty, facts are nullopt, false or 0,
 * and a reveal does nothing.
 */
#include "Kavrello/Window/KavrelloNavigatorFactory.h"

#include "Kavrello/AgentsNavigator/WorkspaceNavigatorStore.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "Notifications/KavrelloToastCenter.h"
#include "Platform/ProcessEnvironment.h"
#include "Terminal/TerminalProcesses.h"

#include <QColor>
#include <QPointer>

namespace Kavrello {

namespace {

using TerminalDomain::TerminalPaneID;

// The navigator's questions about a pane, answered by the window's live terminals.
class TerminalProcessesFacts final : public NavigatorTerminalFacts {
public:
    explicit TerminalProcessesFacts(Terminal::TerminalProcesses& terminals)
        : terminals_(&terminals)
    {
    }

    bool isCooperativeAgent(const TerminalPaneID& pane) const override { return terminals_ && terminals_->isCooperativeAgent(pane); }
    std::optional<AgentLifecycleDomain::AgentRunState> lifecycleState(const TerminalPaneID& pane) const override
    {
        return terminals_ ? terminals_->lifecycleState(pane) : std::nullopt;
    }
    std::optional<QString> foregroundProcessName(const TerminalPaneID& pane) const override
    {
        return terminals_ ? terminals_->foregroundProcessName(pane) : std::nullopt;
    }
    std::optional<QString> foregroundCommandName(const TerminalPaneID& pane) const override
    {
        return terminals_ ? terminals_->foregroundCommandName(pane) : std::nullopt;
    }
    std::optional<QString> foregroundProcessPath(const TerminalPaneID& pane) const override
    {
        return terminals_ ? terminals_->foregroundProcessPath(pane) : std::nullopt;
    }
    std::optional<QProcessEnvironment> foregroundEnvironment(const TerminalPaneID& pane) const override
    {
        // The environment is looked up by the pane's foreground process group, so without a group
        // nothing is read.
        const auto group = terminals_ ? terminals_->foregroundProcessGroup(pane) : std::nullopt;
        return group ? Platform::ProcessEnvironment::read(*group) : std::nullopt;
    }
    std::optional<QString> pendingQuestion(const TerminalPaneID& pane) const override
    {
        if (!terminals_)
            return std::nullopt;
        const auto found = terminals_->agents.pendingQuestion.constFind(pane);
        // The question is copied into the result, so the caller holds nothing that points into the
        // map.
        return found == terminals_->agents.pendingQuestion.constEnd() ? std::nullopt : std::optional(*found);
    }
    // The terminals may be gone, and their clock is a callable that may be unset; in both cases
    // the time is 0.
    double clock() const override { return terminals_ && terminals_->clock ? terminals_->clock() : 0; }

private:
    // Cleared by Qt when the terminals are destroyed, so the navigator may keep this object longer
    // than they live; each method tests it first.
    QPointer<Terminal::TerminalProcesses> terminals_;
};

QList<NavigatorPaneSnapshot> paneSnapshots(const KavrelloWorkspaceStore& workspaces)
{
    QList<NavigatorPaneSnapshot> snapshots;
    for (const KavrelloWorkspaceArea& area : workspaces.workspaceAreas()) {
        const auto& layout = area.terminalLayout;
        // With a layout tree the panes come in the tree's order; without a root the map's own keys
        // stand in. A tree naming panes A, B and C while the map holds A and C gives two
        // snapshots, A then C, as B has no record to take a title or folder from.
        const QList<TerminalPaneID> order = layout.root ? layout.root->paneIDs() : layout.panes.keys();
        for (const TerminalPaneID& pane : order) {
            const auto record = layout.panes.constFind(pane);
            if (record == layout.panes.constEnd())
                continue;
            snapshots.append({ pane, area.id, area.title, record->title, record->cwdURL });
        }
    }
    return snapshots;
}

} // namespace

std::function<std::shared_ptr<KavrelloAgentsNavigatorInterface>(KavrelloStore&)> workspaceNavigatorFactory(
    std::shared_ptr<AppMessaging::KavrelloTimerSource> timers, std::shared_ptr<WorktreeActivity::WorktreeActivityStore> activityStore)
{
    return [timers, activityStore](KavrelloStore& store) -> std::shared_ptr<KavrelloAgentsNavigatorInterface> {
        const QPointer<KavrelloStore> weak(&store);
        WorkspaceNavigatorStore::Dependencies dependencies;
        dependencies.paneProvider = [weak] { return weak ? paneSnapshots(weak->workspaceStore()) : QList<NavigatorPaneSnapshot> {}; };
        dependencies.revealAction = [weak](const TerminalPaneID& pane) {
            if (weak)
                weak->revealTerminalPane(pane);
        };
        dependencies.terminals = std::make_shared<TerminalProcessesFacts>(store.terminalProcesses());
        dependencies.timers = timers;
        dependencies.activityStore = activityStore;
        // Captures nothing, as the toast center is reached through shared(). A failure gets the
        // attention icon and tint and asks for its detail as a whole path.
        dependencies.toast = [](const QString& title, const QString& detail, AgentHooksBanner::ToastKind kind) {
            using Notifications::KavrelloToastCenter;
            if (kind == AgentHooksBanner::ToastKind::failed)
                KavrelloToastCenter::shared().notify(title, detail, KavrelloToastCenter::attentionIcon, KavrelloToastCenter::attentionTint(), [] { },
                    Notifications::KavrelloInfoToast::Detail::wholePath);
            else
                KavrelloToastCenter::shared().notify(title, detail, QStringLiteral("checkmark.circle"), QColor(Qt::green), [] { });
        };
        return std::make_shared<WorkspaceNavigatorStore>(std::move(dependencies));
    };
}

} // namespace Kavrello
