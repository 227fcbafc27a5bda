#pragma once

#include "EditorEngine/Themes/VSCodeThemeParseError.h"
#include "EditorUI/Themes/InstalledVSCodeTheme.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QUrl>

#include <expected>
#include <optional>

class QNetworkAccessManager;

namespace EditorUI {

class InstalledVSCodeThemeStore;

// Turns pasted input, a link to a theme file or the theme's JSON itself, into an installed theme:
// fetches or takes the bytes, parses them and hands them to the store. Nothing is stored unless
// the bytes parse as a theme. Main thread; only the download waits.
class VSCodeThemeInstaller {
public:
    struct InstallError {
        enum class Kind {
            download,
            parse,
            emptyInput,
            invalidURL,
            // The store could not write; the message is the file system's.
            storage,
        };
        Kind kind;
        // For download and storage.
        QString message;
        // For parse.
        std::optional<EditorEngine::VSCodeThemeParseError> parseError;

        static InstallError download(QString message) { return { Kind::download, std::move(message), {} }; }
        static InstallError parse(EditorEngine::VSCodeThemeParseError error) { return { Kind::parse, {}, error }; }
        static InstallError emptyInput() { return { Kind::emptyInput, {}, {} }; }
        static InstallError invalidURL() { return { Kind::invalidURL, {}, {} }; }
        static InstallError storage(QString message) { return { Kind::storage, std::move(message), {} }; }

        bool operator==(const InstallError&) const = default;
    };

    using Result = std::expected<InstalledVSCodeTheme, InstallError>;
    using DownloadResult = std::expected<QByteArray, InstallError>;

    // A body past this size stops the download.
    static constexpr qint64 maximumDownloadSize = 32 * 1024 * 1024;

    static QFuture<Result> install(const QString& input, InstalledVSCodeThemeStore& store,
        QNetworkAccessManager& network);

    // True when the input, lower-cased, begins with "http://" or "https://".
    static bool isURLInput(const QString& input);
    // The URL to fetch for a link: a file page on github.com becomes the file on
    // raw.githubusercontent.com; every other link is fetched as it is. None when it is no URL.
    static std::optional<QUrl> downloadURL(const QString& link);
    // The body of a 2xx answer.
    static QFuture<DownloadResult> download(const QUrl& url, QNetworkAccessManager& network);

    // What the install view shows for a failure.
    static QString message(const InstallError& error);
};

} // namespace EditorUI
