#include "Kavrello/Agents/ClaudePluginSync.h"

#include "Kavrello/Agents/AgentHookFiles.h"
#include "Kavrello/Agents/ClaudePluginInstallerInterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThreadPool>

namespace Kavrello {

namespace {

const QString pluginFolder = QStringLiteral("/plugins/tolva");

constexpr QFileDevice::Permissions executablePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
    | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

std::optional<QString> readTrimmed(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll()).trimmed();
}

} // namespace

ClaudePluginSync::ClaudePluginSync(QString home, std::optional<QString> applicationVersion)
    : marketplace_(QDir(home).filePath(QStringLiteral(".tolva/claude-code-tolva")))
    , version_(std::move(applicationVersion))
{
}

void ClaudePluginSync::startInBackground(const QString& home, const QString& applicationVersion)
{
    QThreadPool::globalInstance()->start([home, applicationVersion] {
        ClaudePluginSync(home, applicationVersion.isEmpty() ? std::nullopt : std::optional(applicationVersion)).syncIfNeeded();
    });
}

QString ClaudePluginSync::markerPath() const
{
    return marketplace_ + pluginFolder + QStringLiteral("/.hooks-synced-app-version");
}

void ClaudePluginSync::syncIfNeeded() const
{
    if (needsSync())
        sync();
}

bool ClaudePluginSync::needsSync() const
{
    QFile manifest(marketplace_ + pluginFolder + QStringLiteral("/.claude-plugin/plugin.json"));
    if (!manifest.open(QIODevice::ReadOnly) || !ClaudePluginInstallerInterface::manifestVersion(manifest.readAll()))
        return false;
    return readTrimmed(markerPath()) != version_;
}

bool ClaudePluginSync::sync() const
{
    const QString source = AgentHookFiles::pluginResource.toString() + pluginFolder;
    if (!QFileInfo(source).isDir())
        return false;
    const QString target = marketplace_ + pluginFolder;
    bool whole = copyDirectoryContents(source + QStringLiteral("/scripts"), target + QStringLiteral("/scripts"), true);
    whole = replaceFile(source + QStringLiteral("/hooks/hooks.json"), target + QStringLiteral("/hooks/hooks.json")) && whole;
    whole = replaceFile(source + QStringLiteral("/.claude-plugin/plugin.json"), target + QStringLiteral("/.claude-plugin/plugin.json")) && whole;
    if (!whole || !version_)
        return whole;
    return AgentHookFiles::writeFile(markerPath(), version_->toUtf8()).has_value();
}

bool ClaudePluginSync::copyDirectoryContents(const QString& from, const QString& to, bool executable)
{
    const QDir source(from);
    if (!source.exists())
        return true;
    QDir().mkpath(to);
    bool whole = true;
    for (const QFileInfo& entry : source.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        whole = replaceFile(entry.filePath(), to + u'/' + entry.fileName(), executable) && whole;
    return whole;
}

bool ClaudePluginSync::replaceFile(const QString& from, const QString& to, bool executable)
{
    QFile source(from);
    if (!source.exists())
        return true;
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QDir().mkpath(QFileInfo(to).absolutePath());
    // Each file is replaced whole or not at all.
    QSaveFile copy(to);
    if (!copy.open(QIODevice::WriteOnly))
        return false;
    if (executable)
        copy.setPermissions(executablePermissions);
    const QByteArray bytes = source.readAll();
    return copy.write(bytes) == bytes.size() && copy.commit();
}

} // namespace Kavrello
