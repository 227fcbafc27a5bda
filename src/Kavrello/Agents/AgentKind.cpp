#include "Kavrello/Agents/AgentKind.h"

namespace Kavrello {

namespace {

struct Constants {
    const char* rawValue;
    const char* displayName;
    const char* program;
};

Constants constants(AgentKind kind)
{
    switch (kind) {
    case AgentKind::claude:
        return { "claude", "Claude", "claude" };
    case AgentKind::codex:
        return { "codex", "Codex", "codex" };
    case AgentKind::grok:
        return { "grok", "Grok", "grok" };
    case AgentKind::gemini:
        return { "gemini", "Gemini", "gemini" };
    case AgentKind::cursor:
        return { "cursor", "Cursor", "cursor-agent" };
    case AgentKind::kiro:
        return { "kiro", "Kiro", "kiro" };
    case AgentKind::aider:
        return { "aider", "Aider", "aider" };
    case AgentKind::opencode:
        return { "opencode", "opencode", "opencode" };
    case AgentKind::copilot:
        return { "copilot", "Copilot", "copilot" };
    case AgentKind::unknown:
        return { "unknown", "Agent", "" };
    case AgentKind::plainTerminal:
        return { "plain_terminal", "Terminal", "" };
    }
    return { "unknown", "Agent", "" };
}

} // namespace

QString rawValue(AgentKind kind)
{
    return QString::fromLatin1(constants(kind).rawValue);
}

QString displayName(AgentKind kind)
{
    return QString::fromLatin1(constants(kind).displayName);
}

AgentKind agentKindFromProcessName(const QString& name)
{
    const QString lower = name.toLower();
    for (const AgentKind kind : { AgentKind::claude, AgentKind::codex, AgentKind::grok, AgentKind::gemini, AgentKind::cursor,
             AgentKind::kiro, AgentKind::aider, AgentKind::opencode, AgentKind::copilot }) {
        if (lower == rawValue(kind))
            return kind;
    }
    return lower == u"github-copilot" ? AgentKind::copilot : AgentKind::unknown;
}

AgentKind detectAgentKind(const std::optional<QString>& text)
{
    if (!text)
        return AgentKind::unknown;
    const QString lower = text->toLower();
    if (lower.contains(u"claude"))
        return AgentKind::claude;
    if (lower.contains(u"codex"))
        return AgentKind::codex;
    if (lower.contains(u"grok"))
        return AgentKind::grok;
    if (lower.contains(u"gemini"))
        return AgentKind::gemini;
    if (lower.contains(u"cursor-agent") || lower == u"cursor")
        return AgentKind::cursor;
    if (lower.contains(u"kiro"))
        return AgentKind::kiro;
    if (lower.contains(u"aider"))
        return AgentKind::aider;
    if (lower.contains(u"opencode"))
        return AgentKind::opencode;
    if (lower.contains(u"copilot"))
        return AgentKind::copilot;
    return AgentKind::unknown;
}

AgentKind detectAgentKind(const std::optional<QString>& first, const std::optional<QString>& second,
    const std::optional<QString>& third)
{
    for (const auto* text : { &first, &second, &third }) {
        if (const AgentKind kind = detectAgentKind(*text); kind != AgentKind::unknown)
            return kind;
    }
    return AgentKind::unknown;
}

std::optional<QString> assetImageName(AgentKind kind)
{
    switch (kind) {
    case AgentKind::claude:
        return QStringLiteral("ai-claude");
    case AgentKind::codex:
        return QStringLiteral("ai-codex");
    case AgentKind::grok:
        return QStringLiteral("ai-grok");
    case AgentKind::copilot:
        return QStringLiteral("ai-copilot");
    case AgentKind::plainTerminal:
        return std::nullopt;
    default:
        return QStringLiteral("ai-agent");
    }
}

std::optional<QString> launchCommand(AgentKind kind, const std::optional<QString>& resumingSession, bool fork)
{
    const QString program = QString::fromLatin1(constants(kind).program);
    if (kind == AgentKind::plainTerminal || program.isEmpty())
        return std::nullopt;
    if (!resumingSession || resumingSession->isEmpty())
        return program;
    if (kind == AgentKind::claude)
        return program + QStringLiteral(" --resume ") + *resumingSession + (fork ? QStringLiteral(" --fork-session") : QString());
    if (kind == AgentKind::codex)
        return program + QStringLiteral(" resume ") + *resumingSession;
    return program;
}

bool forksSession(AgentKind kind, const QStringList& arguments)
{
    return kind == AgentKind::claude && arguments.mid(1).contains(QStringLiteral("--fork-session"));
}

std::optional<QString> resumedSession(AgentKind kind, const QStringList& arguments)
{
    // The program itself (or its interpreter and script) come first; they never match.
    for (qsizetype at = 1; at < arguments.size(); ++at) {
        const QString& argument = arguments[at];
        const QString next = arguments.value(at + 1);
        const bool named = !next.isEmpty() && !next.startsWith(u'-');
        if (kind == AgentKind::claude) {
            if (argument.startsWith(QStringLiteral("--resume=")) && argument.size() > 9)
                return argument.mid(9);
            if ((argument == u"--resume" || argument == u"-r") && named)
                return next;
        } else if (kind == AgentKind::codex && argument == u"resume") {
            return named ? std::optional(next) : std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace Kavrello
