#pragma once

#include "Kavrello/Commands/KavrelloCommand.h"
#include "Kavrello/Panes/TerminalChromeAction.h"
#include "Kavrello/Window/KavrelloWorktreeComparison.h"
#include "TerminalProcessDomain/TerminalActivityDTO.h"
#include "TerminalDomain/TerminalPaneID.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QMessageBox>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>


class QWindow;

namespace Kavrello {

struct KavrelloWorkspaceArea;
class KavrelloDiagnostics;
class KavrelloFocusCoordinator;
class KavrelloStore;
class KavrelloWorkspaceAreaView;

// The centre of a window: one area view per workspace, all kept alive, laid out at full size and
// fed by their terminals, with only the active one shown and taking input, so a switch restarts
// no shell and resizes no terminal. Until the window's first frame is out only the active
// workspace is built, so a relaunch of many workspaces shows at once; the hidden ones follow, one
// per turn of the event loop, each pane with its shell. A pane that leaves every workspace of the
// window loses its terminal here. It also asks before closing a terminal whose program still
// runs. Main thread only.
class KavrelloMainContent : public QWidget {
    Q_OBJECT
public:
    // How long hidden workspaces wait for a window that is shown but never exposed.
    static constexpr int hiddenAreasFallbackMilliseconds = 1000;

    // Each rebuild from the store counts as a render of "KavrelloMainContent" in the log.
    // A pane's Open Diff shows its folder's changes through `openWorktreeComparison`.
    KavrelloMainContent(KavrelloStore& store, std::shared_ptr<KavrelloFocusCoordinator> focusCoordinator,
        std::function<void(KavrelloCommand)> send, KavrelloWorktreeComparisonOpener openWorktreeComparison, KavrelloDiagnostics& diagnostics,
        QWidget* parent = nullptr);
    ~KavrelloMainContent() override;

    KavrelloWorkspaceAreaView* areaView(const QUuid& id) const { return areaViews_.value(id); }
    QList<QUuid> areaViewIDs() const { return areaViews_.keys(); }
    // The pane ids of every workspace of the window.
    QSet<TerminalDomain::TerminalPaneID> livePaneIDs() const;
    // The close confirmation while it is up.
    QMessageBox* closeConfirmation() const { return closeConfirmation_; }

    // Brings every area view in line with the store.
    void sync();
    // Whether workspaces not shown still wait for their views (and their panes for their shells).
    bool defersHiddenAreas() const { return defersHiddenAreas_; }
    // Builds every workspace still waiting, now (before a quit saves what each terminal shows).
    void buildHiddenAreasNow();
    // Brings the window forward on the pane's workspace with the pane focused; false when no
    // workspace of the window holds it.
    bool revealPane(const TerminalDomain::TerminalPaneID& pane);
    // What a pane's header, menu and status bar ask for, with the pane's activity record.
    void performChromeAction(const TerminalChromeAction& action, const TerminalProcessDomain::TerminalActivityDTO& dto);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncArea(const KavrelloWorkspaceArea& area, bool active);
    void stopWatchingExpose();
    void startBuildingHiddenAreas();
    // Builds the first workspace still waiting; false when none is left, which ends the wait.
    bool buildOneHiddenArea();
    void buildNextHiddenArea();
    void pendingCloseChanged();
    void refreshChrome();
    void pruneLeftPanes();

    KavrelloStore& store_;
    std::shared_ptr<KavrelloFocusCoordinator> focusCoordinator_;
    KavrelloDiagnostics& diagnostics_;
    std::function<void(KavrelloCommand)> send_;
    KavrelloWorktreeComparisonOpener openWorktreeComparison_;
    QHash<QUuid, KavrelloWorkspaceAreaView*> areaViews_;
    std::optional<QSet<TerminalDomain::TerminalPaneID>> lastLivePanes_;
    bool pruneScheduled_ = false;
    bool defersHiddenAreas_ = true;
    bool buildsHiddenAreas_ = false;
    QPointer<QWindow> exposeWatched_;
    bool hadPendingClose_ = false;
    QPointer<QMessageBox> closeConfirmation_;
};

} // namespace Kavrello
