/*
 * Checks how the activity store keeps one task per worktree folder and saves them as JSON. An
 * update that changes something shows in tasks() at once, emits tasksChanged and starts a 400 ms
 * wait; when that passes without another change, the file is written. Tests control time through a
 * fake timer source and a settable clock, but the write itself can land a little later, so they
 * wait for the file to appear. Deleting the file between steps makes a later write visible.
 */
#include "WorktreeActivity/WorktreeActivityStore.h"

#include "Common/DrainedAtExit.h"

#include "EventLoopTestSupport.h"
#include "FakeTimerSource.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using WorktreeActivity::WorktreeActivityStore;
using WorktreeActivityDomain::WorktreeTaskPhase;

namespace {

struct ActivityFixture : ::testing::Test {
    QTemporaryDir sandbox;
    QString file = sandbox.path() + "/data/tolva/worktree-activity.json";
    std::shared_ptr<Testing::FakeTimerSource> timers = std::make_shared<Testing::FakeTimerSource>();
    QDateTime clock = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 15), Qt::UTC);

    std::unique_ptr<WorktreeActivityStore> makeStore()
    {
        // The store asks for the time through this lambda, so a test moves time by assigning
        // clock. The lambda holds the fixture's address, so the store must not outlive the
        // fixture.
        return std::make_unique<WorktreeActivityStore>(file, [this] { return clock; }, timers);
    }
    QString folder(const QString& name)
    {
        QDir(sandbox.path()).mkpath(name);
        // The temporary folder may itself be reached through a link, so its path is resolved to
        // match the keys the store uses. The name is appended as given and must hold no links or
        // dots.
        return QDir(sandbox.path()).canonicalPath() + "/" + name;
    }
    void writeFile(const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    QJsonArray readFile() { return waitForFile() ? QJsonDocument::fromJson(readBytes()).array() : QJsonArray {}; }
    QByteArray readBytes()
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    bool waitForFile() { return Testing::processEventsUntil([this] { return QFile::exists(file); }, 5000); }
    // A store's last write, started as it went, lands before the sandbox goes.
    void TearDown() override { Common::finishDrainedWork(); }
};

