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

} // namespace

QString ClaudePluginInstaller::InstallError::description() const
{
    switch (kind) {
    case Kind::claudeNotFound:
        return QStringLiteral("No encuentro el CLI de Claude Code (claude) en tu PATH.");
    case Kind::resourceMissing:
        return QStringLiteral("No encuentro el plugin embebido en la app.");
    case Kind::commandFailed:
        break;
    }
    return output.isEmpty() ? QStringLiteral("Falló la instalación del plugin.") : output;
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

std::optional<QString> ClaudePluginInstaller::findClaude(const std::optional<QString>& hint) const
{
    return locateClaude(hint).value_or(std::nullopt);
}

std::expected<std::optional<QString>, InstallError> ClaudePluginInstaller::locateClaude(const std::optional<QString>& hint) const
{
    if (hint && hint->toLower().contains(u"claude") && isExecutableFile(*hint))
        return hint;
    for (const QString& path : knownLocations()) {
        if (isExecutableFile(path))
            return path;
    }
    const auto probe = runShell(AgentHookFiles::shellQuoted(userShell()) + QStringLiteral(" -ic 'command -v claude' 2>/dev/null"), options_.probeTimeout);
    if (!probe)
        return std::nullopt;
    if (probe->timedOut)
        return std::unexpected(failed(QStringLiteral("Tu shell (%1) no respondió en %2 s al buscar claude.").arg(userShell()).arg(options_.probeTimeout.count() / 1000)));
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
    const QString& arguments) const
{
    const QString line = AgentHookFiles::shellQuoted(claude) + u' ' + arguments;
    auto result = runShell(line, options_.claudeTimeout);
    if (!result)
        return std::unexpected(failed(result.error()));
    if (result->timedOut)
        return std::unexpected(failed(QStringLiteral("claude %1 no terminó en %2 s.").arg(arguments).arg(options_.claudeTimeout.count() / 1000)));
    if (result->status == 127 || result->output.toLower().contains(u"command not found"))
        return std::unexpected(InstallError { InstallError::Kind::claudeNotFound, result->output });
    return *result;
}

std::expected<void, QString> ClaudePluginInstaller::install(const std::optional<QString>& claudePathHint)
{
    const auto installed = installPlugin(claudePathHint);
    if (!installed)
        return std::unexpected(installed.error().description());
    return {};
}

std::expected<void, InstallError> ClaudePluginInstaller::installPlugin(const std::optional<QString>& claudePathHint)
{
    const std::lock_guard lock(AgentHookFiles::installLock());
    const auto located = locateClaude(claudePathHint);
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

    // What an earlier installation registered goes first; neither step can fail the install.
    (void)runClaude(*claude, QStringLiteral("plugin uninstall ") + pluginID.toString());
    (void)runClaude(*claude, QStringLiteral("plugin marketplace remove ") + marketplaceName.toString());
    for (const QString& arguments : { QStringLiteral("plugin marketplace add ") + AgentHookFiles::shellQuoted(marketplace) + QStringLiteral(" --scope user"),
             QStringLiteral("plugin install ") + pluginID.toString() + QStringLiteral(" --scope user") }) {
        const auto result = runClaude(*claude, arguments);
        if (!result)
            return std::unexpected(result.error());
        if (result->status != 0 && !result->output.toLower().contains(u"already"))
            return std::unexpected(failed(result->output));
    }
    return {};
}

} // namespace Kavrello
