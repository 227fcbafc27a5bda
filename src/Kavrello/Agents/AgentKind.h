#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace Kavrello {

// The command-line coding agents the application knows, plus a pane whose agent could not be
// named and a pane that runs none. Stored and reported only through `rawValue`.
enum class AgentKind {
    claude,
    codex,
    grok,
    gemini,
    cursor,
    kiro,
    aider,
    opencode,
    copilot,
    unknown,
    plainTerminal,
};

inline constexpr std::array allAgentKinds { AgentKind::claude, AgentKind::codex, AgentKind::grok, AgentKind::gemini,
    AgentKind::cursor, AgentKind::kiro, AgentKind::aider, AgentKind::opencode, AgentKind::copilot, AgentKind::unknown,
    AgentKind::plainTerminal };

// "claude" … "copilot", "unknown", "plain_terminal".
QString rawValue(AgentKind kind);
QString displayName(AgentKind kind);

// A declared agent name: the whole name, in any case, exactly; anything else is `unknown`.
AgentKind agentKindFromProcessName(const QString& name);
// The agent named somewhere inside a free text (a foreground program's name); never
// `plainTerminal`.
AgentKind detectAgentKind(const std::optional<QString>& text);
// The first kind other than `unknown` found in the texts, in order.
AgentKind detectAgentKind(const std::optional<QString>& first, const std::optional<QString>& second,
    const std::optional<QString>& third);
// The application's picture of the kind's agent: "ai-claude", "ai-codex", "ai-grok", "ai-copilot",
// "ai-agent" for the others; none for `plainTerminal`.
std::optional<QString> assetImageName(AgentKind kind);
// The command line that starts the kind's program, resuming the session where it can (forking it,
// for Claude Code, when asked); none for `unknown` and `plainTerminal`. The id is inserted as it
// is: callers type it into a shell only after checking its form.
std::optional<QString> launchCommand(AgentKind kind, const std::optional<QString>& resumingSession, bool fork = false);
// The session an agent's argument vector resumes, the other way round: "--resume <id>",
// "--resume=<id>" or "-r <id>" for Claude Code, the subcommand "resume <id>" for Codex; none for
// other kinds and for a run that resumes no named session.
std::optional<QString> resumedSession(AgentKind kind, const QStringList& arguments);
// A Claude Code run forks the session it resumes ("--fork-session").
bool forksSession(AgentKind kind, const QStringList& arguments);

} // namespace Kavrello
