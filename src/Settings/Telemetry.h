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

// Stores the user's choice; the client that sends opted-in events follows the key, so it stops
// before the next event when the user opts out.
void setTelemetryOptOut(bool optedOut);
void setTelemetryOptOut(bool optedOut, SettingsStore& settings);

// Replaces the sink (none drops every event); answers the one it replaced.
TelemetrySink setTelemetrySink(TelemetrySink sink);

// Adds "app" = "tolva" and hands the event on, unless the user opted out.
void captureTelemetryEvent(const QString& event, const QVariantMap& properties);
void captureTelemetryEvent(const QString& event, const QVariantMap& properties, const SettingsStore& settings);
// Only the first time ever: the flag "tolva.telemetry.once.<event>" is set the first time the event
// is raised, whether or not it is sent then.
void captureTelemetryEventOnce(const QString& event, const QVariantMap& properties);
void captureTelemetryEventOnce(const QString& event, const QVariantMap& properties, SettingsStore& settings);
// A failure as the event "$exception" with its context ("git_commit", …) and the caller's
// properties, which must name what failed and how (a subcommand, an exit code), never a message
// or output that may hold the user's text, paths or credentials.
void captureTelemetryException(const QString& context, const QVariantMap& properties);
void captureTelemetryException(const QString& context, const QVariantMap& properties, const SettingsStore& settings);

} // namespace Settings
