#include "Platform/MemoryPressureSource.h"
#include "PlatformTestSupport.h"

#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>

#include <sys/socket.h>

#include <fcntl.h>
#include <unistd.h>

using namespace Platform;
using PlatformTesting::processEventsUntil;
using Level = MemoryPressureLevel;

namespace {

// What the source emitted, in order.
struct Recorded {
    std::vector<Level> reports;
    std::vector<Level> changes;

    explicit Recorded(MemoryPressureSource& source)
    {
        QObject::connect(&source, &MemoryPressureSource::pressureReported, [this](Level l) { reports.push_back(l); });
        QObject::connect(&source, &MemoryPressureSource::levelChanged, [this](Level l) { changes.push_back(l); });
    }
};

// Stands in for the kernel's trigger descriptors: a socket pair per trigger, whose far end sends
// an out-of-band byte to raise POLLPRI as a pressure event does.
struct FakeTriggers {
    std::vector<QByteArray> installed;
    std::vector<int> farEnds;
    // Triggers whose text starts with this are refused.
    QByteArray refuse;

    std::function<int(const QByteArray&)> opener()
    {
        return [this](const QByteArray& trigger) {
            if (!refuse.isEmpty() && trigger.startsWith(refuse))
                return -EPERM;
            int pair[2];
            if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
                return -errno;
            installed.push_back(trigger);
            farEnds.push_back(pair[1]);
            return pair[0];
        };
    }
    bool fire(size_t trigger) { return ::send(farEnds.at(trigger), "!", 1, MSG_OOB) == 1; }
    // Whether the source still holds the near end of a trigger.
    bool held(size_t trigger)
    {
        char byte;
        return ::recv(farEnds.at(trigger), &byte, 1, MSG_DONTWAIT) < 0 && errno == EAGAIN;
    }
    ~FakeTriggers()
    {
        for (int fd : farEnds)
            ::close(fd);
    }
};

// A meminfo file of the test's own.
struct FakeMeminfo {
    QTemporaryDir dir;
    QString path = dir.filePath("meminfo");
    void available(int kilobytesOfAMillion)
    {
        QSaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("MemTotal:        1000000 kB\nMemAvailable:   " + QByteArray::number(kilobytesOfAMillion) + " kB\n");
        ASSERT_TRUE(file.commit());
    }
};

MemoryPressureSource::Options fastOptions()
{
    MemoryPressureSource::Options options;
    options.quietPeriod = std::chrono::milliseconds(50);
    options.pollInterval = std::chrono::milliseconds(10);
    return options;
}

} // namespace

TEST(MemoryPressureSource, InstallsTwoStallTriggersAndMapsSomeToWarningAndFullToCritical)
{
    FakeTriggers fake;
    FakeMeminfo meminfo;
    meminfo.available(30000);
    MemoryPressureSource::Options options = fastOptions();
    options.openTrigger = fake.opener();
    options.meminfoPath = meminfo.path;
    MemoryPressureSource source(options);
    Recorded recorded(source);
    source.start();
    source.start();

    ASSERT_EQ(source.mode(), MemoryPressureSource::Mode::PressureStall);
    EXPECT_EQ(fake.installed, (std::vector<QByteArray>{"some 150000 2000000", "full 200000 2000000"}));
    if (!fake.fire(0))
        GTEST_SKIP() << "this kernel's Unix sockets carry no out-of-band data to stand in for a trigger";
    ASSERT_TRUE(processEventsUntil([&] { return source.level() == Level::Warning; }));
    ASSERT_TRUE(fake.fire(1));
    ASSERT_TRUE(processEventsUntil([&] { return source.level() == Level::Critical; }));
    // Pressure subsides: no event for the quiet period brings the level back.
    ASSERT_TRUE(processEventsUntil([&] { return source.level() == Level::Normal; }));
    EXPECT_EQ(recorded.reports, (std::vector<Level>{Level::Warning, Level::Critical}));
    EXPECT_EQ(recorded.changes, (std::vector<Level>{Level::Warning, Level::Critical, Level::Normal}));

    source.stop();
    EXPECT_EQ(source.mode(), MemoryPressureSource::Mode::Stopped);
    EXPECT_FALSE(fake.held(0));
    EXPECT_FALSE(fake.held(1));
}

