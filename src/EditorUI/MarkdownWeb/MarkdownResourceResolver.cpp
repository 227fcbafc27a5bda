/*
 * Turns a request URL into the canonical path of an existing entry under one of two folders, or
 * into nothing. The host picks the folder, the decoded path is appended, and containment is tested
 * first on the cleaned text and then with links resolved. The content type is worked out
 * separately, from the file name alone.
 */
#include "EditorUI/MarkdownWeb/MarkdownResourceResolver.h"

#include <QDir>
#include <QFileInfo>

namespace EditorUI {

namespace {
// The percent-decoded path without its leading slashes; empty when it does not decode to text.
QString relativePath(const QUrl& url)
{
    QByteArray encoded = url.path(QUrl::FullyEncoded).toUtf8();
    qsizetype start = 0;
    while (start < encoded.size() && encoded[start] == '/')
        ++start;
    // Decoded exactly once: "/a%20b.png" gives "a b.png", while "%252e" gives the text "%2e" and
    // not a dot.
    const QByteArray bytes = QByteArray::fromPercentEncoding(encoded.mid(start));
    // C file functions end a path at a NUL, so the name tested and the name opened could differ.
    if (bytes.contains('\0'))
        return {};
    const QString text = QString::fromUtf8(bytes);
    // Malformed UTF-8 decodes to replacement characters, so encoding it again gives other bytes: a
    // lone FF comes back as three.
    if (text.toUtf8() != bytes)
        return {};
    return text;
}

bool isInside(const QString& path, const QString& base)
{
    // The slash matters: "/docs-old/a.md" starts with "/docs" but not with "/docs/".
    return path == base || path.startsWith(base + u'/');
}
} // namespace

std::optional<QString> MarkdownResourceResolver::resolve(const QUrl& url) const
{
    const QString host = url.host();
    if (host.isEmpty())
        return std::nullopt;
    QString relative = relativePath(url);
    QString base;
    if (host == u"app") {
        base = assetsRoot;
        if (relative.isEmpty())
            relative = QStringLiteral("index.html");
    } else if (host == u"doc") {
        base = documentDirectory;
    } else {
        return std::nullopt;
    }
    // Only the "app" host has a default file; an empty path under "doc" ends here, as does a
    // folder that was not set.
    if (base.isEmpty() || relative.isEmpty())
        return std::nullopt;
    const QString cleanBase = QDir::cleanPath(base);
    // Cleaning folds ".." away before the test: "/docs" with "../x" becomes "/x" and is refused.
    const QString candidate = QDir::cleanPath(cleanBase + u'/' + relative);
    if (!isInside(candidate, cleanBase))
        return std::nullopt;
    // The same test on the real paths: a link inside the folder may point anywhere.
    const QString canonicalBase = QFileInfo(cleanBase).canonicalFilePath();
    const QString canonicalCandidate = QFileInfo(candidate).canonicalFilePath();
    // The canonical path is empty for an entry that does not exist, so a missing file is refused
    // here too.
    if (canonicalBase.isEmpty() || canonicalCandidate.isEmpty() || !isInside(canonicalCandidate, canonicalBase))
        return std::nullopt;
    return canonicalCandidate;
}

QByteArray MarkdownResourceResolver::contentType(const QString& fileName)
{
    // Only the part after the last dot counts: "a.min.JS" is looked up as "js". An unlisted or
    // absent extension gets the generic binary type.
    const QString extension = QFileInfo(fileName).suffix().toLower();
    static const QHash<QString, QByteArray> types {
        { QStringLiteral("html"), "text/html; charset=utf-8" },
        { QStringLiteral("htm"), "text/html; charset=utf-8" },
        { QStringLiteral("js"), "text/javascript; charset=utf-8" },
        { QStringLiteral("mjs"), "text/javascript; charset=utf-8" },
        { QStringLiteral("cjs"), "text/javascript; charset=utf-8" },
        { QStringLiteral("css"), "text/css; charset=utf-8" },
        { QStringLiteral("json"), "application/json; charset=utf-8" },
        { QStringLiteral("svg"), "image/svg+xml" },
        { QStringLiteral("png"), "image/png" },
        { QStringLiteral("jpg"), "image/jpeg" },
        { QStringLiteral("jpeg"), "image/jpeg" },
        { QStringLiteral("gif"), "image/gif" },
        { QStringLiteral("webp"), "image/webp" },
        { QStringLiteral("woff2"), "font/woff2" },
        { QStringLiteral("woff"), "font/woff" },
        { QStringLiteral("ttf"), "font/ttf" },
    };
    return types.value(extension, QByteArrayLiteral("application/octet-stream"));
}

} // namespace EditorUI
