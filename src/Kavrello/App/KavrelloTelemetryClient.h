#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>

class QNetworkAccessManager;

namespace Settings {
class SettingsStore;
}

namespace Kavrello {

// Sends product events, only while the user has opted in ("tolva.telemetry.optOut" false) and an
// endpoint is configured ("tolva.telemetry.endpoint", https; plain http to this machine only).
// It is then the telemetry sink: events are batched as JSON {"token", "batch": [{"event",
// "properties", "time"}]}, with no user or machine identifier, and posted a few seconds after the
// first one, or at once when a batch is full. Opting out stops it at once and drops what was not
// sent, and so does a change of endpoint or token: events captured for one service never go to another. It captures nothing on its own: no crashes, no screens. Main thread only.
class KavrelloTelemetryClient : public QObject {
    Q_OBJECT
public:
    static constexpr int batchSize = 20;

    struct Options {
        Settings::SettingsStore* settings = nullptr;
        std::chrono::milliseconds flushDelay { 10000 };
        std::function<QDateTime()> now;
    };

    explicit KavrelloTelemetryClient(Options options, QObject* parent = nullptr);
    ~KavrelloTelemetryClient() override;

    // Whether the client is the sink now.
    bool isSending() const { return installed_; }
    qsizetype pendingCount() const { return pending_.size(); }
    // Posts what is pending.
    void flush();

    // Where events may go: https anywhere, http only to a loopback address.
    static bool isAcceptableEndpoint(const QUrl& endpoint);

Q_SIGNALS:
    // A batch was handed to the network (the reply is not awaited by anything).
    void batchPosted(int events);

private:
    void refresh();
    void enqueue(const QString& event, const QVariantMap& properties);

    Options options_;
    bool installed_ = false;
    QUrl endpoint_;
    QString token_;
    QJsonArray pending_;
    QTimer flushTimer_;
    QNetworkAccessManager* network_;
};

} // namespace Kavrello