TEST_F(ActivityFixture, RepeatedStateKeepsItsTimeAndWritesNothingWhileAChangedDetailIsSavedAfterTheDelay)
{
    auto store = makeStore();
    const QUrl worktree = QUrl::fromLocalFile(folder("wt"));
    store->update(worktree, WorktreeTaskPhase::working, QString("Fix the parser"), QString("Claude"), QString("Reading"));
    timers->advance(400);
    ASSERT_TRUE(waitForFile());
    QFile::remove(file);

    clock = clock.addSecs(30);
    QSignalSpy changed(store.get(), &WorktreeActivityStore::tasksChanged);
    store->update(worktree, WorktreeTaskPhase::working, QString("Fix the parser"), QString("Claude"), QString("Reading"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(store->task(worktree)->lastUpdated, clock.addSecs(-30));
    timers->advance(1000);
    store->flush().waitForFinished(); // the writer is idle: nothing was queued before the flush
    // Cleared again, so a file seen from here on comes from the next change.
    QFile::remove(file);

    store->update(worktree, WorktreeTaskPhase::working, QString("Fix the parser"), QString("Claude"), QString("Editing"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(store->task(worktree)->lastUpdated, clock);
    // 399 and 1 add up to the 400 ms delay, which pins its exact end.
    timers->advance(399);
    EXPECT_FALSE(QFile::exists(file));
    timers->advance(1);
    const QJsonArray written = readFile();
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written.at(0).toObject().value("task").toObject().value("detail").toString(), "Editing");
}

TEST_F(ActivityFixture, OneFolderReachedThroughALinkATrailingSlashOrDotComponentsIsOneEntry)
{
    auto store = makeStore();
    const QString real = folder("repo/wt");
    QFile::link(real, sandbox.path() + "/link");
    const QStringList spellings { real, real + "/", real + "/./", sandbox.path() + "/repo/../repo/wt", sandbox.path() + "/link" };
    WorktreeTaskPhase phase = WorktreeTaskPhase::idle;
    for (const QString& spelling : spellings) {
        // The phase flips on each round, since repeating the same state would be ignored and prove
        // nothing about the key.
        phase = phase == WorktreeTaskPhase::idle ? WorktreeTaskPhase::working : WorktreeTaskPhase::idle;
        store->update(QUrl::fromLocalFile(spelling), phase, {}, {}, {});
        EXPECT_EQ(store->tasks().size(), 1) << spelling.toStdString();
        EXPECT_EQ(store->tasks().begin().key(), real);
    }
    // A folder that is gone still has one cleaned key.
    EXPECT_EQ(WorktreeActivityStore::normalizedPath(QUrl::fromLocalFile("/no/such/./dir/../wt/")), "/no/such/wt");
}

TEST_F(ActivityFixture, ABurstOfChangesIsOneWriteOfTheLastStateWithOnlyThePresentKeysSortedAndPrivate)
{
    auto store = makeStore();
    const QUrl worktree = QUrl::fromLocalFile(folder("wt"));
    for (int i = 0; i < 10; ++i) {
        // The detail differs each time, so every update is a change and restarts the wait. After
        // ten steps of 100 ms a second has passed, well beyond 400 ms, and still nothing is
        // written.
        store->update(worktree, WorktreeTaskPhase::working, {}, {}, QString("step %1").arg(i));
        timers->advance(100);
        EXPECT_FALSE(QFile::exists(file)) << i;
    }
    store->update(worktree, WorktreeTaskPhase::yourTurn, {}, {}, {});
    timers->advance(399);
    EXPECT_FALSE(QFile::exists(file));
    timers->advance(1);
    ASSERT_TRUE(waitForFile());
    const QByteArray bytes = readBytes();
    const QJsonObject task = QJsonDocument::fromJson(bytes).array().at(0).toObject().value("task").toObject();
    // The last update carries no detail, which clears step 9 rather than keeping it; absent values
    // leave out their key.
    EXPECT_EQ(task.keys(), (QStringList { "lastUpdated", "phase" }));
    EXPECT_EQ(task["phase"].toString(), "yourTurn");
    EXPECT_EQ(task["lastUpdated"].toString(), "2026-03-01T09:30:15Z");
    // The order is checked in the bytes, because a parsed QJsonObject sorts its keys and would
    // hide it.
    EXPECT_LT(bytes.indexOf("\"path\""), bytes.indexOf("\"task\""));
    EXPECT_TRUE(bytes.contains(QByteArray("\n    "))) << "pretty-printed";
    // In Qt's permission flags 0x0070 stands for the group and 0x0007 for others.
    EXPECT_EQ(QFile::permissions(file) & 0x0077, 0) << "neither group nor others may read it";
}

TEST_F(ActivityFixture, PruneKeepsOnlyTheGivenFoldersAndAKeepAllPruneChangesNothing)
{
    auto store = makeStore();
    const QUrl a = QUrl::fromLocalFile(folder("a")), b = QUrl::fromLocalFile(folder("b"));
    store->update(a, WorktreeTaskPhase::done, {}, {}, {});
    store->update(b, WorktreeTaskPhase::error, {}, {}, {});
    store->flush().waitForFinished();
    QFile::remove(file);

    QSignalSpy changed(store.get(), &WorktreeActivityStore::tasksChanged);
    // Both stored folders are named, in another order and with one the store does not know, so
    // nothing is removed.
    store->prune({ b, a, QUrl::fromLocalFile(folder("c")) });
    timers->advance(1000);
    EXPECT_EQ(changed.count(), 0);
    store->prune({ b });
    EXPECT_EQ(store->tasks().keys(), QStringList { b.toLocalFile() });
    store->prune({});
    EXPECT_TRUE(store->tasks().isEmpty());
    timers->advance(400);
    EXPECT_TRUE(waitForFile());
    EXPECT_EQ(QJsonDocument::fromJson(readBytes()).array().size(), 0);
    // array() gives an empty array for anything that is not one, so the size alone would not show
    // that an array was written.
    EXPECT_TRUE(QJsonDocument::fromJson(readBytes()).isArray());
}

TEST_F(ActivityFixture, LoadingTakesTheLaterRecordOfAPathAndRejectsAWholeFileForOneBadRecordKeepingItAside)
{
    // The second record has a key named extra, which does not make it bad.
    const QByteArray good = R"([{"path":"/w","task":{"phase":"working","lastUpdated":"2026-01-02T03:04:05Z"}},
        {"path":"/w","task":{"phase":"needsApproval","goal":"g","agentKind":"Codex","detail":"d","lastUpdated":"2026-01-02T03:04:06Z","extra":1}}])";
    writeFile(good);
    auto store = makeStore();
    ASSERT_EQ(store->tasks().size(), 1);
    const auto task = store->tasks().value("/w");
    EXPECT_EQ(task.phase, WorktreeTaskPhase::needsApproval);
    EXPECT_EQ(task.agentKind, QString("Codex"));
    EXPECT_EQ(task.lastUpdated, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 6), Qt::UTC));

    // In order: an unknown phase next to a good record, a time without the T and the Z, no time,
    // no path, an object where an array is due, and broken JSON.
    const QList<QByteArray> bad {
        R"([{"path":"/w","task":{"phase":"working","lastUpdated":"2026-01-02T03:04:05Z"}},{"path":"/x","task":{"phase":"asleep","lastUpdated":"2026-01-02T03:04:05Z"}}])",
        R"([{"path":"/w","task":{"phase":"working","lastUpdated":"2026-01-02 03:04:05"}}])",
        R"([{"path":"/w","task":{"phase":"working"}}])",
        R"([{"task":{"phase":"working","lastUpdated":"2026-01-02T03:04:05Z"}}])",
        R"({"path":"/w"})",
        "[{",
    };
    for (const QByteArray& bytes : bad) {
        // Removes the copy of the round before, so the one read below comes from this store.
        QFile::remove(file + ".bad");
        writeFile(bytes);
        EXPECT_TRUE(makeStore()->tasks().isEmpty()) << bytes.constData();
        EXPECT_FALSE(QFile::exists(file));
        QFile aside(file + ".bad");
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), bytes);
    }
}

TEST_F(ActivityFixture, WithNoFileTheStoreStartsEmptyAndMakesFolderAndFileAtTheFirstChangeAndAGoneStoreStillSaves)
{
    {
        // The store goes out of scope with its wait still running, and the timers are not advanced
        // afterwards, so the write comes from its destruction.
        auto store = makeStore();
        EXPECT_TRUE(store->tasks().isEmpty());
        store->update(QUrl::fromLocalFile(folder("wt")), WorktreeTaskPhase::idle, QString("Goal"), {}, {});
    }
    const QJsonArray written = readFile();
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written.at(0).toObject().value("task").toObject().value("goal").toString(), "Goal");
    EXPECT_EQ(makeStore()->tasks().size(), 1);
}

} // namespace
