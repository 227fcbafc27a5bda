/*
 * Installs a resource folder of hook scripts under a home directory, with the file and
 * shell-quoting helpers around it. replaceFolder() fills a staging folder beside the destination
 * and then renames it into place, so a failed copy leaves the installed folder untouched.
 * installScripts() replaces unconditionally, while refreshInstalledScripts() first compares
 * contents through holdsFiles(). The refresh takes installLock() itself, and the mutex is not
 * recursive, so its caller must not already hold it; installScripts() takes no lock.
 */
#include "Kavrello/Agents/AgentHookFiles.h"

#include "Platform/AtomicFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace Kavrello {

namespace {

// The same bits as mode 0755.
constexpr QFileDevice::Permissions executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
    | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

std::expected<void, QString> copyTree(const QString& from, const QString& to)
{
    QDirIterator entries(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry = entries.nextFileInfo();
        // The part after the source root is kept: from ":/hooks", the entry ":/hooks/lib/run.sh"
        // lands at to + "/lib/run.sh".
        const QString target = to + entry.filePath().mid(from.size());
        if (entry.isDir()) {
            if (!QDir().mkpath(target))
                return std::unexpected(QStringLiteral("Could not create %1.").arg(target));
            continue;
        }
        QFile source(entry.filePath());
        if (!source.open(QIODevice::ReadOnly))
            return std::unexpected(source.errorString());
        Platform::AtomicFile::Options options;
        // The suffix alone makes a copy executable; the source's own permissions are not
        // consulted.
        if (entry.fileName().endsWith(QLatin1String(".sh")))
            options.mode = 0755;
        if (const auto written = Platform::AtomicFile::write(target, source.readAll(), options); !written)
            return std::unexpected(written.error().message());
    }
    return {};
}

} // namespace

QString AgentHookFiles::scriptsDirectory(const QString& home)
{
    return QDir::cleanPath(QDir(home).absoluteFilePath(QStringLiteral(".tolva/agent-hooks-tolva")));
}

std::mutex& AgentHookFiles::installLock()
{
    static std::mutex lock;
    return lock;
}

bool AgentHookFiles::hasScriptsResource()
{
    return QFileInfo(scriptsResource.toString()).isDir();
}

std::expected<void, QString> AgentHookFiles::replaceFolder(QStringView resource, const QString& destination)
{
    const QFileInfo place(destination);
    const QString parent = place.absolutePath();
    QDir().mkpath(parent);
    // Staging sits in the destination's parent because a rename cannot cross file systems. For
    // "/h/hooks" the template is "/h/.hooks.new-XXXXXX"; mkdtemp writes the chosen name into this
    // same buffer, which the renames below then use.
    QByteArray pattern = QFile::encodeName(parent + QStringLiteral("/.") + place.fileName() + QStringLiteral(".new-XXXXXX"));
    if (::mkdtemp(pattern.data()) == nullptr)
        return std::unexpected(systemMessage(errno));
    const QString staging = QFile::decodeName(pattern);
    // mkdtemp makes it 0700; the installed folder is an ordinary one.
    QFile::setPermissions(staging, executable | QFileDevice::WriteOwner);
    if (auto copied = copyTree(resource.toString(), staging); !copied) {
        QDir(staging).removeRecursively();
        return copied;
    }
    const QByteArray target = QFile::encodeName(place.absoluteFilePath());
    // Enough when nothing, or only an empty folder, is at the target. A filled folder, a file or a
    // link makes it fail and leads to the exchange, after which the staging name refers to the old
    // item.
    if (::rename(pattern.constData(), target.constData()) == 0)
        return {};
    // The place is taken: swap the two in one step, then the old one goes.
    if ((errno == EEXIST || errno == ENOTEMPTY || errno == EISDIR || errno == ENOTDIR)
        && ::renameat2(AT_FDCWD, pattern.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) == 0) {
        // What was there goes; a link goes alone, never what it points to.
        if (QFileInfo(staging).isSymLink() || !QFileInfo(staging).isDir())
            QFile::remove(staging);
        else
            QDir(staging).removeRecursively();
        return {};
    }
    // Saved before the clean-up, whose own system calls may overwrite errno.
    const int error = errno;
    QDir(staging).removeRecursively();
    return std::unexpected(systemMessage(error));
}

