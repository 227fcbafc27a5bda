#pragma once

#include "Kavrello/Focus/KavrelloFocusTarget.h"
#include "Kavrello/Focus/KavrelloWorkspacePreferredFocus.h"
#include "Kavrello/Workspace/KavrelloWorkspaceStoreInterface.h"
#include "Kavrello/Keys/TerminalProcessesInterface.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace Kavrello {

// What the key bindings use of a window's application store.
class KavrelloStoreInterface {
public:
    virtual ~KavrelloStoreInterface() = default;

    // Null once the sub-store is gone.
    virtual KavrelloWorkspaceStoreInterface* workspaceStore() = 0;
    virtual TerminalProcessesInterface* terminalProcesses() = 0;
    virtual bool isShortcutsCheatSheetPresented() const = 0;
    // Whether the target can take keyboard focus now; no side effects.
    virtual bool isFocusTargetAvailable(const KavrelloFocusTarget& target) const = 0;
    // Makes the area active in the workspace and editor stores and reconciles focus.
    virtual void activateWorkspaceArea(const QUuid& areaID) = 0;
    // The area's focused pane, else the editor when shown, else none.
    virtual std::optional<KavrelloWorkspacePreferredFocus> restorableFocus(const QUuid& areaID) const = 0;
    // Applies the active area's preferred focus after a change.
    virtual void reconcileFocus(const QString& callsite) = 0;
};

} // namespace Kavrello
