#pragma once

#include "Kavrello/Agents/AgentHooksInstaller.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <expected>

namespace Kavrello {

// Registers Tolva's hook scripts in Codex's config.toml, keeping everything the user (or Codex)
// wrote there: Tolva owns a notify block at the top (only when the user has no notify setting of
// their own) and the hooks block, its marker line and Tolva's hook entries right after it. Codex
// appends its own tables (the hooks' trust, its interface's state) after them; they stay, and a
// reinstall puts the new block where the old one was. The file is refused, untouched, when it is
// not UTF-8 text. The file is in Codex's own folder: $CODEX_HOME when the environment Codex runs
// with sets it, else ~/.codex.
class CodexHooksInstaller final : public AgentHooksInstaller {
public:
    // `environment` is the one Codex runs with (a pane's Codex's own, else this process's).
    explicit CodexHooksInstaller(QString home, const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

    // Matched at the start of a line: whatever follows them on it (an older install's comment in
    // another language) is the user's to read.
    static constexpr QStringView hooksMarker = u"# tolva-hooks";
    static constexpr QStringView notifyMarker = u"# tolva-notify";

    // The events whose entry, as this version writes it, Tolva's block in the file lacks (an older
    // application's block); none without a block. Never fails.
    QStringList missingEvents() const;
    std::expected<void, AgentHooksInstallError> writeConfig(const QString& scriptsDirectory) const override;

    // The text without Tolva's notify marker and the notify line right after it; leading line feeds
    // dropped.
    static QString stripManagedNotify(const QString& text);
    // A line of the user's sets "notify =".
    static bool hasNotifySetting(const QString& text);
    // An empty line, the marker line and one entry per event, each line ending with a line feed.
    static QString hooksBlock(const QString& scriptsDirectory);
    // The inside of a TOML basic string.
    static QString tomlEscaped(const QString& text);

private:
    // Tolva's hooks block and the scripts folder.
    bool namesScripts(const QByteArray& bytes, const QString& scriptsDirectory) const override;
};

} // namespace Kavrello