std::expected<QString, QString> AgentHookFiles::installScripts(const QString& home)
{
    const QString folder = scriptsDirectory(home);
    if (auto replaced = replaceFolder(scriptsResource, folder); !replaced)
        return std::unexpected(replaced.error());
    return folder;
}

// True means the folder matches the resource, whether or not anything had to be written. A home
// without the folder gives false and gets no new installation.
bool AgentHookFiles::refreshInstalledScripts(const QString& home)
{
    const std::lock_guard lock(installLock());
    const QString folder = scriptsDirectory(home);
    if (!QFileInfo(folder).isDir() || !hasScriptsResource())
        return false;
    if (holdsFiles(scriptsResource.toString(), folder))
        return true;
    return replaceFolder(scriptsResource, folder).has_value();
}

// Checks one direction only: extra files under "to" do not matter, and a "from" without files
// gives true. A copy must also be executable by its owner if it is a .sh file, or in every case
// with allExecutable.
bool AgentHookFiles::holdsFiles(const QString& from, const QString& to, bool allExecutable)
{
    QDirIterator entries(from, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry = entries.nextFileInfo();
        QFile source(entry.filePath());
        QFile copy(to + entry.filePath().mid(from.size()));
        if (!source.open(QIODevice::ReadOnly) || !copy.open(QIODevice::ReadOnly) || copy.readAll() != source.readAll())
            return false;
        if ((allExecutable || entry.fileName().endsWith(QLatin1String(".sh"))) && !copy.permissions().testFlag(QFileDevice::ExeOwner))
            return false;
    }
    return true;
}

// A missing file and an empty one both give empty bytes; "exists" tells them apart, and it stays
// true when an existing file cannot be opened.
std::expected<QByteArray, QString> AgentHookFiles::readIfPresent(const QString& path, bool& exists)
{
    QFile file(path);
    exists = file.exists();
    if (!exists)
        return QByteArray();
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(file.errorString());
    return file.readAll();
}

std::expected<void, QString> AgentHookFiles::writeFile(const QString& path, const QByteArray& bytes)
{
    if (const auto written = Platform::AtomicFile::write(path, bytes); !written)
        return std::unexpected(written.error().message());
    return {};
}

// There is one backup per path, so each successful call replaces the previous one.
std::expected<void, QString> AgentHookFiles::backUp(const QString& path)
{
    QFile original(path);
    if (!original.open(QIODevice::ReadOnly))
        return std::unexpected(original.errorString());
    // Written whole or not at all: an older copy stays until the new one is complete.
    return writeFile(path + QStringLiteral(".tolva-bak"), original.readAll());
}

QString AgentHookFiles::homeRelative(const QString& path, const QString& home)
{
    const QString folder = QDir(home).absolutePath();
    // The added slash keeps sibling folders out: with home "/home/u", "/home/u/a" becomes "~/a",
    // but "/home/u2/a" stays as it is, and so does "/home/u" itself.
    if (path.startsWith(folder + u'/'))
        return u'~' + path.mid(folder.size());
    return path;
}

QString AgentHookFiles::shellQuoted(const QString& text)
{
    QString quoted = text;
    // A single quote cannot be escaped inside single quotes, so each one closes the string, adds
    // an escaped quote and reopens it: it's becomes 'it'\''s'.
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

QString AgentHookFiles::hookCommand(const QString& agentKind, const QString& scriptsDirectory, const QString& script)
{
    return hookCommandPrefix(agentKind) + shellQuoted(scriptsDirectory + u'/' + script);
}

// The kind is inserted unquoted, so it has to be a single plain shell word. The trailing space
// separates it from the script path that hookCommand() appends.
QString AgentHookFiles::hookCommandPrefix(const QString& agentKind)
{
    return QStringLiteral("env TOLVA_AGENT_KIND=") + agentKind + u' ';
}

QStringList AgentHookFiles::scriptsDirectoryMarks(const QString& scriptsDirectory)
{
    QString quoted = shellQuoted(scriptsDirectory + u'/');
    // Without its closing quote this is a prefix of the quoted path in hookCommand(). It matters
    // when the directory contains a single quote, since the plain form then no longer occurs in
    // the command.
    quoted.chop(1);
    return { scriptsDirectory, quoted };
}

} // namespace Kavrello
