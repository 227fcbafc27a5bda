#pragma once

#include "TerminalProcessDomain/ActivityStatus.h"

#include <QString>

#include <cstdint>
#include <variant>

namespace TerminalProcessDomain {

// How a shell command ended.
struct ProcessOutcome {
    struct Success {
        bool operator==(const Success&) const = default;
    };
    struct Interrupted {
        bool operator==(const Interrupted&) const = default;
    };
    struct Killed {
        std::int32_t signal = 0;
        bool operator==(const Killed&) const = default;
    };
    struct Failure {
        std::int32_t code = 0;
        bool operator==(const Failure&) const = default;
    };

    using Value = std::variant<Success, Interrupted, Killed, Failure>;

    Value value = Success {};

    ProcessOutcome() = default;
    template <typename Case>
        requires std::is_constructible_v<Value, Case>
    ProcessOutcome(Case outcome)
        : value(outcome)
    {
    }

    // From a shell's exit status: 0 success, 130 (Ctrl-C) interrupted, 129–192 a command ended by
    // signal status − 128, anything else (negative values too) a failure with that code.
    static ProcessOutcome fromExitStatus(std::int32_t exitStatus);

    bool isSuccess() const { return std::holds_alternative<Success>(value); }
    bool isFailure() const { return std::holds_alternative<Killed>(value) || std::holds_alternative<Failure>(value); }
    ActivityStatus activityStatus() const;
    // "exit 0", "interrupted", "killed (signal 9)", "exit 2".
    QString label() const;

    bool operator==(const ProcessOutcome&) const = default;
};

} // namespace TerminalProcessDomain
