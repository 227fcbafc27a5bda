#include "FileSystemInfrastructure/FileChangeWatcher.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace FileSystemInfrastructure;
using namespace std::chrono_literals;

namespace {

// A clock the test moves by hand; the watcher reads its delays against it.
class ManualClock final : public FileChangeWatcherClock {
public:
    TimePoint now() const override { return TimePoint(std::chrono::milliseconds(now_.load())); }
    void advance(std::chrono::milliseconds by) { now_ += by.count(); }

private:
    std::atomic<std::int64_t> now_ { 1'000'000 };
};

// A watcher with a debounce of 150 ms on a manual clock, recording every notification.
class WatcherTest : public ::testing::Test {
protected:
    WatcherTest()
        : clock_(std::make_shared<ManualClock>())
        , watcher_(150, clock_)
    {
        watcher_.setOnChange([this](const QUrl& url) {
            std::lock_guard lock(mutex_);
            calls_.append(url.toLocalFile());
        });
    }

    // Moves the clock on and lets the watcher act on everything that is due.
    void advance(std::chrono::milliseconds by)
    {
        watcher_.synchronize();
        clock_->advance(by);
        watcher_.synchronize();
    }

    // Watches a path and waits until the watch is in place.
    void watch(const QString& path)
    {
        watcher_.watch(QUrl::fromLocalFile(path));
        watcher_.synchronize();
    }

    QStringList takeCalls()
    {
        watcher_.synchronize();
        std::lock_guard lock(mutex_);
        return std::exchange(calls_, {});
    }

    void append(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write(bytes);
    }

    TempTree tree_;
    std::shared_ptr<ManualClock> clock_;
    FileChangeWatcher watcher_;
    std::mutex mutex_;
    QStringList calls_;
};

} // namespace

TEST_F(WatcherTest, FoldsABurstOfWritesIntoOneCallAfterTheQuietTime)
{
    tree_.write("a.txt", "0");
    tree_.write("b.txt", "0");
    watch(tree_.path("a.txt"));
    watch(tree_.path("b.txt"));
    // Ten writes 10 ms apart, the last at 90 ms; then b at 100 ms.
    for (int i = 0; i < 10; ++i) {
        append(tree_.path("a.txt"), "x");
        advance(10ms);
    }
    append(tree_.path("b.txt"), "x");
    advance(139ms);
    EXPECT_EQ(takeCalls(), QStringList {});
    advance(1ms);
    EXPECT_EQ(takeCalls(), QStringList { tree_.path("a.txt") });
    advance(9ms);
    EXPECT_EQ(takeCalls(), QStringList {});
    advance(1ms);
    EXPECT_EQ(takeCalls(), QStringList { tree_.path("b.txt") });
    advance(1000ms);
    EXPECT_EQ(takeCalls(), QStringList {});
}

