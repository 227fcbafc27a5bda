#pragma once

#include <QList>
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
    // Installs (or updates) the plug-in with that Claude Code program, or finds the program
    // itself without one. Runs off the main thread; the error is the message for the user.
    virtual std::expected<void, QString> install(const std::optional<QString>& claudePath)
    {
        (void)claudePath;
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
