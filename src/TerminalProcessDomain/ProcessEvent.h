/*
 * Carries one shell or timer event in a variant. The command text comes only with the start and
 * the exit status only with the finish, so the machine joins them through its running phase.
 */
#pragma once

#include <QString>

#include <cstdint>
#include <variant>

namespace TerminalProcessDomain {

// What the shell integration and the decay timer tell a pane's process machine.
struct ProcessEvent {
    struct CommandStarted {
        QString command;
        bool operator==(const CommandStarted&) const = default;
    };
    struct CommandFinished {
        std::int32_t exitStatus = 0;
        bool operator==(const CommandFinished&) const = default;
    };
    struct PromptReady {
        bool operator==(const PromptReady&) const = default;
    };
    // Holds no time; the caller passes that to handle beside the event.
    struct Tick {
        bool operator==(const Tick&) const = default;
    };

    using Value = std::variant<CommandStarted, CommandFinished, PromptReady, Tick>;

    Value value;

    // Not explicit, so a bare case such as Tick {} can be passed to handle.
    template <typename Case>
        requires std::is_constructible_v<Value, Case>
    ProcessEvent(Case event)
        : value(std::move(event))
    {
    }

    bool operator==(const ProcessEvent&) const = default;
};

} // namespace TerminalProcessDomain
