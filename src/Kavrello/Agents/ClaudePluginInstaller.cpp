#include "Kavrello/Agents/ClaudePluginInstaller.h"

#include "Kavrello/Agents/AgentHookFiles.h"
#include "Platform/ProcessRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Kavrello {

namespace {

using InstallError = ClaudePluginInstaller::InstallError;

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

InstallError failed(const QString& output)
{
    return { InstallError::Kind::commandFailed, output };
}

// `claude` in the first folder of the PATH that has it as an executable file.
std::optional<QString> onPath(const QString& path)
{
    for (const QString& folder : path.split(u':', Qt::SkipEmptyParts)) {
        const QString candidate = QDir(folder).absoluteFilePath(QStringLiteral("claude"));
        if (QDir::isAbsolutePath(folder) && isExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

} // namespace

QString ClaudePluginInstaller::InstallError::description() const
{
    switch (kind) {
    case Kind::claudeNotFound:
        return QStringLiteral("Can’t find the Claude Code CLI (claude) on your PATH.");
    case Kind::resourceMissing:
        return QStringLiteral("Can’t find the plugin that ships with the app.");
    case Kind::commandFailed:
        break;
    }
    return output.isEmpty() ? QStringLiteral("The plugin installation failed.") : output;
}

ClaudePluginInstaller::ClaudePluginInstaller(Options options)
    : options_(std::move(options))
{
}

QString ClaudePluginInstaller::marketplaceDirectory() const
{
    return QDir::cleanPath(QDir(options_.home).absoluteFilePath(QStringLiteral(".tolva/claude-code-tolva")));
}

std::optional<QString> ClaudePluginInstaller::bundledPluginVersion()
{
    QFile manifest(AgentHookFiles::pluginResource.toString() + QStringLiteral("/plugins/tolva/.claude-plugin/plugin.json"));
    if (!manifest.open(QIODevice::ReadOnly))
        return std::nullopt;
    return manifestVersion(manifest.readAll());
}

QStringList ClaudePluginInstaller::knownLocations() const
{
    const QString home = options_.home;
    const QStringList& system = options_.systemLocations;
    // The user's own installation first, then the system's, in the usual order.
    QStringList places { home + QStringLiteral("/.local/bin/claude") };
    places.append(system.mid(0, std::min<qsizetype>(2, system.size())));
    places.append({ home + QStringLiteral("/.claude/local/claude"), home + QStringLiteral("/.bun/bin/claude"), home + QStringLiteral("/.npm-global/bin/claude") });
    places.append(system.mid(2));
    return places;
}

QString ClaudePluginInstaller::userShell() const
{
    const QString shell = options_.environment.value(QStringLiteral("SHELL"));
    return !shell.isEmpty() && isExecutableFile(shell) ? shell : QStringLiteral("/bin/sh");
}

std::optional<QString> ClaudePluginInstaller::findClaude(const RunningClaude& running) const
{
    return locateClaude(running).value_or(std::nullopt);
}

std::expected<std::optional<QString>, InstallError> ClaudePluginInstaller::locateClaude(const RunningClaude& running) const
{
    const std::optional<QString>& hint = running.executable;
    if (hint && hint->toLower().contains(u"claude") && isExecutableFile(*hint))
        return hint;
    // As the pane's shell found it, then as the application would.
    if (running.environment) {
        if (const auto found = onPath(running.environment->value(QStringLiteral("PATH"))))
            return found;
    }
    if (const auto found = onPath(options_.environment.value(QStringLiteral("PATH"))))
        return found;
    for (const QString& path : knownLocations()) {
        if (isExecutableFile(path))
            return path;
    }
    const auto probe = runShell(AgentHookFiles::shellQuoted(userShell()) + QStringLiteral(" -ic 'command -v claude' 2>/dev/null"), options_.probeTimeout);
    if (!probe)
        return std::nullopt;
    if (probe->timedOut)
        return std::unexpected(failed(QStringLiteral("Your shell (%1) did not answer within %2 s when asked for claude.")
                                          .arg(userShell())
                                          .arg(options_.probeTimeout.count() / 1000)));
    for (const QString& line : probe->output.split(u'\n')) {
        const QString trimmed = line.trimmed();
        const qsizetype slash = trimmed.indexOf(u'/');
        if (slash >= 0 && isExecutableFile(trimmed.mid(slash)))
            return trimmed.mid(slash);
    }
    return std::nullopt;
}

std::expected<ClaudePluginInstaller::ShellResult, QString> ClaudePluginInstaller::runShell(const QString& commandLine,
    std::chrono::milliseconds timeout) const
{
    Platform::ProcessLaunch launch;
    launch.program = userShell();
    launch.arguments = { QStringLiteral("-lc"), commandLine };
    launch.environment = options_.environment;
    launch.standardInput = Platform::ProcessLaunch::Stdio::Null;
    launch.standardError = Platform::ProcessLaunch::Stdio::MergeWithStdout;
    Platform::ProcessRunner::Options run;
    run.timeout = timeout;
    run.maxStandardOutputBytes = 1024 * 1024;
    const Platform::ProcessRunner::Result result = Platform::ProcessRunner::shared().runSync(launch, run);
    if (result.launchError)
        return std::unexpected(result.launchError->message());
    ShellResult shell;
    shell.status = result.exitStatus.wasSignalled() ? 128 + result.exitStatus.signal : result.exitStatus.code;
    shell.output = QString::fromUtf8(result.standardOutput).trimmed();
    shell.timedOut = result.timedOut;
    return shell;
}

std::expected<ClaudePluginInstaller::ShellResult, InstallError> ClaudePluginInstaller::runClaude(const QString& claude,
    const QStringList& arguments, const std::optional<QProcessEnvironment>& environment) const
{
    std::expected<ShellResult, QString> result;
    if (environment) {
        // The pane's own environment: a login shell's start-up files would set PATH again, and a
        // `claude` that is a script needs the interpreter the pane finds.
        Platform::ProcessLaunch launch;
        launch.program = claude;
        launch.arguments = arguments;
        launch.environment = *environment;
        launch.standardInput = Platform::ProcessLaunch::Stdio::Null;
        launch.standardError = Platform::ProcessLaunch::Stdio::MergeWithStdout;
        Platform::ProcessRunner::Options run;
        run.timeout = options_.claudeTimeout;
        run.maxStandardOutputBytes = 1024 * 1024;
        const Platform::ProcessRunner::Result ran = Platform::ProcessRunner::shared().runSync(launch, run);
        if (ran.launchError)
            return std::unexpected(InstallError { InstallError::Kind::claudeNotFound, ran.launchError->message() });
        result = ShellResult { ran.exitStatus.wasSignalled() ? 128 + ran.exitStatus.signal : ran.exitStatus.code,
            QString::fromUtf8(ran.standardOutput).trimmed(), ran.timedOut };
    } else {
        QString line = AgentHookFiles::shellQuoted(claude);
        for (const QString& argument : arguments)
            line += u' ' + AgentHookFiles::shellQuoted(argument);
        result = runShell(line, options_.claudeTimeout);
    }
    if (!result)
        return std::unexpected(failed(result.error()));
    if (result->timedOut)
        return std::unexpected(failed(QStringLiteral("claude %1 did not finish within %2 s.").arg(arguments.join(u' ')).arg(options_.claudeTimeout.count() / 1000)));
    if (result->status == 127 || result->output.toLower().contains(u"command not found"))
        return std::unexpected(InstallError { InstallError::Kind::claudeNotFound, result->output });
    return *result;
}

std::expected<void, QString> ClaudePluginInstaller::install(const RunningClaude& running)
{
    const auto installed = installPlugin(running);
    if (!installed)
        return std::unexpected(installed.error().description());
    return {};
}

std::expected<void, InstallError> ClaudePluginInstaller::installPlugin(const RunningClaude& running)
{
    const std::lock_guard lock(AgentHookFiles::installLock());
    const auto located = locateClaude(running);
    if (!located)
        return std::unexpected(located.error());
    const std::optional<QString> claude = *located;
    if (!claude)
        return std::unexpected(InstallError { InstallError::Kind::claudeNotFound, {} });
    if (!QFileInfo(AgentHookFiles::pluginResource.toString()).isDir())
        return std::unexpected(InstallError { InstallError::Kind::resourceMissing, {} });
    const QString marketplace = marketplaceDirectory();
    if (auto copied = AgentHookFiles::replaceFolder(AgentHookFiles::pluginResource, marketplace); !copied)
        return std::unexpected(failed(copied.error()));

    const QString plugin = pluginID.toString();
    const QString name = marketplaceName.toString();
    const auto runPlugin = [&](const QStringList& arguments) { return runClaude(*claude, QStringList { QStringLiteral("plugin") } + arguments, running.environment); };
    // What an earlier installation registered goes first; neither step can fail the install.
    (void)runPlugin({ QStringLiteral("uninstall"), plugin });
    (void)runPlugin({ QStringLiteral("marketplace"), QStringLiteral("remove"), name });
    for (const QStringList& arguments : { QStringList { QStringLiteral("marketplace"), QStringLiteral("add"), marketplace, QStringLiteral("--scope"), QStringLiteral("user") },
             QStringList { QStringLiteral("install"), plugin, QStringLiteral("--scope"), QStringLiteral("user") } }) {
        const auto result = runPlugin(arguments);
        if (!result)
            return std::unexpected(result.error());
        if (result->status != 0 && !result->output.toLower().contains(u"already"))
            return std::unexpected(failed(result->output));
    }
    return {};
}

} // namespace Kavrello
