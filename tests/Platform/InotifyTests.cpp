/*
 * Runs the inotify reader, and the notifier that brings it to the Qt event loop, against real
 * files in temporary folders. Most checks turn the kernel's events into short strings and compare
 * whole sequences, so a watch's mask decides exactly what a test expects. The reader is used in
 * two ways: drained on the test's own thread once the file operations are done, or blocked on in a
 * second thread until a wake ends it. With the notifier, batches arrive only while the test runs
 * the event loop.
 */
#include "Platform/InotifyNotifier.h"
#include "Platform/InotifyReader.h"
#include "PlatformTestSupport.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace Platform;
using PlatformTesting::processEventsUntil;

namespace {

// The bytes are buffered and reach the kernel when the file closes on return, so a short write
// gives one MODIFY, and empty bytes give none. An ASSERT here leaves only this helper, not the
// calling test.
void writeFile(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    ASSERT_TRUE(file.open(mode));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The events' kinds with their names, e.g. "CREATE a", for comparing whole sequences.
std::vector<std::string> describe(const std::vector<InotifyEvent>& events)
{
    // The table's order is the order of names joined by "|" when an event has several bits. Bits
    // not listed, such as IN_ISDIR, are left out of the text.
    static const std::pair<std::uint32_t, const char*> kinds[] = {{IN_CREATE, "CREATE"}, {IN_MODIFY, "MODIFY"},
        {IN_MOVED_FROM, "MOVED_FROM"}, {IN_MOVED_TO, "MOVED_TO"}, {IN_DELETE, "DELETE"}, {IN_IGNORED, "IGNORED"},
        {IN_CLOSE_WRITE, "CLOSE_WRITE"}, {IN_Q_OVERFLOW, "OVERFLOW"}};
    std::vector<std::string> out;
    for (const InotifyEvent& event : events) {
        std::string text;
        for (auto [bit, name] : kinds)
            if (event.mask & bit)
                text += text.empty() ? name : std::string("|") + name;
        if (!event.name.isEmpty())
            text += " " + event.fileName().toStdString();
        out.push_back(text);
    }
    return out;
}

// The kernel queues an event during the file operation that causes it, so a zero timeout is enough
// to find everything the test has done so far. The loop goes on until a wait finds nothing, since
// one read need not empty the queue.
std::vector<InotifyEvent> readAll(InotifyReader& reader)
{
    std::vector<InotifyEvent> events;
    while (reader.waitForEvents(std::chrono::milliseconds(0)) == InotifyReader::WaitResult::EventsReady) {
        auto more = reader.readEvents();
        events.insert(events.end(), more.begin(), more.end());
    }
    return events;
}

} // namespace

TEST(InotifyReader, DecodesAFolder_sEventsWithNamesAndPairsRenamesByCookie)
{
    QTemporaryDir dir;
    auto reader = InotifyReader::create();
    ASSERT_TRUE(reader) << reader.error().message().toStdString();
    auto watch = (*reader)->addWatch(dir.path(), IN_CREATE | IN_MODIFY | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE);
    ASSERT_TRUE(watch);

    writeFile(dir.filePath("a"), "one");
    writeFile(dir.filePath("a"), "two", QIODevice::Append);
    ASSERT_TRUE(QFile::rename(dir.filePath("a"), dir.filePath("caf\u00e9 b")));
    ASSERT_TRUE(QFile::remove(dir.filePath("caf\u00e9 b")));

    // The kernel folds the append's MODIFY into the unread identical one before it.
    const std::vector<InotifyEvent> events = readAll(**reader);
    EXPECT_EQ(describe(events), (std::vector<std::string>{"CREATE a", "MODIFY a", "MOVED_FROM a",
                                    "MOVED_TO caf\u00e9 b", "DELETE caf\u00e9 b"}));
    ASSERT_EQ(events.size(), 5u);
    for (const InotifyEvent& event : events)
        EXPECT_EQ(event.watch, *watch);
    // The two halves of a rename share a nonzero cookie, which is how a reader knows that "a"
    // became the new name; events outside a rename carry 0.
    EXPECT_NE(events[2].cookie, 0u);
    EXPECT_EQ(events[2].cookie, events[3].cookie);
    EXPECT_EQ(events[0].cookie, 0u);
}

TEST(InotifyReader, ReportsWatchFailuresWithTheirErrnoAndRemovalAsIgnored)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("file"), "x");
    auto reader = InotifyReader::create();
    ASSERT_TRUE(reader);

    auto missing = (*reader)->addWatch(dir.filePath("missing"), IN_MODIFY);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ENOENT);
    EXPECT_EQ(missing.error().operation, "inotify_add_watch");
    EXPECT_FALSE(missing.error().isResourceLimit());
    EXPECT_FALSE(missing.error().message().isEmpty());

    auto notFolder = (*reader)->addWatch(dir.filePath("file"), IN_MODIFY | IN_ONLYDIR);
    ASSERT_FALSE(notFolder);
    EXPECT_EQ(notFolder.error().code, ENOTDIR);

    // The same object watched twice shares one descriptor.
    auto first = (*reader)->addWatch(dir.filePath("file"), IN_MODIFY);
    // The path is spelled differently but leads to the same inode. Without IN_MASK_ADD the second
    // call replaces the mask, so this watch now reports IN_ATTRIB and no longer IN_MODIFY.
    auto again = (*reader)->addWatch(dir.path() + "/./file", IN_ATTRIB);
    ASSERT_TRUE(first && again);
    EXPECT_EQ(*first, *again);

    // The first removal makes the kernel queue IN_IGNORED, the single event read below; the second
    // fails because the descriptor no longer names a watch.
    EXPECT_TRUE((*reader)->removeWatch(*first));
    EXPECT_FALSE((*reader)->removeWatch(*first));
    const auto events = readAll(**reader);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].isWatchRemoved());
    EXPECT_EQ(events[0].watch, *first);
}

