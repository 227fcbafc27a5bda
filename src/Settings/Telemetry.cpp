/*
 * Hands telemetry events to one replaceable sink, and only while the settings do not read as opted
 * out. The short forms use the standard store and pass on to the forms that take one. The once and
 * exception variants both end in captureTelemetryEvent, so its opt-out test covers them too.
 */
#include "Settings/Telemetry.h"

#include "Settings/SettingsKeys.h"
#include "Settings/SettingsStore.h"

namespace Settings {

namespace {

// The single slot shared by the whole process, made on the first call.
TelemetrySink& sinkSlot()
{
    static TelemetrySink sink;
    return sink;
}

} // namespace

TelemetrySink setTelemetrySink(TelemetrySink sink)
{
    // Returns the previous sink, so a caller can put it back later.
    return std::exchange(sinkSlot(), std::move(sink));
}

void setTelemetryOptOut(bool optedOut)
{
    setTelemetryOptOut(optedOut, SettingsStore::standard());
}

void setTelemetryOptOut(bool optedOut, SettingsStore& settings)
{
    (void)settings.setBool(SettingsKeys::telemetryOptOut.key(), optedOut);
}

void captureTelemetryEvent(const QString& event, const QVariantMap& properties)
{
    captureTelemetryEvent(event, properties, SettingsStore::standard());
}

void captureTelemetryEvent(const QString& event, const QVariantMap& properties, const SettingsStore& settings)
{
    if (settings.read(SettingsKeys::telemetryOptOut) || !sinkSlot())
        return;
    QVariantMap sent = properties;
    // Inserted after copying the caller's properties, so a property of theirs named "app" is
    // replaced.
    sent.insert(QStringLiteral("app"), QStringLiteral("tolva"));
    sinkSlot()(event, sent);
}

void captureTelemetryEventOnce(const QString& event, const QVariantMap& properties)
{
    captureTelemetryEventOnce(event, properties, SettingsStore::standard());
}

void captureTelemetryEventOnce(const QString& event, const QVariantMap& properties, SettingsStore& settings)
{
    // Each event has its own flag: "opened" is remembered under "tolva.telemetry.once.opened".
    const QString flag = SettingsKeys::telemetryOnce(event);
    if (settings.boolValue(flag, false))
        return;
    // Handled once, sent or not: a moment that passed while the user had not opted in is not
    // reported later.
    (void)settings.setBool(flag, true);
    captureTelemetryEvent(event, properties, settings);
}

void captureTelemetryException(const QString& context, const QVariantMap& properties)
{
    captureTelemetryException(context, properties, SettingsStore::standard());
}

void captureTelemetryException(const QString& context, const QVariantMap& properties, const SettingsStore& settings)
{
    QVariantMap sent = properties;
    // Replaces a "context" entry in the caller's properties.
    sent.insert(QStringLiteral("context"), context);
    captureTelemetryEvent(QStringLiteral("$exception"), sent, settings);
}

} // namespace Settings
