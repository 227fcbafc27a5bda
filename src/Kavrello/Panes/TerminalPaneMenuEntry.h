#pragma once

#include "Kavrello/Panes/TerminalChromeAction.h"

#include <QList>
#include <QString>

#include <set>

namespace Kavrello {

// One row of a pane's menu: an action with its title and symbol, or a separator line.
struct TerminalPaneMenuEntry {
    bool isSeparator = false;
    QString title;
    QString systemImage;
    TerminalChromeAction action { TerminalChromeAction::Plain::newTerminal };

    static TerminalPaneMenuEntry separator()
    {
        TerminalPaneMenuEntry entry;
        entry.isSeparator = true;
        return entry;
    }
    bool operator==(const TerminalPaneMenuEntry&) const = default;
};

// The pane menu: splits, a new terminal, relocations (a new tab only when allowed) and the moves
// the pane's place in its grid allows, in a fixed order. Impossible actions are left out.
QList<TerminalPaneMenuEntry> paneMenuEntries(const std::set<TerminalDomain::TerminalMoveDirection>& availableMoves,
    bool canMoveToNewTab);

} // namespace Kavrello
