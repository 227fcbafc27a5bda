#pragma once

#include "Kavrello/Panes/TerminalPaneMenuEntry.h"

#include <functional>
#include <optional>
#include <set>

class QMenu;
class QWidget;

namespace Kavrello {

// The pane menu as a pop-up: shown over a pane's terminal (the window's "open pane menu"
// command) and by the header's menu button. The chosen action runs after the menu has closed,
// never from inside its event tracking.
class TerminalPaneContextMenu {
public:
    TerminalPaneContextMenu() = delete;

    // Fills the menu with the entries (icons through the window shell's symbol map, no key
    // equivalents, every item enabled); choosing an item stores its action in `chosen`.
    static void populate(QMenu& menu, const QList<TerminalPaneMenuEntry>& entries, std::optional<TerminalChromeAction>& chosen);

    // Shows the menu 8 points right of the view's top-left corner and, once it has closed with a
    // choice, hands the action to `perform`. `exec` runs the menu (tests replace it).
    static void present(const std::set<TerminalDomain::TerminalMoveDirection>& availableMoves, bool canMoveToNewTab, QWidget* view,
        const std::function<void(const TerminalChromeAction&)>& perform);

    // Runs a populated menu at a global point; by default `QMenu::exec`.
    static std::function<void(QMenu&, const QPoint&)>& exec();
};

} // namespace Kavrello
