#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <expected>
#include <mutex>

namespace Kavrello {

// The files every agent integration installs from the application's resources, and the way they
// reach the user's disk: whole folders are built beside their place and swapped in, so a copy that
// fails leaves the installed one whole; a user's configuration is rewritten in place (a symbolic
// link stays one, the file keeps its mode). Every function is safe off the main thread.
class AgentHookFiles {
public:
    AgentHookFiles() = delete;

    // The hook scripts, a folder of the application's resources.
    static constexpr QStringView scriptsResource = u":/agent-hooks-tolva";
    // The Claude Code plug-in marketplace, a folder of the application's resources.
    static constexpr QStringView pluginResource = u":/claude-code-tolva";

    // "<home>/.tolva/agent-hooks-tolva": the scripts every hook command names.
    static QString scriptsDirectory(const QString& home);

    // Held for the whole of every installation: two installers never replace the same folder at
    // once.
    static std::mutex& installLock();

    // Copies the resource folder, hidden entries included, to `destination`, every "*.sh" made
    // executable. The message of the failure otherwise; the previous folder is then untouched.
    static std::expected<void, QString> replaceFolder(QStringView resource, const QString& destination);
    // Installs the hook scripts folder and answers it; the installers check the resource first.
    static std::expected<QString, QString> installScripts(const QString& home);
    static bool hasScriptsResource();
    // Brings an installed scripts folder up to the application's when a file differs (an older
    // application installed it), under the installation lock; nothing when none is installed, and
    // never an agent's configuration. True when the folder now holds the application's scripts.
    static bool refreshInstalledScripts(const QString& home);
    // Every file under `from` is under `to` with the same bytes, executable there when it is a
    // "*.sh" or `allExecutable`.
    static bool holdsFiles(const QString& from, const QString& to, bool allExecutable = false);

    // The file's bytes; an error message when it exists and cannot be read. A missing file is
    // empty.
    static std::expected<QByteArray, QString> readIfPresent(const QString& path, bool& exists);
    // Writes the bytes over the file atomically, through a link to the real file, keeping its mode.
    static std::expected<void, QString> writeFile(const QString& path, const QByteArray& bytes);
    // The file's current content next to it as "<file>.tolva-bak" (replacing an older copy);
    // the message of the failure otherwise.
    static std::expected<void, QString> backUp(const QString& path);

    // One single-quoted shell word.
    static QString shellQuoted(const QString& text);
    // The command an agent's configuration runs for a hook: the script of the scripts folder, told
    // which agent runs it; the script's path is one shell word, whatever the home folder's name.
    static QString hookCommand(const QString& agentKind, const QString& scriptsDirectory, const QString& script);
    // How every hook command of the agent starts.
    static QString hookCommandPrefix(const QString& agentKind);
    // The scripts folder as a configuration names it: bare, or opening a hook command's quoted
    // script path.
    static QStringList scriptsDirectoryMarks(const QString& scriptsDirectory);
    // The path as messages name it: "~/…" inside the home folder, else whole.
    static QString homeRelative(const QString& path, const QString& home);
};

} // namespace Kavrello
