#pragma once

#include "TerminalProcessDomain/ProcessOutcome.h"

#include <optional>

namespace TerminalProcessDomain {

// Where a pane's shell command stands. Times are seconds on the process store's clock.
struct ProcessPhase {
    struct Running {
        QString command;
        double startedAt = 0;
        bool operator==(const Running&) const = default;
    };
    struct Finished {
        ProcessOutcome outcome;
        QString command;
        double startedAt = 0;
        double finishedAt = 0;
        bool operator==(const Finished&) const = default;
    };
    struct Idle {
        bool operator==(const Idle&) const = default;
    };

    using Value = std::variant<Running, Finished, Idle>;

    Value value = Idle {};

    ProcessPhase() = default;
    template <typename Case>
        requires std::is_constructible_v<Value, Case>
    ProcessPhase(Case phase)
        : value(std::move(phase))
    {
    }

    bool isRunning() const { return std::holds_alternative<Running>(value); }
    // The command of a running or finished phase.
    std::optional<QString> command() const;
    ActivityStatus activityStatus() const;

    bool operator==(const ProcessPhase&) const = default;
};

} // namespace TerminalProcessDomain
