#pragma once

#include "Terminal/TerminalShellLaunch.h"
#include "TerminalDomain/TerminalPaneID.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <expected>
#include <optional>
#include <sys/types.h>

namespace Settings {
class SettingsStore;
}

namespace Terminal {

// Why the integration folder (or a file in it) cannot be used; the shell then starts without it.
enum class IntegrationFolderError {
    cannotCreate,
    // Owned by another user.
    foreignOwner,
    // A symbolic link or not a folder.
    notAFolder,
    // Group or others may enter it.
    notPrivate,
    cannotWrite,
};

// The child shell's launch, and the per-user folder of generated start-up files and per-pane
// working-directory and command-event files through which shells report to the application.
//
// The folder is $XDG_RUNTIME_DIR/tolva (else a per-user folder in the temporary directory),
// created 0700 and checked with lstat before each use: owned by this user, a real folder, no
// access for anyone else. Files in it are 0600: they hold command lines.
namespace TerminalShellIntegration {

// The folder; none when it cannot be made private.
std::expected<QString, IntegrationFolderError> baseDirectory();
std::expected<QString, IntegrationFolderError> goalDirectory();
// The pane's ".log" / ".pwd" file path (the folders are made, the files are not).
std::expected<QString, IntegrationFolderError> eventFilePath(const TerminalDomain::TerminalPaneID& pane);
std::expected<QString, IntegrationFolderError> cwdFilePath(const TerminalDomain::TerminalPaneID& pane);
// The agent session's ".goal" file path.
std::expected<QString, IntegrationFolderError> goalFilePath(const QString& sessionID);
std::expected<QString, IntegrationFolderError> paneFilePath(const TerminalDomain::TerminalPaneID& pane, const QString& folder,
    const QString& fileExtension);

// Every character that is not a letter, mark, digit, "-", "_" or "." becomes "_".
QString safeFileName(const QString& id);

// Makes `path` a private folder of the given user (creating it 0700 when missing) and checks it
// with lstat; the check runs on every use.
std::expected<void, IntegrationFolderError> ensurePrivateFolder(const QString& path, uid_t owner);

// Writes ".zshenv", ".zprofile" and ".zshrc"; returns the folder to use as ZDOTDIR.
std::expected<QString, IntegrationFolderError> writeZshWrapper();
// Writes "bashrc", the same for every home folder (ZIRKO_TERMINAL_HOME names the shell's); returns
// its path.
std::expected<QString, IntegrationFolderError> writeBashRC();
// The script texts.
QString zshenvScript();
QString zprofileScript();
QString zshrcScript();
QString bashrcScript();

// KEY=VALUE strings to a map (split at the first "=", entries without one dropped, the later of
// two equal keys kept) and back (sorted by key).
QMap<QString, QString> environmentDictionary(const QStringList& environment);
QStringList environmentArray(const QMap<QString, QString>& environment);

// The launch of `shell` for a pane: program name, arguments and the environment with the
// integration's variables; each file-system failure drops only what needs it.
TerminalShellLaunch launchConfiguration(const QString& shell, const QStringList& environment, const QString& home,
    const std::optional<TerminalDomain::TerminalPaneID>& paneID, const Settings::SettingsStore& settings);

// The zsh-autosuggestions plug-in of the system (Debian's zsh-autosuggestions package, or where
// other distributions put it): the first readable copy; none when it is not installed.
std::optional<QString> autosuggestionsPlugin();
// The package that provides it.
inline constexpr const char* autosuggestionsPackage = "zsh-autosuggestions";

// The folder a directory report (OSC 7) names: a file URL standardised (its host ignored), or an
// absolute path; none otherwise.
std::optional<QUrl> directoryURL(const std::optional<QString>& report);

// The launch argument flag of interface-test runs.
bool terminalUITestLaunch();

} // namespace TerminalShellIntegration
} // namespace Terminal
