#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <utility>

namespace Settings {

class SettingsStore;

// Product analytics. No client is built in: events go to the installed sink, if any, and only
// while the user has not opted out ("tolva.telemetry.optOut").
using TelemetrySink = std::function<void(const QString& event, const QVariantMap& properties)>;

// Replaces the sink (none drops every event); answers the one it replaced.
TelemetrySink setTelemetrySink(TelemetrySink sink);

// Adds "app" = "tolva" and hands the event on, unless the user opted out.
void captureTelemetryEvent(const QString& event, const QVariantMap& properties);
void captureTelemetryEvent(const QString& event, const QVariantMap& properties, const SettingsStore& settings);

} // namespace Settings
