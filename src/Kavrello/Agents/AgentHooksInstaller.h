#pragma once

#include "Kavrello/Agents/AgentHooksInstallError.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

#include <expected>

namespace Kavrello {

// What every hook installer does alike: it knows the agent's configuration file and names it in
// its messages, installs the hook scripts folder and then the configuration under the one
// installation lock, and says the file is installed when it names that folder. Each installer
// keeps only its file's format: where the file is, how it is written, and how it names the
// folder.
class AgentHooksInstaller {
public:
    virtual ~AgentHooksInstaller() = default;

    // The file names the scripts folder. Never fails.
    bool isInstalled() const;
    // The scripts folder, then the configuration; the first failure ends it.
    std::expected<void, AgentHooksInstallError> install() const;
    virtual std::expected<void, AgentHooksInstallError> writeConfig(const QString& scriptsDirectory) const = 0;
    QString configPath() const { return configPath_; }
    // The file as messages name it: "~/" for the home folder, the full path outside it.
    QString fileLabel() const;

protected:
    AgentHooksInstaller(QString home, QString configPath);
    AgentHooksInstaller(const AgentHooksInstaller&) = default;
    AgentHooksInstaller& operator=(const AgentHooksInstaller&) = default;

    // The folder the environment's `variable` names, as the agent reads it (a relative one from
    // where the agent started); empty when the variable is not set.
    static QString environmentFolder(const QProcessEnvironment& environment, const QString& variable, const QString& home);
    // The file's bytes name the scripts folder as the format writes it.
    virtual bool namesScripts(const QByteArray& bytes, const QString& scriptsDirectory) const = 0;
    // A failed write, its message the system's or why the file was refused.
    std::unexpected<AgentHooksInstallError> writeFailed(const QString& message) const;

    const QString& home() const { return home_; }

private:
    QString home_;
    QString configPath_;
};

} // namespace Kavrello
