/*
 * Reduces clipboard or drop data to one line of shell-quoted paths. `payload` looks for files
 * first and falls back to a picture, which it encodes as PNG, stores through `imageStore` and then
 * quotes like any other file. Both routes end in `quotedPaths`, so the control character rule
 * covers them alike.
 */
#include "Terminal/TerminalPasteboardPayloadResolver.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QSet>

namespace Terminal {

namespace {

const QString legacyFilesType = QStringLiteral("x-special/gnome-copied-files");

void addFile(QList<QUrl>& urls, QSet<QString>& seen, const QUrl& url)
{
    if (!url.isLocalFile())
        return;
    // Cleaned before the comparison, so "/a/b" and "/a/./b/" count as one file.
    const QString path = QDir::cleanPath(url.toLocalFile());
    if (path.isEmpty() || seen.contains(path))
        return;
    seen.insert(path);
    urls << QUrl::fromLocalFile(path);
}

} // namespace

bool TerminalPasteboardPayloadResolver::hasControlCharacter(const QString& path)
{
    for (const QChar c : path) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            return true;
    }
    return false;
}

std::optional<QList<QUrl>> TerminalPasteboardPayloadResolver::fileURLs(const QMimeData& data)
{
    QList<QUrl> urls;
    QSet<QString> seen;
    if (data.hasUrls()) {
        for (const QUrl& url : data.urls())
            addFile(urls, seen, url);
    }
    if (data.hasFormat(legacyFilesType)) {
        // "copy" or "cut", then one URL per line.
        const QList<QByteArray> lines = data.data(legacyFilesType).split('\n');
        // Starts at 1 because the first line is the verb, not a URL. Trimming also drops a CR left
        // by CR LF line ends.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            if (!line.isEmpty())
                addFile(urls, seen, QUrl::fromEncoded(line));
        }
    }
    if (urls.isEmpty())
        return std::nullopt;
    return urls;
}

std::optional<QByteArray> TerminalPasteboardPayloadResolver::pngData(const QMimeData& data)
{
    if (!data.hasImage())
        return std::nullopt;
    const QImage image = qvariant_cast<QImage>(data.imageData());
    if (image.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return std::nullopt;
    return png;
}

QString TerminalPasteboardPayloadResolver::quotedPaths(const QList<QUrl>& urls)
{
    QStringList quoted;
    for (const QUrl& url : urls) {
        const QString path = QDir::cleanPath(url.toLocalFile());
        if (path.isEmpty() || hasControlCharacter(path))
            continue;
        QString escaped = path;
        // Single quotes cannot be escaped inside single quotes, so the quote is closed, an escaped
        // one added and a new one opened: it's becomes 'it'\''s'.
        escaped.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
        quoted << QLatin1Char('\'') + escaped + QLatin1Char('\'');
    }
    return quoted.join(QLatin1Char(' '));
}

std::optional<QString> TerminalPasteboardPayloadResolver::payload(const QMimeData& data) const
{
    // Returns even when every path was left out: the empty text differs from none, and a picture
    // beside the files is not tried.
    if (const auto files = fileURLs(data))
        return quotedPaths(*files);
    if (const auto png = pngData(data)) {
        const auto stored = imageStore.store(*png);
        // A failed save answers none, as if there were no picture, so the caller can go on to
        // plain text.
        if (!stored)
            return std::nullopt;
        return quotedPaths({ QUrl::fromLocalFile(*stored) });
    }
    return std::nullopt;
}

} // namespace Terminal
