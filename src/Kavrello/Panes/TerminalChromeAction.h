/*
 * Carries one request from a pane's chrome as a value: a split with its axis, a move with its
 * direction, a relocation with its target, or a request that needs no argument. The receiver
 * dispatches on the held alternative, and equality compares both that alternative and its payload.
 */
#pragma once

#include "Kavrello/Panes/TerminalRelocation.h"
#include "TerminalDomain/TerminalMoveDirection.h"
#include "TerminalDomain/TerminalSplitAxis.h"

#include <variant>

namespace Kavrello {

// What a pane's chrome (header, status bar, pane menu) asks the window for.
struct TerminalChromeAction {
    struct Split {
        TerminalDomain::TerminalSplitAxis axis = TerminalDomain::TerminalSplitAxis::vertical;
        bool operator==(const Split&) const = default;
    };
    struct Move {
        TerminalDomain::TerminalMoveDirection direction = TerminalDomain::TerminalMoveDirection::up;
        bool operator==(const Move&) const = default;
    };
    using Relocation = TerminalRelocation;
    struct Relocate {
        Relocation target = Relocation::newTab;
        bool operator==(const Relocate&) const = default;
    };
    enum class Plain { close, openFolder, openBranch, openDiff, openPR, newTerminal };

    // A default-constructed action holds the first alternative, a vertical split.
    std::variant<Split, Move, Relocate, Plain> value;
    bool operator==(const TerminalChromeAction&) const = default;
};

} // namespace Kavrello
