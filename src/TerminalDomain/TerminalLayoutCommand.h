#pragma once

#include "TerminalDomain/TerminalMoveDirection.h"
#include "TerminalDomain/TerminalPaneID.h"
#include "TerminalDomain/TerminalSplitAxis.h"

#include <QUrl>

#include <variant>

namespace TerminalDomain {

// One change to an area's terminal layout, applied by the layout service.
struct TerminalLayoutCommand {
    // A new pane in a new column right of the focused pane's column, focused.
    struct OpenTerminal {
        QUrl cwdURL;
        bool operator==(const OpenTerminal&) const = default;
    };
    // A new pane beside (vertical) or below (horizontal) the focused pane, in its folder, focused.
    struct SplitFocusedPane {
        TerminalSplitAxis axis = TerminalSplitAxis::vertical;
        bool operator==(const SplitFocusedPane&) const = default;
    };
    struct MoveFocusedPane {
        TerminalMoveDirection direction = TerminalMoveDirection::up;
        bool operator==(const MoveFocusedPane&) const = default;
    };
    struct FocusPane {
        TerminalPaneID id;
        bool operator==(const FocusPane&) const = default;
    };
    struct ClosePane {
        TerminalPaneID id;
        bool operator==(const ClosePane&) const = default;
    };
    struct UpdatePaneWorkingDirectory {
        TerminalPaneID id;
        QUrl cwdURL;
        bool operator==(const UpdatePaneWorkingDirectory&) const = default;
    };
    struct UpdatePaneTitle {
        TerminalPaneID id;
        QString title;
        bool operator==(const UpdatePaneTitle&) const = default;
    };

    using Value = std::variant<OpenTerminal, SplitFocusedPane, MoveFocusedPane, FocusPane, ClosePane,
        UpdatePaneWorkingDirectory, UpdatePaneTitle>;

    Value value;

    template <typename Case>
        requires std::is_constructible_v<Value, Case>
    TerminalLayoutCommand(Case command)
        : value(std::move(command))
    {
    }

    bool operator==(const TerminalLayoutCommand&) const = default;
};

} // namespace TerminalDomain