// A machine busy reading files stalls with memory to spare: its stall events are no shortage, and
// nothing that listens (the terminals' scrollback, the editor's caches) gives anything up.
TEST(MemoryPressureSource, StallEventsCountOnlyWhileAvailableMemoryIsShort)
{
    FakeTriggers fake;
    FakeMeminfo meminfo;
    meminfo.available(600000);
    MemoryPressureSource::Options options = fastOptions();
    options.openTrigger = fake.opener();
    options.meminfoPath = meminfo.path;
    options.window = std::chrono::milliseconds(20);
    MemoryPressureSource source(options);
    Recorded recorded(source);
    source.start();
    ASSERT_EQ(source.mode(), MemoryPressureSource::Mode::PressureStall);
    if (!fake.fire(1))
        GTEST_SKIP() << "this kernel's Unix sockets carry no out-of-band data to stand in for a trigger";
    ASSERT_TRUE(fake.fire(0));
    // The events are ready at once: a turn of the loop takes both, and neither is a report.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(recorded.reports.empty());
    EXPECT_EQ(source.level(), Level::Normal);

    // Short of memory, the same stalls are reports (each trigger's notifier back after its window).
    meminfo.available(80000);
    ASSERT_TRUE(processEventsUntil([&] { return recorded.reports.size() == 2; }));
    EXPECT_TRUE(std::ranges::find(recorded.reports, Level::Critical) != recorded.reports.end());
}

TEST(MemoryPressureSource, ARisesAgainAfterFallingBackAndStopResetsTheLevel)
{
    MemoryPressureSource source(fastOptions());
    Recorded recorded(source);

    source.report(Level::Critical);
    source.report(Level::Warning); // a lesser event under a critical hold changes nothing yet
    EXPECT_EQ(source.level(), Level::Critical);
    ASSERT_TRUE(processEventsUntil([&] { return source.level() == Level::Normal; }));
    source.report(Level::Warning);
    EXPECT_EQ(source.level(), Level::Warning);
    source.stop();
    EXPECT_EQ(source.level(), Level::Normal);

    EXPECT_EQ(recorded.reports, (std::vector<Level>{Level::Critical, Level::Warning, Level::Warning}));
    // Falling from critical passes through warning while the later warning's hold outlasts it (by
    // the moment between the two reports, which may round to nothing).
    const std::vector<Level> direct{Level::Critical, Level::Normal, Level::Warning, Level::Normal};
    const std::vector<Level> stepped{Level::Critical, Level::Warning, Level::Normal, Level::Warning, Level::Normal};
    EXPECT_TRUE(recorded.changes == direct || recorded.changes == stepped);
}

TEST(MemoryPressureSource, PollsAvailableMemoryWhenATriggerIsRefusedAndFollowsEachReading)
{
    QTemporaryDir dir;
    const QString meminfo = dir.filePath("meminfo");
    auto writeMeminfo = [&](const QByteArray& text) {
        QSaveFile file(meminfo);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        ASSERT_TRUE(file.commit());
    };
    auto available = [&](int kilobytes) {
        writeMeminfo("MemTotal:        1000000 kB\nMemFree:          1000 kB\nMemAvailable:   "
            + QByteArray::number(kilobytes) + " kB\n");
    };
    available(500000);

    FakeTriggers fake;
    fake.refuse = "full";
    MemoryPressureSource::Options options = fastOptions();
    options.openTrigger = fake.opener();
    options.meminfoPath = meminfo;
    MemoryPressureSource source(options);
    Recorded recorded(source);
    source.start();
    ASSERT_EQ(source.mode(), MemoryPressureSource::Mode::Polling);
    EXPECT_FALSE(fake.held(0)) << "the accepted trigger is released when its partner is refused";

    struct Step {
        QByteArray meminfo;
        Level expected;
    };
    const Step steps[] = {
        {"MemTotal: 1000000 kB\nMemAvailable: 99999 kB\n", Level::Warning},
        {"MemTotal: 1000000 kB\nMemAvailable: 49999 kB\n", Level::Critical},
        // Unreadable contents leave the level as it was.
        {"MemTotal: 1000000 kB\n", Level::Critical},
        {"MemTotal: 1000000 kB\nMemAvailable: 80000 kB\n", Level::Warning},
        {"MemTotal: 1000000 kB\nMemAvailable: 100000 kB\n", Level::Normal},
    };
    for (const Step& step : steps) {
        writeMeminfo(step.meminfo);
        ASSERT_TRUE(processEventsUntil([&] { return source.level() == step.expected; })) << step.meminfo.toStdString();
    }
    EXPECT_EQ(recorded.changes, (std::vector<Level>{Level::Warning, Level::Critical, Level::Warning, Level::Normal}));
}

TEST(MemoryPressureSource, UsesTheKernelsTriggersWhereTheyAreAcceptedElsePolls)
{
    // The real pressure file: on kernels that accept an ordinary 2 s trigger the source uses it,
    // elsewhere it polls; either way it starts and stops cleanly.
    MemoryPressureSource source;
    source.start();
    const int fd = ::open("/proc/pressure/memory", O_RDWR | O_NONBLOCK | O_CLOEXEC);
    const bool accepted = fd >= 0 && ::write(fd, "some 150000 2000000", 20) > 0;
    if (fd >= 0)
        ::close(fd);
    EXPECT_EQ(source.mode(), accepted ? MemoryPressureSource::Mode::PressureStall : MemoryPressureSource::Mode::Polling);
    source.stop();
    EXPECT_EQ(source.mode(), MemoryPressureSource::Mode::Stopped);
}
