/*
 * Carries out the shared steps of a hook installation and of the check for one, leaving the format
 * to two virtual methods: writeConfig() receives the folder just installed, namesScripts() judges
 * the file's bytes. install() holds the lock until the configuration is written. The configuration
 * comes last, so a folder that could not be installed is never written into it.
 */
#include "Kavrello/Agents/AgentHooksInstaller.h"

#include "Kavrello/Agents/AgentHookFiles.h"

#include <QDir>

#include <utility>

namespace Kavrello {

AgentHooksInstaller::AgentHooksInstaller(QString home, QString configPath)
    : home_(std::move(home))
    , configPath_(std::move(configPath))
{
}

QString AgentHooksInstaller::environmentFolder(const QProcessEnvironment& environment, const QString& variable, const QString& home)
{
    const QString value = environment.value(variable);
    // An empty value counts as unset.
    if (value.isEmpty())
        return {};
    // With PWD "/work", "conf" gives "/work/conf" and an absolute value stays itself; without PWD
    // the base is the home folder.
    return QDir::cleanPath(QDir(environment.value(QStringLiteral("PWD"), home)).absoluteFilePath(value));
}

QString AgentHooksInstaller::fileLabel() const
{
    return AgentHookFiles::homeRelative(configPath_, home_);
}

bool AgentHooksInstaller::isInstalled() const
{
    bool exists = false;
    const auto bytes = AgentHookFiles::readIfPresent(configPath_, exists);
    // An unreadable file answers false, as a missing one does.
    return bytes && exists && namesScripts(*bytes, AgentHookFiles::scriptsDirectory(home_));
}

std::expected<void, AgentHooksInstallError> AgentHooksInstaller::install() const
{
    const std::lock_guard lock(AgentHookFiles::installLock());
    if (!AgentHookFiles::hasScriptsResource())
        return std::unexpected(AgentHooksInstallError { AgentHooksInstallError::Kind::resourceMissing, {}, fileLabel() });
    const auto folder = AgentHookFiles::installScripts(home_);
    if (!folder)
        return writeFailed(folder.error());
    return writeConfig(*folder);
}

std::unexpected<AgentHooksInstallError> AgentHooksInstaller::writeFailed(const QString& message) const
{
    return std::unexpected(AgentHooksInstallError { AgentHooksInstallError::Kind::writeFailed, message, fileLabel() });
}

} // namespace Kavrello
