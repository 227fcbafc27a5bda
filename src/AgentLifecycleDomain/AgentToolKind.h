#pragma once

#include <QString>

#include <variant>

namespace AgentLifecycleDomain {

// The kind of tool an agent runs: one it is known to have, or another named by the agent.
struct AgentToolKind {
    enum class Known {
        bash,
        edit,
        multiEdit,
        read,
        write,
        webFetch,
        webSearch,
        todoWrite,
    };
    struct Other {
        QString name;
        bool operator==(const Other&) const = default;
    };

    std::variant<Other, Known> value;

    AgentToolKind(Known known)
        : value(known)
    {
    }
    AgentToolKind(Other other)
        : value(std::move(other))
    {
    }

    // The kind a hook's tool name stands for, matched without regard to letter case; a name that
    // matches no known tool is kept as given (not lower-cased, not trimmed). Never fails.
    static AgentToolKind fromToolName(const QString& toolName);

    // "Bash", "MultiEdit", …; another tool's name as carried.
    QString toolName() const;
    // "Running", "Editing", …; "Working" for another tool.
    QString verb() const;

    bool operator==(const AgentToolKind&) const = default;
};

} // namespace AgentLifecycleDomain
