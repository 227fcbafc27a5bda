/*
 * Works out how a pane's shell is started: program, name, arguments and environment.
 * `launchConfiguration` brings this together, taking per-pane files from `paneFilePath` and
 * generated start-up files from `writeZshWrapper` or `writeBashRC`. Their paths all come through
 * `baseDirectory`, which creates and checks a private folder on each call and hands failures up as
 * `IntegrationFolderError`. `launchConfiguration` does not pass such a failure on: it leaves out
 * the piece concerned and the shell still starts. `directoryURL` serves the opposite direction,
 * turning a reported folder into a file URL.
 */
#include "Terminal/TerminalShellIntegration.h"

#include "Platform/AtomicFile.h"

#include "Settings/SettingsKeys.h"
#include "Settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Terminal::TerminalShellIntegration {

namespace {

constexpr QFileDevice::Permissions privateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Where distributions install the history-suggestion plug-in: Debian, Ubuntu and Fedora first.
constexpr const char* systemAutosuggestions[] = { "/usr/share/zsh-autosuggestions/zsh-autosuggestions.zsh",
    "/usr/share/zsh/plugins/zsh-autosuggestions/zsh-autosuggestions.zsh" };

std::expected<void, IntegrationFolderError> checkFolder(const QByteArray& path, uid_t owner)
{
    struct stat info {};
    // `lstat` looks at the path itself, so a symbolic link, even one to a suitable folder, ends as
    // `notAFolder`.
    if (lstat(path.constData(), &info) != 0)
        return std::unexpected(IntegrationFolderError::cannotCreate);
    if (!S_ISDIR(info.st_mode))
        return std::unexpected(IntegrationFolderError::notAFolder);
    if (info.st_uid != owner)
        return std::unexpected(IntegrationFolderError::foreignOwner);
    // Any permission for group or others is refused: 0700 & 077 is 0, while 0750 & 077 leaves 050.
    if ((info.st_mode & 077) != 0)
        return std::unexpected(IntegrationFolderError::notPrivate);
    return {};
}

// A relative `XDG_RUNTIME_DIR` is ignored, since it would depend on the current folder. The
// fallback carries the user id because the temporary folder may be shared: user 1000 gets
// "tolva-1000" there, and each user has a folder of their own.
QString runtimeRoot()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        return QDir::cleanPath(runtime) + QStringLiteral("/tolva");
    return QDir::tempPath() + QStringLiteral("/tolva-%1").arg(geteuid());
}

std::expected<QString, IntegrationFolderError> subfolder(const QString& name)
{
    // The base must come first: `mkdir` creates a single level, and the check of the subfolder
    // says nothing about its parent.
    auto base = baseDirectory();
    if (!base)
        return base;
    const QString path = *base + u'/' + name;
    if (auto checked = ensurePrivateFolder(path, geteuid()); !checked)
        return std::unexpected(checked.error());
    return path;
}

// Replaces the file only when its text differs, so concurrent starts rewrite nothing.
std::expected<void, IntegrationFolderError> writePrivateFile(const QString& path, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes
        && (QFileInfo(path).permissions() & ~privateFile & 0x0FFF) == 0 && !QFileInfo(path).isSymLink())
        return {};
    Platform::AtomicFile::Options options;
    options.mode = 0600;
    if (!Platform::AtomicFile::write(path, bytes, options))
        return std::unexpected(IntegrationFolderError::cannotWrite);
    return {};
}

// Creates the file empty and private when missing; an existing file is left as it is.
void createPrivateFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // Without `O_TRUNC` an existing file keeps its contents, and `O_NOFOLLOW` makes the open fail
    // on a symbolic link. A failure is not reported, so the caller sets its variable either way.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_APPEND, 0600);
    if (fd >= 0)
        ::close(fd);
}

} // namespace

std::expected<void, IntegrationFolderError> ensurePrivateFolder(const QString& path, uid_t owner)
{
    const QByteArray native = QFile::encodeName(path);
    // `EEXIST` is the normal case after the first start. Whatever already has the name, folder or
    // not, must then pass `checkFolder`. A folder made here has mode 0700 at most, as the umask
    // can only take bits away.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return std::unexpected(IntegrationFolderError::cannotCreate);
    return checkFolder(native, owner);
}

// The result is not cached, so a folder deleted while the application runs is made again by the
// next call.
std::expected<QString, IntegrationFolderError> baseDirectory()
{
    const QString path = runtimeRoot();
    if (auto checked = ensurePrivateFolder(path, geteuid()); !checked)
        return std::unexpected(checked.error());
    return path;
}

std::expected<QString, IntegrationFolderError> goalDirectory()
{
    return subfolder(QStringLiteral("goals"));
}

