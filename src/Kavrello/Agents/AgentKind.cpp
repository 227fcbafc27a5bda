/*
 * Translates agent kinds into names, commands and pictures, and finds the kind again from process
 * names, free text and argument vectors. Names and commands come from the agents table, where a
 * kind's enum value is its row index, so constants() casts a kind to a row and the detectors cast
 * a row back to a kind. launchCommand() and resumedSession() are counterparts for Claude Code and
 * Codex, the two kinds resumed here.
 */
#include "Kavrello/Agents/AgentKind.h"

#include "AgentLifecycleDomain/AgentPrograms.h"

namespace Kavrello {

namespace {

struct Constants {
    QString rawValue;
    QString displayName;
    QString program;
};

// The agent kinds are the agents table's rows, in its order.
static_assert(int(AgentKind::copilot) == 8 && int(AgentKind::unknown) == 9);

Constants constants(AgentKind kind)
{
    // Answered before the table is asked: `plainTerminal` has the enum's last value, 10, and no
    // row.
    if (kind == AgentKind::plainTerminal)
        return { QStringLiteral("plain_terminal"), QStringLiteral("Terminal"), QString() };
    const auto programs = AgentLifecycleDomain::agentPrograms();
    // `unknown` ends here; its empty program is what makes launchCommand() answer none.
    if (size_t(kind) >= programs.size())
        return { QStringLiteral("unknown"), QStringLiteral("Agent"), QString() };
    const AgentLifecycleDomain::AgentProgram& program = programs[size_t(kind)];
    return { program.name.toString(), program.displayName.toString(), program.command.toString() };
}

} // namespace

QString rawValue(AgentKind kind)
{
    return constants(kind).rawValue;
}

QString displayName(AgentKind kind)
{
    return constants(kind).displayName;
}

AgentKind agentKindFromProcessName(const QString& name)
{
    const QString lower = name.toLower();
    // The row's distance from the table's start is the kind's value: the third row gives 2,
    // `grok`.
    if (const auto* program = AgentLifecycleDomain::agentProgram(lower))
        return AgentKind(program - AgentLifecycleDomain::agentPrograms().data());
    return lower == u"github-copilot" ? AgentKind::copilot : AgentKind::unknown;
}

AgentKind detectAgentKind(const std::optional<QString>& text)
{
    if (!text)
        return AgentKind::unknown;
    // The command that starts it anywhere in the text, or its name as the whole text.
    const QString lower = text->toLower();
    const auto programs = AgentLifecycleDomain::agentPrograms();
    // Rows are tried in table order, so a text that matches two agents gets the earlier kind. Only
    // the text is lowered: a row's strings must be lower-case to match.
    for (size_t at = 0; at < programs.size(); ++at) {
        if (lower.contains(programs[at].command) || lower == programs[at].name)
            return AgentKind(at);
    }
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
    const QString program = constants(kind).program;
    if (kind == AgentKind::plainTerminal || program.isEmpty())
        return std::nullopt;
    // An empty id starts a fresh session, and `fork` then has no effect.
    if (!resumingSession || resumingSession->isEmpty())
        return program;
    // The id "abc" with `fork` appends " --resume abc --fork-session".
    if (kind == AgentKind::claude)
        return program + QStringLiteral(" --resume ") + *resumingSession + (fork ? QStringLiteral(" --fork-session") : QString());
    if (kind == AgentKind::codex)
        return program + QStringLiteral(" resume ") + *resumingSession;
    // The other kinds start afresh, the session id ignored.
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
        // Past the last argument this is empty, so a trailing "--resume" names nothing.
        const QString next = arguments.value(at + 1);
        // An option is no id: in "--resume --verbose" nothing is named, and the search goes on.
        const bool named = !next.isEmpty() && !next.startsWith(u'-');
        if (kind == AgentKind::claude) {
            // The prefix is 9 characters long; with nothing after it, it is passed over.
            if (argument.startsWith(QStringLiteral("--resume=")) && argument.size() > 9)
                return argument.mid(9);
            if ((argument == u"--resume" || argument == u"-r") && named)
                return next;
        } else if (kind == AgentKind::codex && argument == u"resume") {
            // The first "resume" decides for Codex, even when no id follows it.
            return named ? std::optional(next) : std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace Kavrello
