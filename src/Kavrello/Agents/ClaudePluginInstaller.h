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
// in) and registered with `claude` at user scope. `claude` is the one the pane runs, found as its
// shell found it, and runs with that pane's environment; without a pane it runs through the
// user's login shell. Every program runs with no input and a time limit, so a stuck `claude` or
// start-up file ends as a failure instead of an installation that never ends. Synchronous:
// callers run it off the main thread.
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
    std::expected<void, QString> install(const RunningClaude& running) override;
    std::expected<void, InstallError> installPlugin(const RunningClaude& running);

    // The running program's executable when it is a `claude` executable, else `claude` on the PATH
    // it was started with, else on the application's PATH, else the usual places, else what the
    // user's interactive shell answers to `command -v claude`.
    std::optional<QString> findClaude(const RunningClaude& running) const;
    // The same, with a shell that does not answer in time as a failure of its own.
    std::expected<std::optional<QString>, InstallError> locateClaude(const RunningClaude& running) const;
    // SHELL when it names an executable, else /bin/sh.
    QString userShell() const;
    // `<user shell> -lc <line>` (/bin/sh without SHELL); the error when the shell cannot start.
    std::expected<ShellResult, QString> runShell(const QString& commandLine, std::chrono::milliseconds timeout) const;
    // `claude` with the arguments: with the environment given (the pane's), as it is; without one,
    // through the user's login shell. `claudeNotFound` when it cannot be run.
    std::expected<ShellResult, InstallError> runClaude(const QString& claude, const QStringList& arguments,
        const std::optional<QProcessEnvironment>& environment) const;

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
