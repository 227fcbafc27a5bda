#pragma once

#include "AppMessaging/CommandBus.h"
#include "Kavrello/Commands/KavrelloCommand.h"
#include "Kavrello/Focus/KavrelloFocusCoordinator.h"
#include "Kavrello/Keys/KavrelloKeyContext.h"
#include "Kavrello/Keys/KavrelloKeyPress.h"
#include "Kavrello/Keys/KavrelloPanelAction.h"
#include "Kavrello/Keys/KavrelloStoreInterface.h"
#include "Kavrello/Toasts/KavrelloToastCenterInterface.h"
#include "Kavrello/SidebarModel/KavrelloWorkspacePanelModelInterface.h"

#include <QPointer>

#include <memory>

class QKeyEvent;

namespace Kavrello {

using KavrelloCommandBus = AppMessaging::CommandBus<KavrelloCommand>;

// Turns a window's key presses into the binding table's actions: a bound command goes onto the
// window's command bus (handled on a later turn), a panel action is carried out at once on the
// side panels' stores or the workspace store. The store, coordinator and panel model are held
// weakly: once one is gone, what needs it does nothing and reports the press unhandled. Main
// thread only.
class KavrelloKeyBindingExecutor {
public:
    KavrelloKeyBindingExecutor(std::weak_ptr<KavrelloStoreInterface> store, QPointer<KavrelloFocusCoordinator> focusCoordinator,
        std::weak_ptr<KavrelloWorkspacePanelModelInterface> workspacePanelModel,
        std::shared_ptr<KavrelloCommandBus> commandBus, std::shared_ptr<KavrelloToastCenterInterface> toastCenter);

    // True when the press was a shortcut and has been acted on.
    bool handle(const KavrelloKeyPress& press);
    // True when the focused terminal pane took the key as a special key.
    bool handleTerminalSpecialKey(const QKeyEvent& event);
    bool isShortcutsCheatSheetPresented() const;
    bool isWorkspaceSwitcherShown() const;
    KavrelloKeyContext currentContext() const;
    bool perform(KavrelloPanelAction action, KavrelloKeyContext context);
    // Activates the neighbouring workspace area, wrapping at both ends.
    void focusWorkspaceArea(int offset);
    // Sends the focus command for the active area's focused pane, else the editor.
    void focusActiveCenter();
    // Asks before deleting the file tree's selection; confirming deletes the items selected now.
    bool confirmExplorerDelete(const std::shared_ptr<KavrelloWorkspacePanelModelInterface>& model);

    const std::shared_ptr<KavrelloCommandBus>& commandBus() const { return commandBus_; }

private:
    void dispatch(KavrelloCommand command);

    std::weak_ptr<KavrelloStoreInterface> store_;
    QPointer<KavrelloFocusCoordinator> focusCoordinator_;
    std::weak_ptr<KavrelloWorkspacePanelModelInterface> workspacePanelModel_;
    std::shared_ptr<KavrelloCommandBus> commandBus_;
    std::shared_ptr<KavrelloToastCenterInterface> toastCenter_;
};

} // namespace Kavrello
