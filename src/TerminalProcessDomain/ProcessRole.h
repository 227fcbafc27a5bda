#pragma once

#include <QString>

#include <optional>
#include <variant>

namespace TerminalProcessDomain {

// What runs in a pane: a coding agent (named by its executable), the shell itself (no command
// recorded yet), or another command.
struct ProcessRole {
    struct Agent {
        QString name;
        bool operator==(const Agent&) const = default;
    };
    struct Shell {
        bool operator==(const Shell&) const = default;
    };
    struct Command {
        bool operator==(const Command&) const = default;
    };

    using Value = std::variant<Agent, Shell, Command>;

    Value value = Shell {};

    ProcessRole() = default;
    template <typename Case>
        requires std::is_constructible_v<Value, Case>
    ProcessRole(Case role)
        : value(std::move(role))
    {
    }

    bool isAgent() const { return std::holds_alternative<Agent>(value); }
    std::optional<QString> agentName() const
    {
        if (const Agent* agent = std::get_if<Agent>(&value))
            return agent->name;
        return std::nullopt;
    }

    bool operator==(const ProcessRole&) const = default;
};

} // namespace TerminalProcessDomain
