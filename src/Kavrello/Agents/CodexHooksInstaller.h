#pragma once

#include "Kavrello/Agents/AgentHooksInstallError.h"

#include <QString>

#include <expected>

namespace Kavrello {

// Registers Tolva's hook scripts in Codex's config.toml, keeping everything the user wrote there: Tolva owns a notify block at the top (only when the user has no notify setting of
// their own) and the hooks block from its marker to the end of the file. The file is refused,
// untouched, when it is not UTF-8 text. The file is in Codex's own folder: $CODEX_HOME when that
// is set, as Codex reads it, else ~/.codex.
class CodexHooksInstaller {
public:
    explicit CodexHooksInstaller(QString home, QString codexHome = environmentCodexHome());

    // CODEX_HOME of this process when set and not empty, as an absolute path; else empty.
    static QString environmentCodexHome();

    static constexpr QStringView hooksMarker = u"# tolva-hooks";
    static constexpr QStringView notifyMarker = u"# tolva-notify";

    // The file names Tolva's hooks block and the scripts folder. Never fails.
    bool isInstalled() const;
    // The scripts folder, then the configuration; the first failure ends it.
    std::expected<void, AgentHooksInstallError> install() const;
    std::expected<void, AgentHooksInstallError> writeConfig(const QString& scriptsDirectory) const;
    QString configPath() const;
    // The file as messages name it: "~/" for the home folder.
    QString fileLabel() const;

    // The text without Tolva's notify marker and the notify line right after it; leading line feeds
    // dropped.
    static QString stripManagedNotify(const QString& text);
    // A line of the user's sets "notify =".
    static bool hasNotifySetting(const QString& text);
    static QString hooksBlock(const QString& scriptsDirectory);
    // The inside of a TOML basic string.
    static QString tomlEscaped(const QString& text);

private:
    QString home_;
    // Codex's folder; empty for ~/.codex.
    QString codexHome_;
};

} // namespace Kavrello