TEST(InotifyReader, ReportsAQueueOverflowAsTheLastEvent)
{
    QFile limitFile("/proc/sys/fs/inotify/max_queued_events");
    ASSERT_TRUE(limitFile.open(QIODevice::ReadOnly));
    const int limit = limitFile.readAll().trimmed().toInt();
    if (limit <= 0 || limit > 100000)
        GTEST_SKIP() << "max_queued_events is " << limit << ": too many files to create for an overflow";

    QTemporaryDir dir;
    auto reader = InotifyReader::create();
    ASSERT_TRUE(reader);
    ASSERT_TRUE((*reader)->addWatch(dir.path(), IN_CREATE));
    // Each empty file gives one CREATE under its own name, so no two events are merged. With a
    // limit of 16384, 16394 files are made: 16384 events are kept, the rest are dropped, and one
    // overflow marker makes 16385, the limit + 1 checked below.
    for (int i = 0; i < limit + 10; ++i)
        writeFile(dir.filePath(QString::number(i)), {});

    const auto events = readAll(**reader);
    ASSERT_FALSE(events.empty());
    EXPECT_TRUE(events.back().isOverflow());
    // An overflow concerns the whole queue, so it belongs to no watch and carries -1.
    EXPECT_EQ(events.back().watch, -1);
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const auto& e) { return e.isOverflow(); }), 1);
    EXPECT_EQ(static_cast<int>(events.size()), limit + 1);
}

TEST(InotifyReader, AReaderThreadGetsEventsAndIsStoppedByAWake)
{
    QTemporaryDir dir;
    auto created = InotifyReader::create();
    ASSERT_TRUE(created);
    InotifyReader& reader = **created;
    ASSERT_TRUE(reader.addWatch(dir.path(), IN_CLOSE_WRITE));

    // Nothing queued and no wake: a zero timeout times out.
    EXPECT_EQ(reader.waitForEvents(std::chrono::milliseconds(0)), InotifyReader::WaitResult::TimedOut);

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> seen;
    // Events are read and described before the lock is taken, so the mutex guards only the shared
    // list. Any result other than EventsReady ends the loop, which is how the wake stops it.
    std::thread loop([&] {
        while (reader.waitForEvents() == InotifyReader::WaitResult::EventsReady) {
            const auto names = describe(reader.readEvents());
            std::lock_guard lock(mutex);
            seen.insert(seen.end(), names.begin(), names.end());
            changed.notify_all();
        }
    });

    writeFile(dir.filePath("goal.txt"), "ship it");
    {
        std::unique_lock lock(mutex);
        // The predicate is checked under the lock before sleeping, so an event recorded before
        // this line is not missed.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return !seen.empty(); }));
        EXPECT_EQ(seen, std::vector<std::string>{"CLOSE_WRITE goal.txt"});
    }
    // The thread uses the reader and the locals above by reference, so it must be woken and joined
    // before they go out of scope.
    reader.wake();
    loop.join();

    // A wake that comes before the wait is kept for it.
    reader.wake();
    EXPECT_EQ(reader.waitForEvents(), InotifyReader::WaitResult::Woken);
}

TEST(InotifyNotifier, DeliversOnTheEventLoopAFileReplacedByRenameWatchedThroughItsFolder)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("settings.json");
    writeFile(target, "{}");

    auto notifier = InotifyNotifier::create();
    ASSERT_TRUE(notifier);
    // The watch is on the folder because a rename puts a new inode under the target's name; a
    // watch on the file itself would stay with the old one.
    ASSERT_TRUE((*notifier)->reader().addWatch(dir.path(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE));
    std::vector<InotifyEvent> events;
    // The handler runs while this same thread turns the event loop, so the list needs no lock.
    QObject::connect(notifier->get(), &InotifyNotifier::eventsRead,
        [&](const QList<InotifyEvent>& batch) { events.insert(events.end(), batch.begin(), batch.end()); });

    // An atomic save writes a temporary file beside the target and renames it over the target.
    QSaveFile save(target);
    ASSERT_TRUE(save.open(QIODevice::WriteOnly));
    save.write(R"({"tolva.editor.fontSize": 14})");
    ASSERT_TRUE(save.commit());

    // Looks through all events, since the temporary file can add its own before or around the
    // rename.
    ASSERT_TRUE(processEventsUntil([&] {
        return std::any_of(events.begin(), events.end(),
            [](const InotifyEvent& e) { return (e.mask & IN_MOVED_TO) && e.fileName() == "settings.json"; });
    }));

    writeFile(target, "{}", QIODevice::Append);
    ASSERT_TRUE(QFile::remove(target));
    ASSERT_TRUE(processEventsUntil([&] { return !events.empty() && (events.back().mask & IN_DELETE); }));
    // Only the last two are compared, leaving out what the save produced. The list already holds
    // the MOVED_TO and now ends in the DELETE, so stepping back two stays in range.
    const auto tail = describe({events.end() - 2, events.end()});
    EXPECT_EQ(tail, (std::vector<std::string>{"CLOSE_WRITE settings.json", "DELETE settings.json"}));
}
