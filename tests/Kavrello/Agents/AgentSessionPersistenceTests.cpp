// The agent context store and its file.
#include "AgentTestSupport.h"

#include "Kavrello/Agents/AgentSessionPersistenceStore.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>


namespace Kavrello {
namespace {

using AgentTesting::mode;
using AgentTesting::TemporaryHome;

// The fixed time, in seconds, that the stores take for the present, so that ages and stamps come
// out exact.
constexpr double now = 2'000'000'000;
// Relative to the temporary home; with .bad added it is also where a file set aside is found.
const QString contexts = QStringLiteral(".tolva/sessions/contexts.json");

// A store on a temporary home, with a clock that stands still.
struct Store {
    explicit Store(const TemporaryHome& home, double clock = now)
        : store({ home.file(contexts), [clock] { return clock; } })
    {
    }
    // Only runs the event loop until the file has been read. The store begins reading by itself,
    // so a test can change contexts before calling this.
    bool load() { return Testing::processEventsUntil([&] { return store.isLoaded(); }); }
    AgentSessionPersistenceStore store;
};

// Leaves updatedAt alone, because the store stamps it from its clock in setContext().
PersistedAgentContext context(const QString& goal, std::optional<QString> worktree = std::nullopt)
{
    PersistedAgentContext c;
    c.sessionId = QStringLiteral("s-") + goal;
    c.kind = QStringLiteral("claude");
    c.goal = goal;
    c.worktreePath = std::move(worktree);
    return c;
}

QByteArray fileOf(const QJsonObject& object)
{
    return QJsonDocument(object).toJson();
}

// The least a file's context needs to be read back: the three counts and a time. Without the
// counts an entry is rejected, as the test of unreadable files shows.
QJsonObject stored(double updatedAt, const char* worktree = nullptr)
{
    QJsonObject object { { "diffAdditions", 1 }, { "diffDeletions", 2 }, { "diffFilesChanged", 3 }, { "updatedAt", updatedAt } };
    if (worktree)
        object.insert("worktreePath", worktree);
    return object;
}

TEST(AgentSessionPersistence, WritesOneSortedPrivateFileAndReadsItBack)
{
    TemporaryHome home;
    {
        // The scope ends this store before the file is examined and a second store opens it.
        Store s(home);
        ASSERT_TRUE(s.load());
        EXPECT_FALSE(home.exists(contexts)) << "nothing is written before a change";
        s.store.setContext(context("first", "/work/api"), "session:s-first");
        s.store.setContext(context("second"), "wt:/work/web");
        ASSERT_TRUE(Testing::processEventsUntil([&] { return s.store.completedWrites() == 1; }));
        // Waits for any file work still under way, so a second write would show in the count
        // below.
        s.store.waitForFileWork();
        EXPECT_EQ(s.store.completedWrites(), 1) << "two changes within 0.5 s: one write";
        EXPECT_FALSE(s.store.isSaveScheduled());
    }
    const QJsonObject file = QJsonDocument::fromJson(home.read(contexts)).object();
    EXPECT_EQ(file.keys(), (QStringList { "session:s-first", "wt:/work/web" }));
    const QJsonObject first = file["session:s-first"].toObject();
    EXPECT_EQ(first.keys(), (QStringList { "diffAdditions", "diffDeletions", "diffFilesChanged", "goal", "kind", "sessionId", "updatedAt", "worktreePath" }))
        << "absent optionals are left out, the counts always written";
    EXPECT_EQ(first["updatedAt"].toDouble(), now);
    // Checked in the raw bytes, because once parsed a whole number and a fraction of equal value
    // look alike.
    EXPECT_TRUE(home.read(contexts).contains("\"diffAdditions\": 0,")) << "counts are integers";
    EXPECT_EQ(mode(home.file(contexts)), 0600) << "prompts and tool targets are the user's alone";
    EXPECT_EQ(mode(home.file(".tolva/sessions")), 0700);

    // This clock is 10 s ahead, yet the context is expected with the first store's time: reading a
    // file does not stamp its contexts anew.
    Store again(home, now + 10);
    ASSERT_TRUE(again.load());
    PersistedAgentContext expected = context("first", "/work/api");
    expected.updatedAt = now;
    EXPECT_EQ(again.store.context("session:s-first"), expected);
    EXPECT_EQ(again.store.latestContext(QUrl::fromLocalFile("/work/api/"))->goal, "first") << "compared without the trailing slash";
    // The key holds this very path, but the lookup goes by the field and not by the key.
    EXPECT_EQ(again.store.latestContext(QUrl::fromLocalFile("/work/web")), std::nullopt) << "a context without worktreePath never matches";
    // Removing a key that is not there is no change, so no save is scheduled; removing one that
    // exists schedules it.
    again.store.removeContext("session:missing");
    EXPECT_FALSE(again.store.isSaveScheduled());
    again.store.removeContext("wt:/work/web");
    EXPECT_TRUE(again.store.isSaveScheduled());
}

TEST(AgentSessionPersistence, AnUnreadableFileIsKeptAsideWithWhatCouldBeRead)
{
    TemporaryHome home;
    // One good context, one without its counts, and a launch command only a file can hold.
    QJsonObject good = stored(now - 5);
    good.insert("launchCommand", QJsonObject { { "executable", "/bin/claude" }, { "arguments", QJsonArray { "--resume", "x" } } });
    const QByteArray original = fileOf({ { "session:good", good }, { "session:bad", QJsonObject { { "updatedAt", now } } } });
    // The second entry has a time but no counts. One bad entry is enough to have the whole file
    // copied aside, while the good entry is still loaded.
    home.write(contexts, original);
    Store s(home);
    ASSERT_TRUE(s.load());
    EXPECT_EQ(home.read(contexts + ".bad"), original);
    ASSERT_TRUE(s.store.context("session:good"));
    EXPECT_EQ(s.store.context("session:good")->launchCommand->arguments, (QStringList { "--resume", "x" }));
    EXPECT_EQ(s.store.context("session:bad"), std::nullopt);
    s.store.saveNow();
    s.store.waitForFileWork();
    EXPECT_EQ(home.read(contexts + ".bad"), original) << "never overwritten by the save";
    // The launch command came only from the file, so finding it here means it survived both the
    // reading and the save.
    EXPECT_TRUE(QJsonDocument::fromJson(home.read(contexts)).object()["session:good"].toObject().contains("launchCommand"));

    TemporaryHome broken;
    broken.write(contexts, "{ not json");
    Store t(broken);
    ASSERT_TRUE(t.load());
    EXPECT_TRUE(t.store.recentContexts().isEmpty());
    EXPECT_EQ(broken.read(contexts + ".bad"), "{ not json");

    // Something there that cannot be opened as a file goes aside too, and saves work again.
    TemporaryHome blocked;
    // Writing a file below this path makes contexts.json itself a directory, which cannot be read
    // or replaced as a file.
    blocked.write(contexts + "/inside", "x");
    Store u(blocked);
    ASSERT_TRUE(u.load());
    EXPECT_EQ(blocked.read(contexts + ".bad/inside"), "x");
    u.store.setContext(context("after"), "session:after");
    u.store.saveNow();
    u.store.waitForFileWork();
    EXPECT_TRUE(QJsonDocument::fromJson(blocked.read(contexts)).object().contains("session:after"));
}

TEST(AgentSessionPersistence, MemoryWinsOverTheFileAndWritesKeepTheirOrder)
{
    TemporaryHome home;
    PersistedAgentContext old = context("from the file");
    QJsonObject json = old.toJson();
    // Gives the file's version a real but older time, so it is neither too old to keep nor without
    // a time.
    json.insert("updatedAt", now - 100);
    home.write(contexts, fileOf({ { "session:k", json }, { "session:other", stored(now - 50) } }));
    Store s(home);
    // Set before the file has been read, so both memory and file have this key when the loading
    // ends. The file's other key is simply added.
    s.store.setContext(context("in memory"), "session:k");
    ASSERT_TRUE(s.load());
    EXPECT_EQ(s.store.context("session:k")->goal, "in memory");
    EXPECT_TRUE(s.store.context("session:other"));

    // Each save is a snapshot; the last one asked for is the one on disk.
    for (int i = 0; i < 30; ++i) {
        s.store.setContext(context(QString::number(i)), "session:k");
        s.store.saveNow();
    }
    // Waits for all the saves asked for above. The loop ends at 29, so any other goal on disk
    // would mean that an older snapshot was written last.
    s.store.waitForFileWork();
    EXPECT_EQ(QJsonDocument::fromJson(home.read(contexts)).object()["session:k"].toObject()["goal"].toString(), "29");
}

TEST(AgentSessionPersistence, PrunesByAgeAndCount)
{
    TemporaryHome home;
    constexpr double age = AgentSessionPersistenceStore::maximumAge;
    // The limit itself still counts as young enough: an age equal to the maximum stays, and one
    // second more is dropped.
    QJsonObject file { { "session:exactly-90-days", stored(now - age) }, { "session:a-second-older", stored(now - age - 1) },
        { "session:timeless", stored(0) } };
    home.write(contexts, fileOf(file));
    Store aged(home);
    ASSERT_TRUE(aged.load());
    EXPECT_TRUE(aged.store.context("session:exactly-90-days"));
    EXPECT_FALSE(aged.store.context("session:a-second-older"));
    EXPECT_TRUE(aged.store.context("session:timeless")) << "no time, no age";

    // With the 300 below this makes 301 contexts, one more than are kept.
    QJsonObject many { { "session:timeless", stored(0) } };
    for (int i = 0; i < 300; ++i)
        many.insert(QStringLiteral("session:%1").arg(i), stored(now - 1000 + i, "/w"));
    home.write(contexts, fileOf(many));
    Store full(home);
    ASSERT_TRUE(full.load());
    EXPECT_EQ(full.store.recentContexts().size(), 300);
    EXPECT_FALSE(full.store.context("session:timeless")) << "over 300: the ones without a time go first";
    // The newest comes first by time, now - 1000 + 299. By key, session:99 would sort after it, so
    // the order does not come from the names.
    EXPECT_EQ(full.store.recentContexts().front().first, "session:299");
    EXPECT_EQ(full.store.latestContext(QUrl::fromLocalFile("/w"))->updatedAt, now - 1000 + 299);
    // Stamped with now, it is newer than all the others, whose times run from now - 1000 to now -
    // 701. The oldest of these, session:0, has to make room.
    full.store.setContext(context("new"), "session:new");
    full.store.saveNow();
    EXPECT_FALSE(full.store.context("session:0")) << "the 301st context pushes out the oldest";
}

} // namespace
} // namespace Kavrello
