/*
 * Describes layout changes as plain values: a small struct for each kind of change, held in a
 * variant together with its data. Code that carries out a command visits the variant, so a new
 * kind needs an entry in Value and a matching handler in the visitor.
 */
#pragma once

#include <QString>

#include <optional>
#include <variant>

namespace ShellDomain {

// One change to a window's shell layout. Commands are not stored.
struct ShellLayoutCommand {
    struct SetLeftPanelVisible {
        bool visible = false;
        bool operator==(const SetLeftPanelVisible&) const = default;
    };
    struct SetRightPanelVisible {
        bool visible = false;
        bool operator==(const SetRightPanelVisible&) const = default;
    };
    struct SetBottomPanelVisible {
        bool visible = false;
        bool operator==(const SetBottomPanelVisible&) const = default;
    };
    // The width is a request, stored here without any limit.
    struct ResizeLeftPanel {
        double width = 0;
        bool operator==(const ResizeLeftPanel&) const = default;
    };
    struct ResizeRightPanel {
        double width = 0;
        bool operator==(const ResizeRightPanel&) const = default;
    };
    struct ResizeBottomPanel {
        double height = 0;
        bool operator==(const ResizeBottomPanel&) const = default;
    };
    // An empty role clears the panel's content.
    struct SetLeftPanelRole {
        std::optional<QString> role;
        bool operator==(const SetLeftPanelRole&) const = default;
    };
    struct SetRightPanelRole {
        std::optional<QString> role;
        bool operator==(const SetRightPanelRole&) const = default;
    };
    struct SetBottomPanelKind {
        std::optional<QString> kind;
        bool operator==(const SetBottomPanelKind&) const = default;
    };
    struct SetStatusBarVisible {
        bool visible = false;
        bool operator==(const SetStatusBarVisible&) const = default;
    };
    // Carries no data: the result depends on the state it is applied to, so applying it twice
    // restores the visibility.
    struct ToggleLeftPanel {
        bool operator==(const ToggleLeftPanel&) const = default;
    };
    struct ToggleRightPanel {
        bool operator==(const ToggleRightPanel&) const = default;
    };
    struct ToggleBottomPanel {
        bool operator==(const ToggleBottomPanel&) const = default;
    };

    using Value = std::variant<SetLeftPanelVisible, SetRightPanelVisible, SetBottomPanelVisible, ResizeLeftPanel,
        ResizeRightPanel, ResizeBottomPanel, SetLeftPanelRole, SetRightPanelRole, SetBottomPanelKind,
        SetStatusBarVisible, ToggleLeftPanel, ToggleRightPanel, ToggleBottomPanel>;

    Value value;

    // Implicit, so that a case can be passed wherever a command is expected; the constraint
    // rejects types the variant cannot hold.
    template <typename Case>
        requires std::is_constructible_v<Value, Case>
    ShellLayoutCommand(Case command)
        : value(std::move(command))
    {
    }

    // Compares the kind first, then its data: resizing the left and the right panel to 300 are
    // different commands.
    bool operator==(const ShellLayoutCommand&) const = default;
};

} // namespace ShellDomain