QString safeFileName(const QString& id)
{
    QString name;
    name.reserve(id.size());
    // Walking whole code points keeps a letter outside the 16-bit range in one piece; as two
    // surrogates it would become two underscores. "/" is replaced, so the result stays a single
    // path component: "a/b c" gives "a_b_c". Dots are kept, so an id of ".." is harmless as a name
    // only because the callers append an extension.
    for (const char32_t scalar : id.toUcs4()) {
        const bool kept = QChar::isLetterOrNumber(scalar) || QChar::isMark(scalar) || scalar == U'-' || scalar == U'_'
            || scalar == U'.';
        if (kept)
            name.append(QString::fromUcs4(&scalar, 1));
        else
            name.append(u'_');
    }
    return name;
}

std::expected<QString, IntegrationFolderError> paneFilePath(const TerminalDomain::TerminalPaneID& pane, const QString& folder,
    const QString& fileExtension)
{
    // Creating the folder is part of asking for the path, but the file itself is not touched. Pane
    // "a/b" with "events" and ".log" gives "events/a_b.log" under the base folder.
    auto directory = subfolder(folder);
    if (!directory)
        return directory;
    return *directory + u'/' + safeFileName(pane.rawValue) + fileExtension;
}

std::expected<QString, IntegrationFolderError> eventFilePath(const TerminalDomain::TerminalPaneID& pane)
{
    return paneFilePath(pane, QStringLiteral("events"), QStringLiteral(".log"));
}

std::expected<QString, IntegrationFolderError> cwdFilePath(const TerminalDomain::TerminalPaneID& pane)
{
    return paneFilePath(pane, QStringLiteral("cwd"), QStringLiteral(".pwd"));
}

std::expected<QString, IntegrationFolderError> goalFilePath(const QString& sessionID)
{
    auto directory = goalDirectory();
    if (!directory)
        return directory;
    return *directory + u'/' + safeFileName(sessionID) + QStringLiteral(".goal");
}

std::expected<QString, IntegrationFolderError> writeZshWrapper()
{
    auto base = baseDirectory();
    if (!base)
        return base;
    // The folder is returned only once all three files are in place. On an error the caller leaves
    // `ZDOTDIR` alone, so zsh is not pointed at a half-written set.
    for (const auto& [name, text] : { std::pair { QStringLiteral(".zshenv"), zshenvScript() },
             std::pair { QStringLiteral(".zprofile"), zprofileScript() }, std::pair { QStringLiteral(".zshrc"), zshrcScript() } }) {
        if (auto written = writePrivateFile(*base + u'/' + name, text); !written)
            return std::unexpected(written.error());
    }
    return base;
}

std::expected<QString, IntegrationFolderError> writeBashRC()
{
    auto base = baseDirectory();
    if (!base)
        return base;
    const QString path = *base + QStringLiteral("/bashrc");
    if (auto written = writePrivateFile(path, bashrcScript()); !written)
        return std::unexpected(written.error());
    return path;
}

QMap<QString, QString> environmentDictionary(const QStringList& environment)
{
    QMap<QString, QString> values;
    for (const QString& entry : environment) {
        // Splitting at the first "=" keeps later ones in the value: "A=b=c" gives "A" the value
        // "b=c". Entries without "=" are dropped, and a repeated name keeps its last value.
        const qsizetype equals = entry.indexOf(u'=');
        if (equals < 0)
            continue;
        values.insert(entry.left(equals), entry.mid(equals + 1));
    }
    return values;
}

QStringList environmentArray(const QMap<QString, QString>& environment)
{
    QStringList entries;
    entries.reserve(environment.size());
    // The map yields each name once, sorted by name, so the order of the original list is not
    // kept.
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        entries.append(it.key() + u'=' + it.value());
    return entries;
}

bool terminalUITestLaunch()
{
    // Evaluated once and then kept, so the first call must come after the `QCoreApplication`
    // exists; before that the argument list is empty and the answer would stay false.
    static const bool flag = [] {
        const QStringList arguments = QCoreApplication::arguments();
        return std::any_of(arguments.begin(), arguments.end(), [](const QString& argument) { return argument.startsWith(QStringLiteral("--uitest-")); });
    }();
    return flag;
}

std::optional<QString> autosuggestionsPlugin()
{
    // The first usable entry wins, so the order of the array is the order of preference. An empty
    // file counts as not installed.
    for (const char* path : systemAutosuggestions) {
        const QFileInfo plugin { QLatin1StringView(path) };
        if (plugin.isFile() && plugin.isReadable() && plugin.size() > 0)
            return plugin.filePath();
    }
    return std::nullopt;
}

