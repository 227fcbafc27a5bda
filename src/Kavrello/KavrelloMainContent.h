#pragma once

#include "Kavrello/Commands/KavrelloCommand.h"
#include "Kavrello/Panes/TerminalChromeAction.h"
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


namespace Kavrello {

class KavrelloFocusCoordinator;
class KavrelloStore;
class KavrelloWorkspaceAreaView;

// The centre of a window: one area view per workspace, all kept alive, laid out at full size and
// fed by their terminals, with only the active one shown and taking input, so a switch restarts
// no shell and resizes no terminal. A pane that leaves every workspace of the window loses its
// terminal here. It also asks before closing a terminal whose program still runs. Main thread
// only.
class KavrelloMainContent : public QWidget {
    Q_OBJECT
public:
    KavrelloMainContent(KavrelloStore& store, std::shared_ptr<KavrelloFocusCoordinator> focusCoordinator,
        std::function<void(KavrelloCommand)> send, QWidget* parent = nullptr);
    ~KavrelloMainContent() override;

    KavrelloWorkspaceAreaView* areaView(const QUuid& id) const { return areaViews_.value(id); }
    QList<QUuid> areaViewIDs() const { return areaViews_.keys(); }
    // The pane ids of every workspace of the window.
    QSet<TerminalDomain::TerminalPaneID> livePaneIDs() const;
    // The close confirmation while it is up.
    QMessageBox* closeConfirmation() const { return closeConfirmation_; }

    // Brings every area view in line with the store.
    void sync();
    // Brings the window forward on the pane's workspace with the pane focused; false when no
    // workspace of the window holds it.
    bool revealPane(const TerminalDomain::TerminalPaneID& pane);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void pendingCloseChanged();
    void refreshChrome();
    void performChromeAction(const TerminalChromeAction& action, const TerminalProcessDomain::TerminalActivityDTO& dto);
    void pruneLeftPanes();

    KavrelloStore& store_;
    std::shared_ptr<KavrelloFocusCoordinator> focusCoordinator_;
    std::function<void(KavrelloCommand)> send_;
    QHash<QUuid, KavrelloWorkspaceAreaView*> areaViews_;
    std::optional<QSet<TerminalDomain::TerminalPaneID>> lastLivePanes_;
    bool pruneScheduled_ = false;
    bool hadPendingClose_ = false;
    QPointer<QMessageBox> closeConfirmation_;
};

} // namespace Kavrello
