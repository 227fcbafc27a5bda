/*
 * Fetches the release feed and reports one outcome per finished request to the delegate. check
 * starts a request and collects its bytes up to a limit, and finish sorts out size and network
 * errors before it parses the feed and compares versions. reply_ marks the session: it is set
 * while a request runs, and a second check is then ignored. start has to succeed first, since it
 * creates the network manager that check needs.
 */
#include "OstrelDirectUpdates/FeedUpdateFramework.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

namespace OstrelDirectUpdates {

FeedUpdateFramework::FeedUpdateFramework(QUrl feed, QString currentVersion, QObject* parent)
    : QObject(parent)
    , feed_(std::move(feed))
    , currentVersion_(std::move(currentVersion))
{
}

FeedUpdateFramework::~FeedUpdateFramework()
{
    // abort emits finished at once, so finish runs during this destructor and would call a
    // delegate that is still set.
    if (reply_)
        reply_->abort();
}

std::expected<void, QString> FeedUpdateFramework::start()
{
    if (!feed_.isValid() || (feed_.scheme() != u"https" && feed_.scheme() != u"file"))
        return std::unexpected(QStringLiteral("The update feed must be an https address."));
    if (network_ == nullptr)
        network_ = new QNetworkAccessManager(this);
    return {};
}

void FeedUpdateFramework::check(bool userInitiated)
{
    // A call ignored here brings no delegate call of its own.
    if (network_ == nullptr || reply_)
        return;
    QNetworkRequest request(feed_);
    request.setTransferTimeout(timeoutMilliseconds);
    // Never to a plain-text address, whatever the server says.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Both still hold what the previous request left.
    received_.clear();
    tooLarge_ = false;
    reply_ = network_->get(request);
    connect(reply_, &QNetworkReply::readyRead, this, [this] {
        // One byte beyond the limit is enough to detect an oversized feed: with 65000 bytes held,
        // at most 537 more are read, for 65537 in all.
        received_ += reply_->read(maximumFeedBytes + 1 - received_.size());
        if (received_.size() > maximumFeedBytes) {
            // Set before abort, which runs finish at once; finish reads this flag and clears
            // reply_.
            tooLarge_ = true;
            reply_->abort();
        }
    });
    connect(reply_, &QNetworkReply::finished, this, [this, userInitiated] { finish(userInitiated); });
}

void FeedUpdateFramework::finish(bool userInitiated)
{
    QNetworkReply* reply = reply_;
    // Cleared before the delegate is called, so the session counts as over by then and a new check
    // may start. The object itself is deleted later because this runs inside its own signal, and
    // it is still read below.
    reply_ = nullptr;
    reply->deleteLater();
    // Takes bytes that were not yet read when the request finished.
    if (!tooLarge_ && reply->error() == QNetworkReply::NoError)
        received_ += reply->read(maximumFeedBytes + 1 - received_.size());
    Delegate* delegate = delegate_;
    if (delegate == nullptr)
        return;
    // Tested before the network error: aborting an oversized feed also gives
    // OperationCanceledError, which would be reported as a time-out.
    if (tooLarge_ || received_.size() > maximumFeedBytes) {
        delegate->checkFailed(QStringLiteral("The update feed is larger than 64 KiB."));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        delegate->checkFailed(reply->error() == QNetworkReply::OperationCanceledError
                ? QStringLiteral("The update feed did not answer within 15 seconds.")
                : QStringLiteral("The update feed could not be read: %1").arg(reply->errorString()));
        return;
    }
    const auto update = parseFeed(received_);
    if (!update) {
        delegate->checkFailed(update.error());
        return;
    }
    const std::optional<int> order = compareVersions(update->displayVersion, currentVersion_);
    if (!order) {
        delegate->checkFailed(QStringLiteral("The update feed's version \"%1\" is not a version number.").arg(update->displayVersion));
        return;
    }
    // An equal or older release in the feed counts as no update.
    if (*order > 0)
        delegate->updateFound(*update, userInitiated);
    else
        delegate->noUpdateFound(userInitiated);
}

std::optional<int> FeedUpdateFramework::compareVersions(const QString& left, const QString& right)
{
    static const QRegularExpression number(QStringLiteral("\\d+"));
    const auto components = [](const QString& version) {
        QList<qint64> numbers;
        // Cutting a component to 15 digits keeps it within qint64; toLongLong would turn an
        // overflowing one into 0.
        for (auto match = number.globalMatch(version); match.hasNext();)
            numbers.append(match.next().captured().left(15).toLongLong());
        return numbers;
    };
    const QList<qint64> a = components(left);
    const QList<qint64> b = components(right);
    if (a.isEmpty() || b.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        // value gives 0 past the end of the shorter list: "1.4" against "1.4.1" compares 0 with 1
        // at the third step and returns -1.
        const qint64 x = a.value(i);
        const qint64 y = b.value(i);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

std::expected<DirectUpdateFramework::Update, QString> FeedUpdateFramework::parseFeed(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::unexpected(QStringLiteral("The update feed is not a JSON object."));
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(QStringLiteral("version"));
    const QJsonValue url = object.value(QStringLiteral("url"));
    if (!version.isString() || version.toString().isEmpty() || !url.isString())
        return std::unexpected(QStringLiteral("The update feed names no version and release page."));
    // Strict mode rejects a malformed address instead of repairing it.
    const QUrl page(url.toString(), QUrl::StrictMode);
    if (!page.isValid() || page.scheme() != u"https" || page.host().isEmpty())
        return std::unexpected(QStringLiteral("The update feed's release page is not an https address."));
    return Update { version.toString(), page, true };
}

} // namespace OstrelDirectUpdates
