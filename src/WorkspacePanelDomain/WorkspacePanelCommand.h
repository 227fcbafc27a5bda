#pragma once

#include "GitDomain/GitCommand.h"

#include <QString>

#include <variant>

namespace WorkspacePanelDomain {

// A request to the right-hand panel, carried on the window's bus as `workspacePanel`. The panel
// stores add their own cases.
struct WorkspacePanelCommand {
    struct Git {
        GitDomain::GitCommand command;
        bool operator==(const Git&) const = default;
    };

    using Value = std::variant<Git>;

    Value value;

    template <typename Case>
        requires std::is_constructible_v<Value, Case>
    WorkspacePanelCommand(Case command)
        : value(std::move(command))
    {
    }

    bool operator==(const WorkspacePanelCommand&) const = default;

    // The case and its payload as text, as in "git(loadAllChanges(revealPath: nil))".
    QString description() const;
};

} // namespace WorkspacePanelDomain
