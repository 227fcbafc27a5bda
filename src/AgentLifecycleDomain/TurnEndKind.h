/*
 * Holds one of three outcomes in a variant, each with only the data that outcome carries; two
 * values are equal when both the case and its content match.
 */
#pragma once

#include <QString>

#include <optional>
#include <variant>

namespace AgentLifecycleDomain {

// How the agent's last turn ended.
struct TurnEndKind {
    struct AskedQuestion {
        QString question;
        bool operator==(const AskedQuestion&) const = default;
    };
    struct Failed {
        std::optional<QString> message;
        bool operator==(const Failed&) const = default;
    };
    struct Completed {
        bool operator==(const Completed&) const = default;
    };

    using Value = std::variant<AskedQuestion, Failed, Completed>;

    // Without this initializer the variant would start as its first alternative, AskedQuestion
    // with a null question.
    Value value = Completed {};

    TurnEndKind() = default;
    // Not explicit, so a case converts by itself, as in `TurnEndKind end = TurnEndKind::Failed
    // {};`.
    template <typename Case>
        requires std::is_constructible_v<Value, Case>
    TurnEndKind(Case kind)
        : value(std::move(kind))
    {
    }

    bool operator==(const TurnEndKind&) const = default;
};

} // namespace AgentLifecycleDomain
