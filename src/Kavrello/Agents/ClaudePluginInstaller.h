#pragma once

#include "Kavrello/Agents/ClaudePluginInstallerInterface.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <expected>
#include <optional>

namespace Kavrello {

// Makes Tolva's Claude Code plug-in usable by the user's `claude`: the plug-in's marketplace is
// copied from the application's resources to ~/.tolva/claude-code-tolva (built beside and swapped
// in) and registered with `claude` at user scope. Every program runs through the user's login
// shell, with no input and a time limit, so a stuck `claude` or start-up file ends as a failure
// instead of an installation that never ends. Synchronous: callers run it off the main thread.
class ClaudePluginInstaller : public ClaudePluginInstallerInterface {
public:
    struct InstallError {
        enum class Kind { claudeNotFound, resourceMissing, commandFailed };
        Kind kind = Kind::commandFailed;
        // What the failing program printed, or why it failed.
        QString output;

        QString description() const;
        bool operator==(const InstallError&) const = default;
    };

    struct ShellResult {
        int status = -1;
        // Standard output and error together, trimmed.
        QString output;
        bool timedOut = false;
    };

    struct Options {
        QString home;
        // The user's shell is its SHELL; the children get it as their environment.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        std::chrono::milliseconds probeTimeout { std::chrono::seconds(10) };
        std::chrono::milliseconds claudeTimeout { std::chrono::seconds(120) };
        // The places outside the home folder where `claude` is looked for, in order.
        QStringList systemLocations { QStringLiteral("/opt/homebrew/bin/claude"), QStringLiteral("/usr/local/bin/claude"),
            QStringLiteral("/usr/bin/claude") };
    };

    static constexpr QStringView pluginID = u"tolva@claude-code-tolva";
    static constexpr QStringView marketplaceName = u"claude-code-tolva";

    explicit ClaudePluginInstaller(Options options);

    std::optional<QString> resourcePluginVersion() const override { return bundledPluginVersion(); }
    std::expected<void, QString> install(const std::optional<QString>& claudePathHint) override;
    std::expected<void, InstallError> installPlugin(const std::optional<QString>& claudePathHint);

    // The hint when it names a `claude` executable, else the usual places, else what the user's
    // interactive shell answers to `command -v claude`.
    std::optional<QString> findClaude(const std::optional<QString>& hint) const;
    // The same, with a shell that does not answer in time as a failure of its own.
    std::expected<std::optional<QString>, InstallError> locateClaude(const std::optional<QString>& hint) const;
    // SHELL when it names an executable, else /bin/sh.
    QString userShell() const;
    // `<user shell> -lc <line>` (/bin/sh without SHELL); the error when the shell cannot start.
    std::expected<ShellResult, QString> runShell(const QString& commandLine, std::chrono::milliseconds timeout) const;
    // `claude` with the arguments (already quoted where needed); `claudeNotFound` when the shell
    // cannot find or run it.
    std::expected<ShellResult, InstallError> runClaude(const QString& claude, const QString& arguments) const;

    // "<home>/.tolva/claude-code-tolva".
    QString marketplaceDirectory() const;
    // The version of the manifest the application carries.
    static std::optional<QString> bundledPluginVersion();
    // The paths searched after the hint, in order.
    QStringList knownLocations() const;

private:
    Options options_;
};

} // namespace Kavrello
