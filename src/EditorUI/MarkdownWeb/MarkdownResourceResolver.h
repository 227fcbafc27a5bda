#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace EditorUI {

// Maps a "zirko-md" URL to a file: host "app" to the viewer page's folder (an empty path is its
// index.html), host "doc" to the document's folder. The file must lie inside that folder once
// both are made canonical, so neither ".." nor a symbolic link can reach a file outside it.
class MarkdownResourceResolver {
public:
    QString assetsRoot;
    QString documentDirectory;

    std::optional<QString> resolve(const QUrl& url) const;

    // The "Content-Type" of a file, by its extension compared without regard to case.
    static QByteArray contentType(const QString& fileName);
};

} // namespace EditorUI
