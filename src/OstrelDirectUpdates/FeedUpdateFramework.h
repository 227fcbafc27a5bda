#pragma once

#include "OstrelDirectUpdates/DirectUpdateFramework.h"

#include <QByteArray>
#include <QPointer>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace OstrelDirectUpdates {

// Finds updates in a release feed: a JSON object {"version": "1.4.0", "url": "https://…"} at an
// https address (a file address serves tests), read with a 15 s time-out and at most 64 KiB. A
// release whose version is higher by numeric components than the running one is an update,
// always information-only: this build is installed from a package or a build, never replaced by
// a download.
class FeedUpdateFramework : public QObject, public DirectUpdateFramework {
    Q_OBJECT
public:
    static constexpr qint64 maximumFeedBytes = 64 * 1024;
    static constexpr int timeoutMilliseconds = 15000;

    FeedUpdateFramework(QUrl feed, QString currentVersion, QObject* parent = nullptr);
    ~FeedUpdateFramework() override;

    void setDelegate(Delegate* delegate) override { delegate_ = delegate; }
    std::expected<void, QString> start() override;
    bool sessionInProgress() const override { return !reply_.isNull(); }
    void check(bool userInitiated) override;

    // Compares dotted versions by their numeric components ("1.10" > "1.9", "2" == "2.0.0"); none
    // when either holds no number at all.
    static std::optional<int> compareVersions(const QString& left, const QString& right);
    // The update a feed's bytes describe, or why they describe none.
    static std::expected<Update, QString> parseFeed(const QByteArray& bytes);

private:
    void finish(bool userInitiated);

    QUrl feed_;
    QString currentVersion_;
    Delegate* delegate_ = nullptr;
    QNetworkAccessManager* network_ = nullptr;
    QPointer<QNetworkReply> reply_;
    QByteArray received_;
    bool tooLarge_ = false;
};

} // namespace OstrelDirectUpdates
