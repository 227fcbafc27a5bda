#include "Kavrello/Agents/ClaudePluginSync.h"

#include "Kavrello/Agents/AgentHookFiles.h"
#include "Kavrello/Agents/ClaudePluginInstallerInterface.h"

#include "Platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

namespace Kavrello {

namespace {

const QString pluginFolder = QStringLiteral("/plugins/tolva");
const QString scriptsFolder = QStringLiteral("/scripts");
const QString hookTable = QStringLiteral("/hooks/hooks.json");
const QString manifest = QStringLiteral("/.claude-plugin/plugin.json");

QString shippedPlugin()
{
    return AgentHookFiles::pluginResource.toString() + pluginFolder;
}

// The file already holds these bytes, and may be run when it has to be.
bool holds(const QString& path, const QByteArray& bytes, bool executable)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.readAll() != bytes)
        return false;
    return !executable || file.permissions().testFlag(QFileDevice::ExeOwner);
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

ClaudePluginSync::ClaudePluginSync(QString home)
    : home_(std::move(home))
    , marketplace_(QDir(home_).filePath(QStringLiteral(".tolva/claude-code-tolva")))
{
}

void ClaudePluginSync::startInBackground(const QString& home)
{
    QThreadPool::globalInstance()->start([home] { ClaudePluginSync(home).syncIfNeeded(); });
}

QStringList ClaudePluginSync::pluginCopies() const
{
    QStringList copies { marketplace_ + pluginFolder };
    // Claude Code installs a plug-in by copying it to cache/<marketplace>/<plugin>/<version> in its
    // plug-ins folder, and runs its hooks from there. A link is not followed: what it points to is
    // not the plug-in's.
    const QDir cache(QDir(home_).filePath(QStringLiteral(".claude/plugins/cache/claude-code-tolva/tolva")));
    for (const QFileInfo& version : cache.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
        if (!version.isSymLink() && QFileInfo(version.filePath() + manifest).isFile())
            copies.append(version.filePath());
    }
    return copies;
}

void ClaudePluginSync::syncIfNeeded() const
{
    if (needsSync())
        sync();
}

bool ClaudePluginSync::needsSync() const
{
    QFile installed(marketplace_ + pluginFolder + manifest);
    if (!installed.open(QIODevice::ReadOnly) || !ClaudePluginInstallerInterface::manifestVersion(installed.readAll()))
        return false;
    for (const QString& copy : pluginCopies()) {
        if (differs(copy))
            return true;
    }
    return false;
}

bool ClaudePluginSync::differs(const QString& copy)
{
    const QString source = shippedPlugin();
    if (!AgentHookFiles::holdsFiles(source + scriptsFolder, copy + scriptsFolder, true))
        return true;
    for (const QString& file : { hookTable, manifest }) {
        if (QFileInfo::exists(source + file) && !holds(copy + file, contents(source + file), false))
            return true;
    }
    return false;
}

bool ClaudePluginSync::sync() const
{
    const QString source = shippedPlugin();
    if (!QFileInfo(source).isDir())
        return false;
    bool whole = true;
    for (const QString& copy : pluginCopies()) {
        whole = copyDirectoryContents(source + scriptsFolder, copy + scriptsFolder, true) && whole;
        whole = replaceFile(source + hookTable, copy + hookTable) && whole;
        whole = replaceFile(source + manifest, copy + manifest) && whole;
    }
    return whole;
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
    const QByteArray bytes = source.readAll();
    if (holds(to, bytes, executable))
        return true;
    QDir().mkpath(QFileInfo(to).absolutePath());
    // Each file is replaced whole or not at all.
    Platform::AtomicFile::Options options;
    if (executable)
        options.mode = 0755;
    return Platform::AtomicFile::write(to, bytes, options).has_value();
}

} // namespace Kavrello
