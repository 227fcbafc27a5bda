#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>

#include <expected>
#include <optional>

namespace Kavrello {

// The Claude Code plug-in's copies: the one shipped with the application and the one installed
// in the home folder. The base knows no shipped copy and cannot install.
class ClaudePluginInstallerInterface {
public:
    virtual ~ClaudePluginInstallerInterface() = default;

    // The "version" of the shipped copy's manifest.
    virtual std::optional<QString> resourcePluginVersion() const { return std::nullopt; }
    // The Claude Code that runs in the pane the plug-in is offered for, as far as it is known.
    struct RunningClaude {
        // Its executable, when that is Claude Code itself (not an interpreter running a script).
        std::optional<QString> executable;
        // What its shell started it with: the PATH that found it, and the settings it runs with.
        std::optional<QProcessEnvironment> environment;

        bool operator==(const RunningClaude&) const = default;
    };

    // Installs (or updates) the plug-in with the Claude Code that runs in the pane, or finds the
    // program itself without one. Runs off the main thread; the error is the message for the user.
    virtual std::expected<void, QString> install(const RunningClaude& running)
    {
        (void)running;
        return std::unexpected(QStringLiteral("The Claude Code plug-in is not part of this build."));
    }

    // The "version" string of a plug-in manifest's JSON object; none when it has none.
    static std::optional<QString> manifestVersion(const QByteArray& manifest);
    // "~/.tolva/claude-code-tolva/plugins/tolva/.claude-plugin/plugin.json" under that home.
    static QString homeManifestPath(const QString& home);
    // The integers compared: the text before any "-" or "+", split at ".", each piece a decimal
    // integer (0 when it is not one); empty pieces dropped.
    static QList<qlonglong> versionComponents(const QString& version);
    // -1, 0 or 1 as a is older than, equal to or newer than b; missing components count as 0.
    static int compareVersions(const QString& a, const QString& b);
};

} // namespace Kavrello
