/*
 * Saves PNG bytes under a fresh name in one folder and hands back the path. The clock and the UUID
 * source are function members, so a caller can supply fixed ones and get a predictable name; store
 * calls both through makeFileName, so neither may be empty.
 */
#include "Terminal/TerminalClipboardImageStore.h"

#include "Platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace Terminal {

TerminalClipboardImageStore TerminalClipboardImageStore::standard()
{
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        cache = QDir::tempPath();
    return { cache + QStringLiteral("/tolva/ClipboardImages"), [] { return QDateTime::currentDateTimeUtc(); },
        [] { return QUuid::createUuid(); } };
}

QString TerminalClipboardImageStore::makeFileName() const
{
    const QString stamp = now().toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HHmmss"));
    // The time stops at whole seconds; this part tells apart pictures saved within the same one.
    const QString random = makeUUID().toString(QUuid::WithoutBraces).left(8).toUpper();
    return QStringLiteral("clipboard-image-") + stamp + QLatin1Char('-') + random + QStringLiteral(".png");
}

std::expected<QString, QString> TerminalClipboardImageStore::store(const QByteArray& png) const
{
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(directory))
        return std::unexpected(QStringLiteral("The folder \"%1\" could not be created.").arg(directory));
    // Asked for at each store, so that a folder which already existed with wider access is
    // narrowed too.
    QFile::setPermissions(directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString path = directory + QLatin1Char('/') + makeFileName();
    Platform::AtomicFile::Options options;
    options.mode = 0600;
    if (const auto written = Platform::AtomicFile::write(path, png, options); !written)
        return std::unexpected(written.error().message());
    return path;
}

} // namespace Terminal
