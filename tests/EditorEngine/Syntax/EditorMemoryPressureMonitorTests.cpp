/*
 * Drives a real memory-pressure monitor by injecting platform events into its source and records
 * what comes out on two channels: the monitor's own callback and the process-wide notice. The
 * monitor must be started before its source is asked for, since the events go in through that
 * source. The tests cover which events count as a rise, and how stopping or a quiet period makes
 * the next event count again.
 */
#include "EditorEngine/EditorMemoryPressure.h"
#include "EditorEngine/Syntax/EditorMemoryPressureMonitor.h"

#include "../../EventLoopTestSupport.h"
#include "SyntaxTestSupport.h"

#include <gtest/gtest.h>

using namespace EditorEngine;
using Level = EditorMemoryPressureLevel;
using PlatformLevel = Platform::MemoryPressureLevel;

namespace {

// A monitor whose source has trigger descriptors that never fire: events are injected through
// the source, as the kernel's would arrive. Records the callback's levels and the notices.
struct MonitorFixture : testing::Test {
    // A member of the fixture, so it outlives the monitor that each test body creates from its
    // options.
    SyntaxTesting::QuietPressure pressure;
    std::vector<Level> callbacks;
    std::vector<int> notices;
    QMetaObject::Connection noticeConnection;

    // Ten minutes is far longer than a test runs, so the level does not fall back in the middle of
    // one. The test about subsiding pressure passes its own short period.
    Platform::MemoryPressureSource::Options options(std::chrono::milliseconds quietPeriod = std::chrono::minutes(10))
    {
        return pressure.options(quietPeriod);
    }
    void SetUp() override
    {
        // The sender is shared by the whole process and outlives the fixture, so the connection is
        // kept and cut in TearDown. Otherwise a later notice would write into a destroyed fixture.
        noticeConnection = QObject::connect(&editorMemoryPressure(), &EditorMemoryPressure::memoryPressure, [this](int level) { notices.push_back(level); });
    }
    void TearDown() override { QObject::disconnect(noticeConnection); }
    void record(EditorMemoryPressureMonitor& monitor)
    {
        monitor.onPressure = [this](Level level) { callbacks.push_back(level); };
    }
};

} // namespace

TEST_F(MonitorFixture, ReportsEachRiseOnceWhileThePressureLasts)
{
    EditorMemoryPressureMonitor monitor(options());
    record(monitor);
    monitor.start();
    ASSERT_NE(monitor.source(), nullptr);

    monitor.source()->report(PlatformLevel::Warning);
    EXPECT_EQ(callbacks, std::vector<Level> { Level::warning });
    EXPECT_EQ(notices, std::vector<int> { 1 });
    // Only a level above the highest one reached so far is reported. After the first warning just
    // the first critical event qualifies, and the warning after it does not lower the current
    // level.
    monitor.source()->report(PlatformLevel::Warning);
    monitor.source()->report(PlatformLevel::Critical);
    monitor.source()->report(PlatformLevel::Warning);
    monitor.source()->report(PlatformLevel::Critical);
    EXPECT_EQ(callbacks, (std::vector<Level> { Level::warning, Level::critical }));
    EXPECT_EQ(notices, (std::vector<int> { 1, 2 }));
    EXPECT_EQ(monitor.currentLevel(), Level::critical);
}

TEST_F(MonitorFixture, ACriticalFirstEventIsReportedAloneAndNoCallbackStillPosts)
{
    EditorMemoryPressureMonitor monitor(options());
    // record() is left out on purpose: no callback is set, and the notice has to go out all the
    // same. The critical event is not preceded by a made-up warning.
    monitor.start();
    monitor.source()->report(PlatformLevel::Critical);
    monitor.source()->report(PlatformLevel::Warning);
    EXPECT_EQ(notices, std::vector<int> { 2 });
}

TEST_F(MonitorFixture, StartTwiceKeepsOneSourceAndStopStartReportsAgain)
{
    EditorMemoryPressureMonitor monitor(options());
    record(monitor);
    monitor.start();
    Platform::MemoryPressureSource* first = monitor.source();
    // Starting again while running keeps the source, so events go on reaching the same object.
    monitor.start();
    EXPECT_EQ(monitor.source(), first);
    monitor.source()->report(PlatformLevel::Warning);

    // Stopping forgets the level, which is why the same warning counts as a rise after the
    // restart. The source is asked for anew then instead of reusing the earlier pointer.
    monitor.stop();
    EXPECT_FALSE(monitor.isRunning());
    EXPECT_EQ(monitor.currentLevel(), Level::normal);
    monitor.start();
    monitor.source()->report(PlatformLevel::Warning);
    EXPECT_EQ(callbacks, (std::vector<Level> { Level::warning, Level::warning }));
}

TEST_F(MonitorFixture, OnceThePressureSubsidesALaterRiseIsReportedAgain)
{
    // Without this, the first critical event would be the last trim of the process.
    EditorMemoryPressureMonitor monitor(options(std::chrono::milliseconds(30)));
    record(monitor);
    monitor.start();
    monitor.source()->report(PlatformLevel::Critical);
    // The event loop has to run for the quiet period to end. The return to normal is silent:
    // neither list below has an entry for it.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return monitor.currentLevel() == Level::normal; }));
    monitor.source()->report(PlatformLevel::Warning);
    EXPECT_EQ(callbacks, (std::vector<Level> { Level::critical, Level::warning }));
    EXPECT_EQ(notices, (std::vector<int> { 2, 1 }));
}

TEST(EditorMemoryPressureLevel, ReadsOnlyItsThreeRawValues)
{
    EXPECT_EQ(editorMemoryPressureLevel(0), Level::normal);
    EXPECT_EQ(editorMemoryPressureLevel(2), Level::critical);
    // Numbers outside the range give no level instead of the nearest one.
    EXPECT_EQ(editorMemoryPressureLevel(3), std::nullopt);
    EXPECT_EQ(editorMemoryPressureLevel(-1), std::nullopt);
}
