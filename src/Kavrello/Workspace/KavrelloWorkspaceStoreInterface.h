#pragma once

#include "Kavrello/Focus/KavrelloWorkspacePreferredFocus.h"
#include "TerminalDomain/TerminalLayoutState.h"

#include <QList>
#include <QUuid>

#include <optional>

namespace Kavrello {

// What the key bindings read and change of a window's workspace store.
class KavrelloWorkspaceStoreInterface {
public:
    virtual ~KavrelloWorkspaceStoreInterface() = default;

    // The ids of `workspaceAreas`, in tab order.
    virtual QList<QUuid> workspaceAreaIDs() const = 0;
    virtual std::optional<QUuid> activeWorkspaceAreaID() const = 0;
    // Whether the Ctrl+Tab switcher is open.
    virtual bool isWorkspaceSwitcherShown() const = 0;
    // The active area's pane layout; none without an active area.
    virtual std::optional<TerminalDomain::TerminalLayoutState> activeWorkspaceAreaTerminalLayout() const = 0;
    // Stores the area's preferred focus; nothing when no area has the id.
    virtual void setPreferredFocus(const KavrelloWorkspacePreferredFocus& focus, const QUuid& areaID) = 0;
};

} // namespace Kavrello
