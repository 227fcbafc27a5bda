#include "Settings/Telemetry.h"

#include "Settings/SettingsKeys.h"
#include "Settings/SettingsStore.h"

namespace Settings {

namespace {

TelemetrySink& sinkSlot()
{
    static TelemetrySink sink;
    return sink;
}

} // namespace

TelemetrySink setTelemetrySink(TelemetrySink sink)
{
    return std::exchange(sinkSlot(), std::move(sink));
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
    sent.insert(QStringLiteral("app"), QStringLiteral("tolva"));
    sinkSlot()(event, sent);
}

} // namespace Settings
