/*
 * Holds what a key binding triggers as one of two alternatives, a window command or a panel
 * action. The constructors convert implicitly, so binding tables can name either kind directly,
 * and readers use whichever accessor is not null.
 */
#pragma once

#include "Kavrello/Commands/KavrelloCommand.h"
#include "Kavrello/Keys/KavrelloPanelAction.h"

#include <variant>

namespace Kavrello {

// What a binding does: send a window command, or carry out a side-panel action.
struct KavrelloBoundAction {
    std::variant<KavrelloCommand, KavrelloPanelAction> value;

    KavrelloBoundAction(KavrelloCommand command)
        : value(std::move(command))
    {
    }
    KavrelloBoundAction(KavrelloPanelAction action)
        : value(action)
    {
    }
    // Lets a bare command case stand in a table without wrapping; the constraint keeps out types
    // that the command's variant cannot hold.
    template <typename Case>
        requires std::is_constructible_v<KavrelloCommand::Value, Case>
    KavrelloBoundAction(Case command)
        : value(KavrelloCommand(std::move(command)))
    {
    }

    const KavrelloCommand* command() const { return std::get_if<KavrelloCommand>(&value); }
    const KavrelloPanelAction* panelAction() const { return std::get_if<KavrelloPanelAction>(&value); }

    bool operator==(const KavrelloBoundAction&) const = default;

    QString description() const
    {
        // With two alternatives, not being a command means that the panel action is present, so it
        // can be dereferenced.
        return command() ? "command " + command()->description() : "panel " + caseName(*panelAction());
    }
};

} // namespace Kavrello
