/*
 * Decides from a folder's ".git" entry alone whether git linked the folder as a worktree, without
 * running git or looking at the folder the link names. Anything that cannot be read or does not
 * fit counts as no worktree.
 */
#include "FileSystemInfrastructure/LinkedWorktree.h"

#include <QByteArray>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileSystemInfrastructure {

bool isLinkedWorktree(QByteArrayView folderPath)
{
    const QByteArray dotGit = folderPath.toByteArray() + "/.git";
    struct stat status;
    // lstat does not follow links, so a symbolic link named ".git" is turned down like a
    // directory.
    if (::lstat(dotGit.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const int descriptor = ::open(dotGit.constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    // git writes the one line; a longer file is not a link.
    char buffer[4096];
    const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
    ::close(descriptor);
    if (count <= 0)
        return false;
    QByteArrayView text(buffer, count);
    if (const qsizetype end = text.indexOf('\n'); end >= 0)
        text = text.first(end);
    text = text.trimmed();
    if (!text.startsWith("gitdir:"))
        return false;
    QByteArray target = text.sliced(7).trimmed().toByteArray();
    // A trailing slash would leave an empty last component and hide the "/worktrees" in front of
    // the name.
    while (target.endsWith('/'))
        target.chop(1);
    // ".../worktrees/<name>": the folder's own entry under the repository's worktree list.
    const qsizetype slash = target.lastIndexOf('/');
    return slash > 0 && QByteArrayView(target).first(slash).endsWith("/worktrees");
}

} // namespace FileSystemInfrastructure
