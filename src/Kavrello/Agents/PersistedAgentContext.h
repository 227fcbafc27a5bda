#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace Kavrello {

// A command line stored with a context. Nothing creates one; one read from the file is kept.
struct PersistedLaunchCommand {
    QString executable;
    QStringList arguments;
    std::optional<QString> workingDirectory;

    bool operator==(const PersistedLaunchCommand&) const = default;
};

// What is remembered of one agent session across launches, stored under "session:<id>", or
// "wt:<folder>" while its id is not known.
struct PersistedAgentContext {
    std::optional<QString> sessionId;
    std::optional<QString> worktreePath;
    std::optional<QString> cwd;
    std::optional<QString> workRepo;
    // An `AgentKind` raw value.
    std::optional<QString> kind;
    std::optional<QString> goal;
    std::optional<QString> activeTask;
    std::optional<QString> branch;
    std::optional<QString> closingSummary;
    std::optional<QString> lastToolKind;
    std::optional<QString> lastToolTarget;
    qint64 diffAdditions = 0;
    qint64 diffDeletions = 0;
    qint64 diffFilesChanged = 0;
    std::optional<PersistedLaunchCommand> launchCommand;
    // "completed", "failed" or "asked".
    std::optional<QString> endKind;
    // The words of the permission question the session asked in its last report, while that was
    // its last report: the agent may still ask it when the session is resumed.
    std::optional<QString> question;
    // The home the session's agent ran with, where Claude Code keeps its conversations.
    std::optional<QString> agentHome;
    // Seconds since 1970, set when the context is stored.
    double updatedAt = 0;

    bool operator==(const PersistedAgentContext&) const = default;

    // One member per field; absent optionals left out, the counts and "updatedAt" always written.
    QJsonObject toJson() const;
    // None when a count or "updatedAt" is missing or a member has the wrong type (null counts as
    // absent for the optional ones). Unknown members are ignored.
    static std::optional<PersistedAgentContext> fromJson(const QJsonValue& value);
};

} // namespace Kavrello