// Turns the environment into a map, sets or replaces single variables there, adds what the shell's
// file name calls for, and flattens the map again at the end. Changes to `env` have to come before
// that last step to reach the shell.
TerminalShellLaunch launchConfiguration(const QString& shell, const QStringList& environment, const QString& home,
    const std::optional<TerminalDomain::TerminalPaneID>& paneID, const Settings::SettingsStore& settings)
{
    TerminalShellLaunch launch;
    launch.executable = shell;
    const QString name = QFileInfo(shell).fileName();
    // Like other Linux terminals, an interactive shell that is not a login shell: it keeps the
    // PATH and the rest of the environment the application was started with, which a login
    // shell's /etc/profile would reset. The login form is a setting away.
    const bool login = settings.read(Settings::SettingsKeys::terminalLoginShell);
    // A leading "-" in the program name is how a shell is told to act as a login shell, as in
    // "-zsh".
    launch.execName = login ? u'-' + name : name;
    QMap<QString, QString> env = environmentDictionary(environment);

    if (paneID) {
        // The file is created before the shell is given its path. When the folder fails its check,
        // the variable is simply not set here.
        if (const auto cwdFile = cwdFilePath(*paneID)) {
            createPrivateFile(*cwdFile);
            env.insert(QStringLiteral("ZIRKO_TERMINAL_CWD_FILE"), *cwdFile);
        }
        if (const auto eventFile = eventFilePath(*paneID)) {
            createPrivateFile(*eventFile);
            env.insert(QStringLiteral("ZIRKO_TERMINAL_EVENT_FILE"), *eventFile);
        }
    }
    if (const auto goals = goalDirectory())
        env.insert(QStringLiteral("TOLVA_AGENT_GOAL_DIR"), *goals);

    const auto alerts = settings.value(QStringLiteral("tolva.terminal.commandFinishedAlerts"));
    // Only a stored false switches the alerts off; an absent value or one of another type counts
    // as on. Off is passed to the shell as a threshold of "0".
    const bool alertsOff = alerts && alerts->isBool() && !alerts->toBool();
    env.insert(QStringLiteral("ZIRKO_TERMINAL_NOTIFY_SECONDS"),
        alertsOff ? QStringLiteral("0") : QString::number(settings.intValue(QStringLiteral("tolva.terminal.notifyThresholdSeconds"), 10)));
    if (terminalUITestLaunch())
        env.insert(QStringLiteral("ZIRKO_TERMINAL_EMIT_ALL_COMMANDS"), QStringLiteral("1"));
    const auto suggestions = settings.value(QStringLiteral("tolva.terminal.autosuggestions"));
    // The same rule as for the alerts: anything but a stored false leaves suggestions on.
    const bool suggestionsOff = suggestions && suggestions->isBool() && !suggestions->toBool();
    env.insert(QStringLiteral("ZIRKO_TERMINAL_AUTOSUGGEST"), suggestionsOff ? QStringLiteral("0") : QStringLiteral("1"));
    if (const auto plugin = autosuggestionsPlugin())
        env.insert(QStringLiteral("ZIRKO_TERMINAL_AUTOSUGGEST_BUNDLED"), *plugin);

    // Matching the file name treats "/bin/zsh" and "/usr/bin/zsh" alike. A shell that is neither
    // zsh nor bash gets the variables above but no start-up files.
    if (name == QStringLiteral("zsh")) {
        if (const auto zdotdir = writeZshWrapper()) {
            // The user's own `ZDOTDIR` must be read before the next line replaces it, or the
            // wrapper folder would be recorded as the original. The home folder stands in when it
            // is unset, as zsh itself does.
            env.insert(QStringLiteral("ZIRKO_ORIGINAL_ZDOTDIR"), env.value(QStringLiteral("ZDOTDIR"), home));
            env.insert(QStringLiteral("ZDOTDIR"), *zdotdir);
        }
    } else if (name == QStringLiteral("bash")) {
        // If the file cannot be written, bash starts without arguments and keeps the name chosen
        // above, "-bash" for a login shell.
        if (const auto rcfile = writeBashRC()) {
            env.insert(QStringLiteral("ZIRKO_TERMINAL_HOME"), home);
            // Bash reads the `--rcfile` file only when interactive, which `-i` makes certain.
            launch.args = { QStringLiteral("--rcfile"), *rcfile, QStringLiteral("-i") };
            // Never "-bash": a login bash ignores --rcfile, so the file runs the login files itself.
            launch.execName = QStringLiteral("bash");
            if (login)
                env.insert(QStringLiteral("ZIRKO_TERMINAL_LOGIN_SHELL"), QStringLiteral("1"));
        }
    }
    launch.environment = environmentArray(env);
    return launch;
}

// Accepts a file URL or a plain absolute path and gives nothing for anything else, such as a
// relative path or another scheme.
std::optional<QUrl> directoryURL(const std::optional<QString>& report)
{
    if (!report || report->isEmpty())
        return std::nullopt;
    const QUrl url(*report);
    if (url.isValid() && url.scheme().compare(QStringLiteral("file"), Qt::CaseInsensitive) == 0) {
        const QString path = url.path();
        if (path.isEmpty())
            return std::nullopt;
        return QUrl::fromLocalFile(QDir::cleanPath(path));
    }
    // A plain path is taken literally, so "/tmp/a%20b" keeps its percent sign, unlike in the URL
    // form.
    if (report->startsWith(u'/'))
        return QUrl::fromLocalFile(QDir::cleanPath(*report));
    return std::nullopt;
}

} // namespace Terminal::TerminalShellIntegration
