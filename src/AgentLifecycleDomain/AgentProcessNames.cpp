#include "AgentLifecycleDomain/AgentProcessNames.h"

namespace AgentLifecycleDomain {

const QSet<QString>& AgentProcessNames::all()
{
    static const QSet<QString> names {
        QStringLiteral("claude"),
        QStringLiteral("codex"),
        QStringLiteral("grok"),
        QStringLiteral("aider"),
        QStringLiteral("opencode"),
        QStringLiteral("copilot"),
        QStringLiteral("gemini"),
    };
    return names;
}

} // namespace AgentLifecycleDomain
