/*
 * Carries pasted text to a stored theme along two paths that meet in one parse-and-store step.
 * Text without an http or https prefix takes that step at once and comes back as an already
 * finished future. A link is first turned into a fetchable address, its body is collected in
 * memory, and the step runs when the reply ends. Failures travel as the unexpected side of the
 * result, never as exceptions thrown here, and are turned into display text separately.
 */
#include "EditorUI/Themes/VSCodeThemeInstaller.h"

#include "EditorEngine/Themes/VSCodeThemeParser.h"
#include "EditorUI/Themes/InstalledVSCodeThemeStore.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>

#include <algorithm>
#include <memory>

namespace EditorUI {

namespace {

template <typename T>
QFuture<T> readyFuture(T value)
{
    // The promise dies on return. Finishing it first matters, because destroying an unfinished
    // QPromise cancels its future.
    QPromise<T> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

VSCodeThemeInstaller::Result installBytes(const QByteArray& bytes, InstalledVSCodeThemeStore* store)
{
    // Parsing comes before the store check, so bytes that are no theme give a parse error even
    // when the store is gone.
    auto parsed = EditorEngine::VSCodeThemeParser::parse(bytes);
    if (!parsed)
        return std::unexpected(VSCodeThemeInstaller::InstallError::parse(parsed.error()));
    if (!store)
        return std::unexpected(VSCodeThemeInstaller::InstallError::storage(QStringLiteral("The theme store is closed.")));
    // The store receives the parsed theme together with the bytes it was parsed from, and the time
    // in UTC.
    auto installed = store->install(*parsed, bytes, QDateTime::currentDateTimeUtc());
    if (!installed)
        return std::unexpected(VSCodeThemeInstaller::InstallError::storage(installed.error()));
    return *installed;
}

} // namespace

bool VSCodeThemeInstaller::isURLInput(const QString& input)
{
    const QString lowered = input.toLower();
    return lowered.startsWith(QLatin1String("http://")) || lowered.startsWith(QLatin1String("https://"));
}

std::optional<QUrl> VSCodeThemeInstaller::downloadURL(const QString& link)
{
    QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    if (url.host().toLower() == QLatin1String("github.com")) {
        const QStringList pieces = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // Five pieces are the least a file page can have: owner, repository, "blob", branch and
        // one file name. "/owner/repo/blob/main/themes/a.json" splits into six, and dropping index
        // 2 leaves "/owner/repo/main/themes/a.json" for the raw host.
        if (pieces.size() >= 5 && pieces[2] == QLatin1String("blob")) {
            QStringList rawPieces = pieces;
            rawPieces.removeAt(2);
            url.setHost(QStringLiteral("raw.githubusercontent.com"));
            url.setPath(QLatin1Char('/') + rawPieces.join(QLatin1Char('/')));
            // A query on the page link, such as "?raw=true", belongs to the page and is dropped
            // with it.
            url.setQuery(QString());
        }
    }
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QFuture<VSCodeThemeInstaller::DownloadResult> VSCodeThemeInstaller::download(const QUrl& url,
    QNetworkAccessManager& network)
{
    // The finished handler shares ownership of the promise and so keeps it alive until the reply
    // ends. If the reply is destroyed earlier, the promise goes with it and the future is
    // cancelled.
    auto promise = std::make_shared<QPromise<DownloadResult>>();
    promise->start();
    QFuture<DownloadResult> future = promise->future();
    QNetworkReply* reply = network.get(QNetworkRequest(url));
    auto tooLarge = std::make_shared<bool>(false);
    // The body is held in memory, so a body past the limit (announced or received) stops it.
    const auto stopIfTooLarge = [reply, tooLarge](qint64 size) {
        if (!*tooLarge && size > maximumDownloadSize) {
            *tooLarge = true;
            // The flag has to be set before this call: abort can emit finished before it returns,
            // and that handler reads the flag. The flag also keeps later signals from aborting
            // again.
            reply->abort();
        }
    };
    // Without a Content-Length header the value converts to 0 and passes, which leaves the limit
    // to the two handlers below.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
        [reply, stopIfTooLarge] { stopIfTooLarge(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong()); });
    // Nothing is read from the reply until it finishes, so the bytes available are the whole body
    // received so far.
    QObject::connect(reply, &QNetworkReply::readyRead, reply,
        [reply, stopIfTooLarge] { stopIfTooLarge(reply->bytesAvailable()); });
    // The total is -1 while the size is unknown; the larger of the two numbers is then the
    // received count.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
        [stopIfTooLarge](qint64 received, qint64 total) { stopIfTooLarge(std::max(received, total)); });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, promise, tooLarge] {
        reply->deleteLater();
        DownloadResult result;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // The order picks the most telling message. An abort also sets a reply error, and so does
        // a 404, so the size flag and the HTTP status are looked at before the general error
        // string.
        if (*tooLarge) {
            result = std::unexpected(InstallError::download(QStringLiteral("File too large")));
        } else if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
            result = std::unexpected(InstallError::download(QStringLiteral("HTTP ") + QString::number(status.toInt())));
        } else if (reply->error() != QNetworkReply::NoError) {
            result = std::unexpected(InstallError::download(reply->errorString()));
        } else {
            result = reply->readAll();
        }
        promise->addResult(std::move(result));
        promise->finish();
    });
    return future;
}

QFuture<VSCodeThemeInstaller::Result> VSCodeThemeInstaller::install(const QString& input,
    InstalledVSCodeThemeStore& store, QNetworkAccessManager& network)
{
    // Trimming lets a link pasted with spaces or a line break around it still be recognised by its
    // prefix.
    const QString trimmed = input.trimmed();
    if (trimmed.isEmpty())
        return readyFuture<Result>(std::unexpected(InstallError::emptyInput()));
    if (!isURLInput(trimmed))
        return readyFuture(installBytes(trimmed.toUtf8(), &store));

    const auto url = downloadURL(trimmed);
    if (!url)
        return readyFuture<Result>(std::unexpected(InstallError::invalidURL()));
    auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    QFuture<Result> future = promise->future();
    // The store may be destroyed during the download. The guarded pointer then becomes null, which
    // installBytes reports as a storage error.
    QPointer<InstalledVSCodeThemeStore> target(&store);
    // The store is the context, so the continuation runs in the store's thread. A failed download
    // is passed on unchanged.
    download(*url, network).then(&store, [promise, target](const DownloadResult& downloaded) {
        promise->addResult(downloaded ? installBytes(*downloaded, target.data()) : Result(std::unexpected(downloaded.error())));
        promise->finish();
    }).onCanceled([promise] {
        // A finished promise already holds its answer; only an unanswered one gets the storage
        // error, so that whoever waits on the future is not left without a result.
        if (promise->future().isFinished())
            return;
        promise->addResult(Result(std::unexpected(InstallError::storage(QStringLiteral("The theme store is closed.")))));
        promise->finish();
    });
    return future;
}

QString VSCodeThemeInstaller::message(const InstallError& error)
{
    switch (error.kind) {
    case InstallError::Kind::download:
        return QStringLiteral("Download failed: ") + error.message;
    // The parser's own error stays in parseError and is not part of this text.
    case InstallError::Kind::parse:
        return QStringLiteral("Couldn't parse that as a VSCode theme.");
    case InstallError::Kind::emptyInput:
        return QStringLiteral("Nothing to install.");
    case InstallError::Kind::invalidURL:
        return QStringLiteral("That doesn't look like a valid URL.");
    case InstallError::Kind::storage:
        return error.message;
    }
    return error.message;
}

} // namespace EditorUI
