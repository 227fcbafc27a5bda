/*
 * Writes state files atomically and renames unreadable ones out of the way, passing what happened
 * to `StateFileReports` for the user.
 */
#include "Platform/StateFile.h"

#include "Platform/StateFileReports.h"

#include <QFile>
#include <QFileInfo>

namespace Platform {

AtomicFile::Result StateFile::write(const QString& path, QByteArrayView bytes, const QString& what, AtomicFile::Options options)
{
    options.makesFolder = true;
    AtomicFile::Result written = AtomicFile::write(path, bytes, options);
    if (written)
        StateFileReports::shared().writeSucceeded(path);
    else
        StateFileReports::shared().writeFailed(path, what, written.error().message());
    return written;
}

QString StateFile::keepAside(const QString& path, const QString& what, const QString& reason)
{
    QString aside = path + QStringLiteral(".bad");
    // `exists` follows links and is false for a dangling one, hence the second test. With ".bad"
    // and ".bad.1" taken, the loop ends at ".bad.2".
    for (int n = 1; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = path + QStringLiteral(".bad.%1").arg(n);
    if (!QFile::rename(path, aside))
        return {};
    if (!what.isEmpty())
        StateFileReports::shared().reset(path, what, reason, aside);
    return aside;
}

} // namespace Platform
