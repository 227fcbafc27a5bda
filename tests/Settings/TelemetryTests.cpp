// The telemetry capture operations over a recording sink: the opt-out that holds when nothing is
// stored, the reserved properties, and once-only events.
#include "Settings/SettingsKeys.h"
#include "Settings/SettingsStore.h"
#include "Settings/Telemetry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Settings {
namespace {

// The members depend on their order: the folder exists before the store that keeps its file in it,
// and the list exists before the sink that appends to it. They go in reverse, so the store is gone
// before its folder is removed.
struct Recording {
    QTemporaryDir folder;
    SettingsStore settings { folder.filePath(QStringLiteral("settings.json")) };
    QList<std::pair<QString, QVariantMap>> sent;
    // The sink is shared by the whole process and this one holds a pointer to this object. Setting
    // it returns the sink before it, which the destructor puts back so that no later event is
    // written into a destroyed list.
    TelemetrySink previous = setTelemetrySink([this](const QString& event, const QVariantMap& properties) { sent.append({ event, properties }); });
    ~Recording() { setTelemetrySink(previous); }
};

TEST(Telemetry, NothingIsSentUntilTheUserOptsInAndReservedPropertiesWin)
{
    Recording r;
    captureTelemetryEvent(QStringLiteral("app_launched"), {}, r.settings);
    captureTelemetryException(QStringLiteral("git_push"), {}, r.settings);
    EXPECT_TRUE(r.sent.isEmpty()) << "opted out while nothing is stored";

    setTelemetryOptOut(false, r.settings);
    captureTelemetryEvent(QStringLiteral("pane_created"), { { QStringLiteral("app"), QStringLiteral("other") } }, r.settings);
    captureTelemetryException(QStringLiteral("git_push"), { { QStringLiteral("context"), QStringLiteral("x") }, { QStringLiteral("exitCode"), 1 } },
        r.settings);
    // Two and not four: the events raised while opted out were dropped, not queued for later. The
    // caller's "other" gives way to "tolva", and the caller's context "x" to the name passed as
    // first argument, while exitCode passes through unchanged.
    ASSERT_EQ(r.sent.size(), 2);
    EXPECT_EQ(r.sent[0].second, (QVariantMap { { QStringLiteral("app"), QStringLiteral("tolva") } }));
    EXPECT_EQ(r.sent[1].second, (QVariantMap { { QStringLiteral("app"), QStringLiteral("tolva") }, { QStringLiteral("context"), QStringLiteral("git_push") },
                                    { QStringLiteral("exitCode"), 1 } }));
}

TEST(Telemetry, AOnceOnlyEventRaisedWhileOptedOutIsNeverSentLater)
{
    Recording r;
    // This call sends nothing but still uses up the event's name, so the same call after opting in
    // stays silent too.
    captureTelemetryEventOnce(QStringLiteral("onboarding_completed"), {}, r.settings);
    setTelemetryOptOut(false, r.settings);
    captureTelemetryEventOnce(QStringLiteral("onboarding_completed"), {}, r.settings);
    EXPECT_TRUE(r.sent.isEmpty());

    // Once is counted by event name and not by properties, so the second call is dropped although
    // its "via" differs.
    captureTelemetryEventOnce(QStringLiteral("activated"), { { QStringLiteral("via"), QStringLiteral("commit") } }, r.settings);
    captureTelemetryEventOnce(QStringLiteral("activated"), { { QStringLiteral("via"), QStringLiteral("agent_session") } }, r.settings);
    ASSERT_EQ(r.sent.size(), 1);
    EXPECT_EQ(r.sent[0].second.value(QStringLiteral("via")), QStringLiteral("commit"));
}

} // namespace
} // namespace Settings
