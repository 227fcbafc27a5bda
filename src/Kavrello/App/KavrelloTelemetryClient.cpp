/*
 * Holds product events in memory and posts them in batches to the configured service. The
 * constructor and each change to the watched settings lead to refresh(), which alone decides
 * whether this object is the telemetry sink. While it is, events arrive through enqueue() and
 * leave through flush(), started by the timer, a full batch or a direct call. The batch, endpoint
 * and token belong together, so refresh() empties the batch before it takes up a new pair.
 */
#include "Kavrello/App/KavrelloTelemetryClient.h"

#include "Settings/SettingsKeys.h"
#include "Settings/SettingsStore.h"
#include "Settings/Telemetry.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace Kavrello {

namespace Keys = Settings::SettingsKeys;

KavrelloTelemetryClient::KavrelloTelemetryClient(Options options, QObject* parent)
    : QObject(parent)
    , options_(std::move(options))
    , network_(new QNetworkAccessManager(this))
{
    // The clock can be supplied through the options; without one, events carry the current UTC
    // time.
    if (!options_.now)
        options_.now = [] { return QDateTime::currentDateTimeUtc(); };
    flushTimer_.setSingleShot(true);
    flushTimer_.setInterval(options_.flushDelay);
    connect(&flushTimer_, &QTimer::timeout, this, &KavrelloTelemetryClient::flush);
    for (const Settings::StringKey* key : { &Keys::telemetryEndpoint, &Keys::telemetryToken })
        options_.settings->observe(key->key(), this, [this] { refresh(); });
    options_.settings->observe(Keys::telemetryOptOut.key(), this, [this] { refresh(); });
    refresh();
}

KavrelloTelemetryClient::~KavrelloTelemetryClient()
{
    // Only a client that is the sink clears it, so destroying an idle one leaves another sink in
    // place.
    if (installed_)
        Settings::setTelemetrySink({});
}

bool KavrelloTelemetryClient::isAcceptableEndpoint(const QUrl& endpoint)
{
    if (!endpoint.isValid() || endpoint.host().isEmpty())
        return false;
    if (endpoint.scheme() == u"https")
        return true;
    return endpoint.scheme() == u"http" && (endpoint.host() == u"localhost" || QHostAddress(endpoint.host()).isLoopback());
}

void KavrelloTelemetryClient::refresh()
{
    const Settings::SettingsStore& settings = *options_.settings;
    // Strict parsing turns a malformed setting into an invalid URL, which isAcceptableEndpoint()
    // then refuses.
    const QUrl endpoint(settings.read(Keys::telemetryEndpoint), QUrl::StrictMode);
    const QString token = settings.read(Keys::telemetryToken);
    // Events were captured for the service they would have gone to: none is sent to another.
    if (endpoint != endpoint_ || token != token_) {
        pending_ = {};
        flushTimer_.stop();
    }
    endpoint_ = endpoint;
    token_ = token;
    const bool send = !settings.read(Keys::telemetryOptOut) && isAcceptableEndpoint(endpoint_);
    // A new endpoint or token needs no new sink, because flush() reads both fields when it posts.
    if (send == installed_)
        return;
    installed_ = send;
    if (send) {
        Settings::setTelemetrySink([self = QPointer(this)](const QString& event, const QVariantMap& properties) {
            if (self)
                self->enqueue(event, properties);
        });
        return;
    }
    Settings::setTelemetrySink({});
    // What the user opted out of is not sent later.
    pending_ = {};
    flushTimer_.stop();
}

void KavrelloTelemetryClient::enqueue(const QString& event, const QVariantMap& properties)
{
    pending_.append(QJsonObject { { QStringLiteral("event"), event }, { QStringLiteral("properties"), QJsonObject::fromVariantMap(properties) },
        { QStringLiteral("time"), options_.now().toUTC().toString(Qt::ISODateWithMs) } });
    // The wait runs from the first event and later ones do not extend it: with the default delay,
    // events at 0 s and 9 s both go at 10 s. The twentieth goes out at once with the rest.
    if (pending_.size() >= batchSize)
        flush();
    else if (!flushTimer_.isActive())
        flushTimer_.start();
}

void KavrelloTelemetryClient::flush()
{
    // Stopped here too for flushes the timer did not start, so that the next batch gets its full
    // delay.
    flushTimer_.stop();
    if (pending_.isEmpty() || !installed_)
        return;
    QNetworkRequest request(endpoint_);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(15000);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    const QJsonObject body { { QStringLiteral("token"), token_ }, { QStringLiteral("batch"), pending_ } };
    // Counted before the batch is emptied; the body already holds its own copy of the events.
    const int count = int(pending_.size());
    pending_ = {};
    QNetworkReply* reply = network_->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    // A batch the service does not take is lost: events are not worth a retry queue.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    Q_EMIT batchPosted(count);
}

} // namespace Kavrello