// A write every 100 ms for 12 s never leaves the quiet time: the file is reported every 500 ms
// while the writes go on, and nothing is left to report once they stop.
TEST_F(WatcherTest, AFileWrittenWithoutPauseIsReportedEveryHalfSecond)
{
    tree_.write("log.txt", "0");
    watch(tree_.path("log.txt"));
    QList<int> calledAt;
    int elapsed = 0;
    const auto step = [&] {
        advance(10ms);
        elapsed += 10;
        if (!takeCalls().isEmpty())
            calledAt.append(elapsed);
    };
    for (int write = 0; write < 120; ++write) {
        append(tree_.path("log.txt"), "x");
        for (int i = 0; i < 10; ++i)
            step();
    }
    for (int i = 0; i < 100; ++i)
        step();
    QList<int> expected;
    for (int at = 500; at <= 12'000; at += 500)
        expected.append(at);
    EXPECT_EQ(calledAt, expected);
}

TEST_F(WatcherTest, KeepsWatchingAFileSavedByRenamingOverIt)
{
    tree_.write("doc.txt", "v1");
    watch(tree_.path("doc.txt"));
    tree_.write("doc.txt.tmp", "v2");
    ASSERT_TRUE(::rename(tree_.path("doc.txt.tmp").toUtf8().constData(), tree_.path("doc.txt").toUtf8().constData()) == 0);
    advance(50ms); // the path is opened again
    EXPECT_EQ(watcher_.watchedCount(), 1);
    advance(100ms);
    EXPECT_EQ(takeCalls(), QStringList { tree_.path("doc.txt") });

    append(tree_.path("doc.txt"), " more");
    advance(150ms);
    EXPECT_EQ(takeCalls(), QStringList { tree_.path("doc.txt") });
}

// A file read before its watch was in place: a write or a delete in between is reported once
// the watch is asked for, a write long before the read is not.
TEST_F(WatcherTest, AFileWrittenOrDeletedSinceItsReadIsReportedOnceWatched)
{
    const QDateTime readFrom = QDateTime::currentDateTimeUtc();
    tree_.write("new.txt", "v2");
    tree_.write("old.txt", "v1");
    const QDateTime longAgo = readFrom.addSecs(-3600);
    struct timespec times[2] = { { longAgo.toSecsSinceEpoch(), 0 }, { longAgo.toSecsSinceEpoch(), 0 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, tree_.path("old.txt").toUtf8().constData(), times, 0), 0);

    watcher_.watch(QUrl::fromLocalFile(tree_.path("new.txt")), readFrom);
    watcher_.watch(QUrl::fromLocalFile(tree_.path("old.txt")), readFrom);
    watcher_.watch(QUrl::fromLocalFile(tree_.path("deleted.txt")), readFrom);
    watch(tree_.path("new.txt"));
    advance(149ms);
    EXPECT_EQ(takeCalls(), QStringList {});
    advance(1ms);
    QStringList calls = takeCalls();
    calls.sort();
    EXPECT_EQ(calls, (QStringList { tree_.path("deleted.txt"), tree_.path("new.txt") }));
    advance(1000ms);
    EXPECT_EQ(takeCalls(), QStringList {}) << "a watch asked for again without a time reports nothing";
}

TEST_F(WatcherTest, ReportsADeleteOnceAndStopsWatchingThePath)
{
    tree_.write("gone.txt", "x");
    watch(tree_.path("gone.txt"));
    // Held open, the file's inode outlives its name: the link count tells of the delete.
    const int held = ::open(tree_.path("gone.txt").toUtf8().constData(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_TRUE(QFile::remove(tree_.path("gone.txt")));
    advance(50ms);
    EXPECT_EQ(watcher_.watchedCount(), 0);
    advance(100ms);
    EXPECT_EQ(takeCalls(), QStringList { tree_.path("gone.txt") });
    ::close(held);
    advance(1000ms);
    EXPECT_EQ(takeCalls(), QStringList {});

    // Watched again once it exists.
    tree_.write("gone.txt", "back");
    watch(tree_.path("gone.txt"));
    append(tree_.path("gone.txt"), "!");
    advance(150ms);
    EXPECT_EQ(takeCalls(), QStringList { tree_.path("gone.txt") });
}

TEST_F(WatcherTest, ReportsAFolderForItsEntriesOnly)
{
    tree_.mkdir("dir");
    tree_.write("dir/existing.txt", "x");
    watch(tree_.path("dir"));

    append(tree_.path("dir/existing.txt"), "a write inside is not the folder's change");
    advance(150ms);
    EXPECT_EQ(takeCalls(), QStringList {});

    struct Step {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        { "add", [&] { tree_.write("dir/new.txt", "n"); } },
        { "rename", [&] { QFile::rename(tree_.path("dir/new.txt"), tree_.path("dir/renamed.txt")); } },
        { "remove", [&] { QFile::remove(tree_.path("dir/renamed.txt")); } },
        { "make a folder", [&] { tree_.mkdir("dir/sub"); } },
    };
    for (const Step& step : steps) {
        step.change();
        advance(150ms);
        EXPECT_EQ(takeCalls(), QStringList { tree_.path("dir") }) << step.what;
    }
}

TEST_F(WatcherTest, StandardizesUrlsAndWatchesOnlyWhatExists)
{
    tree_.write("b/file", "x");
    tree_.mkdir("a");
    watch(tree_.path("a/../b/file"));
    watch(tree_.path("b/file"));
    watch(tree_.path("missing"));
    EXPECT_EQ(watcher_.watchedCount(), 1);

    append(tree_.path("b/file"), "y");
    advance(150ms);
    EXPECT_EQ(takeCalls(), QStringList { tree_.path("b/file") });

    tree_.write("missing", "now here");
    advance(1000ms);
    EXPECT_EQ(takeCalls(), QStringList {});
    watch(tree_.path("missing"));
    EXPECT_EQ(watcher_.watchedCount(), 2);
}

TEST_F(WatcherTest, UnwatchCancelsPendingNotificationsAndReopens)
{
    tree_.write("a.txt", "0");
    tree_.write("b.txt", "0");
    watch(tree_.path("a.txt"));
    watch(tree_.path("b.txt"));
    append(tree_.path("a.txt"), "x");
    advance(100ms);
    watcher_.unwatch(QUrl::fromLocalFile(tree_.path("a.txt")));
    advance(1000ms);
    EXPECT_EQ(takeCalls(), QStringList {});
    EXPECT_EQ(watcher_.watchedCount(), 1);

    // A rename schedules a re-open; unwatchAll drops it, so the path is not watched again.
    QFile::rename(tree_.path("b.txt"), tree_.path("b.old"));
    tree_.write("b.txt", "new");
    watcher_.synchronize();
    watcher_.unwatchAll();
    advance(1000ms);
    EXPECT_EQ(watcher_.watchedCount(), 0);
    append(tree_.path("b.txt"), "x");
    advance(1000ms);
    EXPECT_EQ(takeCalls(), QStringList {});
}

TEST(FileChangeWatcher, CallsBackOnItsOwnThreadOnTheSystemClock)
{
    TempTree tree;
    tree.write("f", "0");
    std::mutex mutex;
    std::condition_variable called;
    int calls = 0;
    bool onCallerThread = false;
    const auto caller = std::this_thread::get_id();
    {
        FileChangeWatcher watcher(1);
        watcher.setOnChange([&](const QUrl&) {
            std::lock_guard lock(mutex);
            onCallerThread = std::this_thread::get_id() == caller;
            ++calls;
            called.notify_all();
        });
        watcher.watch(QUrl::fromLocalFile(tree.path("f")));
        watcher.synchronize();
        QFile file(tree.path("f"));
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("x");
        file.close();
        std::unique_lock lock(mutex);
        // The limit is a safety net for a broken build, not a timing the test relies on.
        EXPECT_TRUE(called.wait_for(lock, 10s, [&] { return calls > 0; }));
    }
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(onCallerThread);
}
