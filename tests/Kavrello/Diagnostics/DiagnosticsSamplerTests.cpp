/*
 * Drives the periodic sampler and the mirroring of internal bus events, and reads the results back
 * from the log's ring. With FakeClockLog the sampler runs inline: the test sets clock and process
 * readings, then advances the fake timers to trigger the ticks. Two tests use the real worker
 * thread and the real process readings instead, and so check only names and bounds. The mirror
 * test publishes on real buses and has to run the event loop before entries appear.
 */
#include "DiagnosticsTestSupport.h"

#include "../../EventLoopTestSupport.h"
#include "Kavrello/Events/KavrelloInternalEventBus.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace Kavrello {
namespace {

using DiagnosticsTesting::FakeClockLog;
using E = KavrelloDiagEvent;
using I = KavrelloInternalEvent;

// Picks one kind of event out of the ring, oldest first. The events are copied because the
// pointers from as() lead into a temporary snapshot that is gone after the loop.
template <typename Case>
QList<Case> all(const KavrelloDiagnostics& log)
{
    QList<Case> found;
    for (const KavrelloDiagEntry& entry : log.snapshot()) {
        if (const auto* event = entry.event.as<Case>())
            found.append(*event);
    }
    return found;
}

// Sends the sampler's automatic export to the test's own folder instead of the user's state
// folder. Other options keep their defaults; the folder has to outlive the log.
KavrelloDiagnostics::Options inFolder(const QTemporaryDir& folder)
{
    KavrelloDiagnostics::Options options;
    options.logsDirectory = folder.path();
    return options;
}

// ---- Sampler -------------------------------------------------------------------------------------

TEST(DiagnosticsSamplerTest, SamplesAtOnceThenEverySecondWithCpuOverTheInterval)
{
    FakeClockLog clock;
    // The CPU time starts at 10 seconds, not 0, so a first sample of 0 percent proves that it is
    // measured against a baseline.
    clock.readings = { 10.0, 64 * 1048576, 5 };
    clock.log->startSampler();
    // The first sample is taken against the baseline of the same instant.
    QList<E::ProcessSample> samples = all<E::ProcessSample>(*clock.log);
    ASSERT_EQ(samples.size(), 1);
    EXPECT_EQ(samples[0], (E::ProcessSample { 0, 64 * 1048576, 5 }));

    // The clock for measuring and the timers that trigger samples move separately. Here 3 CPU
    // seconds fall on 2 measured seconds, which gives 150 percent; values above 100 are valid
    // because several threads can run at once.
    clock.seconds += 2;
    clock.readings.cpuSeconds += 3;
    clock.scheduler->advance(1000);
    samples = all<E::ProcessSample>(*clock.log);
    ASSERT_EQ(samples.size(), 2);
    EXPECT_DOUBLE_EQ(samples[1].cpuPercent, 150);

    // A second start starts nothing more: one sample a second still.
    clock.log->startSampler();
    clock.scheduler->advance(1000);
    EXPECT_EQ(all<E::ProcessSample>(*clock.log).size(), 3);

    // While stopped, five seconds add nothing. Starting again adds one sample at once and another
    // after a second, so the count goes from 3 to 5.
    clock.log->stopSampler();
    clock.scheduler->advance(5000);
    EXPECT_EQ(all<E::ProcessSample>(*clock.log).size(), 3);
    clock.log->startSampler();
    clock.scheduler->advance(1000);
    EXPECT_EQ(all<E::ProcessSample>(*clock.log).size(), 5);
}

// Counts are gathered by name and start from zero after each tick. A second without renders leaves
// no entry rather than an empty one.
TEST(DiagnosticsSamplerTest, ASecondsRendersBecomeOneTickAndAQuietSecondNone)
{
    FakeClockLog clock;
    clock.log->startSampler();
    for (int i = 0; i < 3; ++i)
        clock.log->countRender(QStringLiteral("KavrelloShellView"));
    clock.log->countRender(QStringLiteral("KavrelloMainContent"));
    clock.scheduler->advance(1000);
    QList<E::RenderTick> ticks = all<E::RenderTick>(*clock.log);
    ASSERT_EQ(ticks.size(), 1);
    EXPECT_EQ(ticks[0].samples, (QMap<QString, qint64> { { QStringLiteral("KavrelloShellView"), 3 }, { QStringLiteral("KavrelloMainContent"), 1 } }));

    clock.scheduler->advance(1000);
    EXPECT_EQ(all<E::RenderTick>(*clock.log).size(), 1);
}

TEST(DiagnosticsSamplerTest, TheWholeRingIsExportedToDiagAutoEvery30Seconds)
{
    QTemporaryDir folder;
    FakeClockLog clock(inFolder(folder));
    clock.log->startSampler();
    const QString path = folder.path() + QStringLiteral("/diag-auto.jsonl");
    // One second short of the period no file may exist yet; the next second completes the 30 and
    // triggers the export.
    clock.scheduler->advance(29000);
    EXPECT_FALSE(QFile::exists(path));
    clock.scheduler->advance(1000);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The 30 samples of the first 29 seconds at least (the 30th second's may come after).
    EXPECT_GE(file.readAll().count('\n'), 30);
}

TEST(DiagnosticsSamplerTest, TheWorkerThreadSamplesUnderItsOwnName)
{
    QTemporaryDir folder;
    // No scheduler or clock is passed in, so the sampler runs on its real worker thread.
    KavrelloDiagnostics log(inFolder(folder));
    log.startSampler();
    // The first sample is taken before the start returns.
    const QList<KavrelloDiagEntry> entries = log.snapshot();
    log.stopSampler();
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_TRUE(entries.front().event.as<E::ProcessSample>());
    EXPECT_EQ(entries.front().threadName, "diagnostics");
    EXPECT_GT(entries.front().event.as<E::ProcessSample>()->residentBytes, 0u);
}

TEST(DiagnosticsSamplerTest, TheProcessReadingsCountAThreadThatStarts)
{
    // Other threads of the process (a sanitizer's, Qt's) may come and go meanwhile: a few tries.
    bool counted = false;
    for (int attempt = 0; attempt < 20 && !counted; ++attempt) {
        const KavrelloProcessReadings before = KavrelloProcessReadings::current();
        EXPECT_GT(before.residentBytes, 0u);
        std::atomic<bool> release = false;
        std::atomic<bool> started = false;
        // The extra thread spins until it is released, so it is certain to be alive during the
        // second reading.
        std::thread extra([&] {
            started = true;
            while (!release)
                std::this_thread::yield();
        });
        // Without this wait the second reading could be taken before the thread runs.
        while (!started)
            std::this_thread::yield();
        const KavrelloProcessReadings during = KavrelloProcessReadings::current();
        release = true;
        extra.join();
        // Total CPU time cannot go down, so this must hold in every attempt, while the exact
        // thread count needs to match in only one.
        EXPECT_GE(during.cpuSeconds, before.cpuSeconds);
        counted = during.threads == before.threads + 1;
    }
    EXPECT_TRUE(counted);
}

// ---- Mirror --------------------------------------------------------------------------------------

TEST(DiagnosticsMirrorTest, TheNewestBusIsMirroredAsTheTableSays)
{
    const QUuid a(QStringLiteral("3f2a9c1b-0000-4000-8000-000000000001"));
    const QUuid b(QStringLiteral("7e11aa02-0000-4000-8000-000000000002"));
    const TerminalDomain::TerminalPaneID pane("P-1");
    // Creation and closing become events of their own kind; the rest become notes. Lists are
    // reduced to their length: the closed area's list holds the same id twice and still gives
    // remaining=2.
    const std::vector<std::pair<KavrelloInternalEvent, KavrelloDiagEvent>> table = {
        { I::WorkspaceCreated { a }, E::WorkspaceAreaCreated { a, QString() } },
        { I::WorkspaceActivated { a, b }, E::Note { "bus.workspaceActivated id=3F2A9C1B prev=7E11AA02" } },
        { I::WorkspaceActivated { a, std::nullopt }, E::Note { "bus.workspaceActivated id=3F2A9C1B prev=nil" } },
        { I::WorkspaceClosed { b, { a, a } }, E::WorkspaceAreaClosed { b, "remaining=2" } },
        { I::WorkspaceTerminalLayoutChanged { a }, E::Note { "bus.workspaceTerminalLayoutChanged id=3F2A9C1B" } },
        { I::WorkspaceEditorVisibilityChanged { a, true }, E::Note { "bus.workspaceEditorVisibilityChanged id=3F2A9C1B visible=true" } },
        { I::WorkspaceRootsChanged { a, { QUrl("file:///x"), QUrl("file:///y"), QUrl("file:///z") } },
            E::Note { "bus.workspaceRootsChanged id=3F2A9C1B roots=3" } },
        { I::TerminalPaneClosed { pane, b }, E::Note { "bus.terminalPaneClosed pane=TerminalPaneID(rawValue: \"P-1\") area=7E11AA02" } },
        { I::TerminalPaneFocusRequested { pane }, E::Note { "bus.terminalPaneFocusRequested pane=TerminalPaneID(rawValue: \"P-1\")" } },
        { I::SessionRestoreCompleted { std::nullopt }, E::Note { "bus.sessionRestoreCompleted active=nil" } },
        { I::SessionPersistenceTickleRequested {}, E::Note { "bus.sessionPersistenceTickleRequested" } },
        { I::FocusTargetChanged {}, E::Note { "bus.focusTargetChanged" } },
    };
    KavrelloDiagnostics log;
    const auto first = KavrelloInternalEventBus::create();
    const auto second = KavrelloInternalEventBus::create();
    // A log follows one bus at a time, so following the second one has to end the subscription to
    // the first.
    log.followInternalEvents(first);
    log.followInternalEvents(second);
    for (const auto& [event, mirrored] : table) {
        // A decoy on the old bus before each real event: if the log still listened there, extra
        // entries would upset both count and order.
        first->publish(I::FocusTargetChanged {});
        second->publish(event);
    }
    // Entries arrive through the event loop, so the test waits for the expected number. The drain
    // after it lets surplus events arrive too, before the exact size is checked.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return log.snapshot().size() >= qsizetype(table.size()); }));
    Testing::drainPostedEvents();
    // Shows that the log really unsubscribed and does not merely ignore the old bus.
    EXPECT_EQ(first->subscriberCount(), 0);
    const QList<KavrelloDiagEntry> entries = log.snapshot();
    ASSERT_EQ(entries.size(), qsizetype(table.size()));
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(entries[qsizetype(i)].event, table[i].second) << i;
        EXPECT_EQ(entries[qsizetype(i)].threadName, "main");
    }
}

} // namespace
} // namespace Kavrello
