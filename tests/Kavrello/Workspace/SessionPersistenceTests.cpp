/*
 * These tests pin down how a window's session is encoded, written with a delay, set aside when
 * unreadable, and restored, and how the list of open windows is kept. One fixed snapshot feeds
 * most of them: it is encoded, altered as JSON or written to a temporary folder, then read back
 * through the persistence functions or the store. Store tests move time by hand through the
 * fixture's timers, but the session writer is shared, so they wait for it to go idle before they
 * look for a file it may have written. Coordinator tests prepare a folder first, because the
 * constructor already reads the list, migrates and sweeps.
 */
#include "Kavrello/Workspace/WindowSessionCoordinator.h"
#include "WorkspaceTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using namespace TerminalDomain;
using WorkspaceTesting::StoreFixture;

// Fixed ids, because they end up in the checked-in files: changing a digit here changes the
// expected bytes.
const QUuid areaA = QUuid::fromString(QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000A"));
const QUuid areaB = QUuid::fromString(QStringLiteral("0A1B2C3D-0000-4000-8000-00000000000B"));
// The first window id has no letters and the second has many, so only the second shows which
// letter case the window list is written in.
const QUuid windowA = QUuid::fromString(QStringLiteral("11111111-2222-4333-8444-555555555555"));
const QUuid windowB = QUuid::fromString(QStringLiteral("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee"));

// A file that cannot be opened and an empty one both give empty bytes. A test that must tell them
// apart checks isEmpty() or QFile::exists() as well.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces whatever the file held. The function returns void because ASSERT_TRUE needs that; a
// failed open leaves only this function, and the calling test carries on. The bytes are flushed
// when the QFile goes out of scope, so a read after the call sees them.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A window with two workspaces, a split, an editor state, ratios and a focus of each kind.
KavrelloSessionSnapshot fixedSnapshot()
{
    KavrelloSessionSnapshot snapshot;
    // A constant UTC time without milliseconds keeps the encoded bytes the same on every run and
    // in every time zone.
    snapshot.timestamp = QDateTime(QDate(2026, 12, 14), QTime(1, 2, 3), Qt::UTC);
    snapshot.shellLayout.leftPanel = { true, 240, QStringLiteral("terminal-tabs") };
    // The second area is the active one, so code that simply took the first would be noticed.
    snapshot.activeWorkspaceAreaID = areaB;
    KavrelloWorkspaceArea first;
    first.id = areaA;
    first.title = QStringLiteral("Neon Deck");
    first.rootURL = QUrl::fromLocalFile("/home/u/src");
    first.terminalLayout.root = TerminalLayoutNode::split(TerminalSplitAxis::vertical, TerminalLayoutNode::pane("P1"), TerminalLayoutNode::pane("P2"));
    // P1 fills the two optional last arguments and P2 leaves them out, so both forms of a pane are
    // encoded.
    first.terminalLayout.panes.insert("P1", TerminalPane("P1", "zsh", QUrl::fromLocalFile("/home/u/src"), QStringLiteral("abc-1"), QStringLiteral("claude")));
    first.terminalLayout.panes.insert("P2", TerminalPane("P2", "vim", QUrl::fromLocalFile("/home/u/src/lib")));
    first.terminalLayout.focusedPaneID = TerminalPaneID("P2");
    first.preferredFocus = KavrelloWorkspacePreferredFocus::terminalPane("P2");
    KavrelloWorkspaceArea second;
    second.id = areaB;
    second.title = QStringLiteral("Moon Base");
    // The space has to survive the trip through a URL, where it is written as %20, as in the
    // editor state below.
    second.rootURL = QUrl::fromLocalFile("/tmp/w x");
    second.terminalLayout.root = TerminalLayoutNode::pane("P3");
    second.terminalLayout.panes.insert("P3", TerminalPane("P3", "", QUrl::fromLocalFile("/tmp/w x")));
    second.terminalLayout.focusedPaneID = TerminalPaneID("P3");
    second.isEditorAreaVisible = true;
    second.mainEditorTerminalSplitRatio = 0.7;
    second.preferredFocus = KavrelloWorkspacePreferredFocus::editorPanel();
    snapshot.workspaceAreas = { first, second };
    snapshot.editorWindowStates.insert(areaB, QJsonDocument::fromJson(R"({"groups":[{"group":{"tabs":[{"url":"file:///tmp/w%20x/a"}]}}]})").object());
    // Equal to the active area's own ratio, so the window's value and the area's do not contradict
    // each other in the fixed snapshot.
    snapshot.mainEditorTerminalSplitRatio = 0.7;
    // The key is made of the split's axis and the ids of its two panes, so it belongs to the P1
    // and P2 split of the first area.
    snapshot.terminalSplitRatios.insert(QStringLiteral("vertical:P1|P2"), 0.4);
    return snapshot;
}

// Checks both directions against the stored bytes: encoding must give exactly the golden file, and
// decoding that file must give an equal snapshot. A round trip alone would not notice a format
// change made to encoder and decoder together.
TEST(KavrelloSessionSnapshot, AFixedWindowEncodesToTheCheckedInFiles)
{
    const KavrelloSessionSnapshot snapshot = fixedSnapshot();
    // TOLVA_WRITE_GOLDEN=1 rewrites the files after a deliberate change of the format.
    if (qEnvironmentVariableIsSet("TOLVA_WRITE_GOLDEN")) {
        // The comparisons below still run after a rewrite, but then against the bytes just
        // written, so such a run says nothing about the former format.
        writeFile(QStringLiteral(TOLVA_WORKSPACE_GOLDEN_DIR "/window.json"), snapshot.encoded());
        QTemporaryDir manifest;
        // writeManifest chooses the file name itself and takes only a folder, so the list is made
        // in a temporary folder and its bytes are copied from there.
        WindowSessionCoordinator::writeManifest({ windowA, windowB }, manifest.path());
        writeFile(QStringLiteral(TOLVA_WORKSPACE_GOLDEN_DIR "/windows.json"), readFile(manifest.filePath("windows.json")));
    }
    const QByteArray golden = readFile(QStringLiteral(TOLVA_WORKSPACE_GOLDEN_DIR "/window.json"));
    // Stops here when the golden file is missing, since readFile would otherwise pass empty bytes
    // on to the comparisons.
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(snapshot.encoded(), golden);
    EXPECT_EQ(KavrelloSessionSnapshot::decoded(golden), snapshot);

    QTemporaryDir folder;
    WindowSessionCoordinator::writeManifest({ windowA, windowB }, folder.path());
    EXPECT_EQ(readFile(folder.filePath("windows.json")), readFile(QStringLiteral(TOLVA_WORKSPACE_GOLDEN_DIR "/windows.json")));
    // The summary shortens the active id to its first group, in upper case, and prints the ratio
    // with two decimals, so 0.7 reads 0.70.
    EXPECT_EQ(snapshot.summary(), "v1 areas=2 active=0A1B2C3D editor=true mainRatio=0.70");
}

// Most rows start from a valid encoding and change just what their name says, so the verdict rests
// on that change alone.
TEST(KavrelloSessionSnapshot, DecodingTable)
{
    const QJsonObject good = QJsonDocument::fromJson(fixedSnapshot().encoded()).object();
    // Works on a copy of the good object, so no row sees the change made by another.
    const auto with = [&](const std::function<void(QJsonObject&)>& change) {
        QJsonObject object = good;
        change(object);
        return QJsonDocument(object).toJson();
    };
    // toArray() and toObject() return copies. The changed area has to go back into the array and
    // the array back into the object, or the change would be lost.
    const auto firstArea = [](QJsonObject& object, const std::function<void(QJsonObject&)>& change) {
        QJsonArray areas = object["workspaceAreas"].toArray();
        QJsonObject area = areas[0].toObject();
        change(area);
        areas[0] = area;
        object["workspaceAreas"] = areas;
    };
    struct Row {
        const char* name;
        QByteArray bytes;
        bool decodes;
    };
    // The rows draw the line between tolerated and refused input: absent optional members, unknown
    // members and lower-case ids decode, while a missing required member or a malformed value
    // rejects the whole snapshot instead of being replaced by a default.
    const Row rows[] = {
        { "not JSON", "{\"version\":", false },
        { "an array", "[]", false },
        { "no split ratios", with([](QJsonObject& o) { o.remove("terminalSplitRatios"); }), false },
        { "no active id or main ratio", with([](QJsonObject& o) {
              o.remove("activeWorkspaceAreaID");
              o.remove("mainEditorTerminalSplitRatio");
          }),
            true },
        { "unknown member", with([](QJsonObject& o) { o.insert("later", 1); }), true },
        { "bad date", with([](QJsonObject& o) { o["timestamp"] = "yesterday"; }), false },
        { "lower-case ids", with([](QJsonObject& o) { o["activeWorkspaceAreaID"] = o["activeWorkspaceAreaID"].toString().toLower(); }), true },
        { "bad UUID", with([](QJsonObject& o) { o["activeWorkspaceAreaID"] = "not-a-uuid"; }), false },
        { "editor states keyed by id", with([](QJsonObject& o) { o["editorWindowStates"] = QJsonObject { { areaA.toString(QUuid::WithoutBraces), QJsonObject {} } }; }), true },
        { "odd editor state array", with([](QJsonObject& o) { o["editorWindowStates"] = QJsonArray { areaA.toString(QUuid::WithoutBraces) }; }), false },
        { "two focus cases", with([&](QJsonObject& o) { firstArea(o, [](QJsonObject& a) { a["preferredFocus"] = QJsonObject { { "leftPanel", QJsonObject {} }, { "rightPanel", QJsonObject {} } }; }); }), false },
        { "terminal focus without _0", with([&](QJsonObject& o) { firstArea(o, [](QJsonObject& a) { a["preferredFocus"] = QJsonObject { { "terminalPane", QJsonObject {} } }; }); }), false },
        { "area without title", with([&](QJsonObject& o) { firstArea(o, [](QJsonObject& a) { a.remove("title"); }); }), false },
    };
    for (const Row& row : rows)
        EXPECT_EQ(KavrelloSessionSnapshot::decoded(row.bytes).has_value(), row.decodes) << row.name;

    struct RatioRow {
        QJsonValue stored;
        double read;
    };
    // A stored ratio is limited to the range 0.15 to 0.85, both ends included: 2.0 reads as 0.85
    // and -1 as 0.15. An absent or null ratio reads as 0.5.
    const RatioRow ratios[] = { { QJsonValue::Undefined, 0.5 }, { QJsonValue::Null, 0.5 }, { 2.0, 0.85 }, { -1, 0.15 }, { 0.15, 0.15 }, { 0.85, 0.85 } };
    for (const RatioRow& ratio : ratios) {
        const auto decoded = KavrelloSessionSnapshot::decoded(with([&](QJsonObject& o) {
            firstArea(o, [&](QJsonObject& a) {
                a.remove("mainEditorTerminalSplitRatio");
                // Undefined stands for a member that is not in the file at all, while Null is
                // written out as null.
                if (!ratio.stored.isUndefined())
                    a["mainEditorTerminalSplitRatio"] = ratio.stored;
                // The decoder tidies the path: "src/.." cancels out and "." is dropped, which
                // leaves /home/u/lib/x.
                a["rootURL"] = "file:///home/u/src/../lib/./x";
                // An unknown key beside one known focus case is ignored, unlike the row above with
                // two known cases, which is refused.
                a["preferredFocus"] = QJsonObject { { "leftPanel", QJsonObject {} }, { "later", 1 } };
                // A plain string under this key does not stop the area from decoding.
                a["navigationSnapshot"] = "ignored";
            });
        }));
        ASSERT_TRUE(decoded.has_value());
        const KavrelloWorkspaceArea& area = decoded->workspaceAreas.front();
        EXPECT_DOUBLE_EQ(area.mainEditorTerminalSplitRatio, ratio.read);
        EXPECT_EQ(area.rootURL, QUrl::fromLocalFile("/home/u/lib/x"));
        EXPECT_EQ(area.preferredFocus, KavrelloWorkspacePreferredFocus::leftPanel());
    }
}

// A file that load cannot use is moved out of the way under the first free name, ".bad" and then
// ".bad.1", so a later save to the normal path cannot destroy it.
TEST(KavrelloSessionPersistence, UnreadableFilesAreKeptAsideAndNothingOverwritesThem)
{
    QTemporaryDir folder;
    const QUuid id = QUuid::createUuid();
    const QString path = KavrelloSessionPersistence::filePath(id, folder.path());
    EXPECT_EQ(KavrelloSessionPersistence::load(id, folder.path()), std::nullopt) << "no file";

    QByteArray newer = fixedSnapshot().encoded();
    // Depends on the encoder's exact spelling, with one space after the colon. If nothing matched,
    // the file would stay at version 1, load would succeed and the next expectation would fail.
    newer.replace("\"version\": 1", "\"version\": 2");
    writeFile(path, newer);
    EXPECT_EQ(KavrelloSessionPersistence::load(id, folder.path()), std::nullopt);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(readFile(path + ".bad"), newer);

    writeFile(path, "{ broken");
    EXPECT_EQ(KavrelloSessionPersistence::load(id, folder.path()), std::nullopt);
    EXPECT_EQ(readFile(path + ".bad"), newer) << "an earlier copy is never overwritten";
    EXPECT_EQ(readFile(path + ".bad.1"), "{ broken");

    KavrelloSessionSnapshot empty = fixedSnapshot();
    // A snapshot without areas is well formed, yet load reports it as nothing to restore.
    empty.workspaceAreas.clear();
    writeFile(path, empty.encoded());
    EXPECT_EQ(KavrelloSessionPersistence::load(id, folder.path()), std::nullopt);
    writeFile(path, fixedSnapshot().encoded());
    EXPECT_EQ(KavrelloSessionPersistence::load(id, folder.path()), fixedSnapshot());
}

// Two delays follow each other: 380 ms without a change before the store hands its snapshot over,
// then 1500 ms before the file is written. The steps stop one millisecond short of each limit to
// pin it down.
TEST(KavrelloSessionPersistence, DebouncedWritesDeletionAndFlush)
{
    StoreFixture f;
    KavrelloWorkspaceStore& store = *f.store;
    store.createWorkspaceArea();
    f.timers->advance(379);
    EXPECT_FALSE(store.sessionPersistence().hasPendingSave()) << "handed over 0.38 s after the last change";
    // Each rename starts the 380 ms again, so the hand-over comes 380 ms after "Second" and not
    // after the creation or "First".
    store.renameWorkspaceArea(*store.activeWorkspaceAreaID(), "First");
    f.timers->advance(100);
    store.renameWorkspaceArea(*store.activeWorkspaceAreaID(), "Second");
    f.timers->advance(380);
    EXPECT_TRUE(store.sessionPersistence().hasPendingSave());
    f.timers->advance(1499);
    // Without this wait, a missing file could merely mean that the writer had not got round to it
    // yet.
    KavrelloSessionWriter::shared().waitUntilIdle();
    EXPECT_FALSE(QFile::exists(f.sessionFile())) << "written 1.5 s after the hand-over";
    f.timers->advance(1);
    KavrelloSessionWriter::shared().waitUntilIdle();
    auto written = KavrelloSessionPersistence::load(store.sessionID(), f.directory);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->workspaceAreas.front().title, "Second");

    // A window closed with writes still queued: its file is not written again.
    store.renameWorkspaceArea(*store.activeWorkspaceAreaID(), "Third");
    // Brings "Third" past the first delay, so that a write is already queued when the session is
    // cancelled and deleted.
    f.timers->advance(380);
    store.cancelPendingSessionSave();
    KavrelloSessionPersistence::deleteSession(store.sessionID(), f.directory);
    // Well beyond both delays together (1880 ms), so a write that had survived the deletion would
    // have happened by now.
    f.timers->advance(10000);
    KavrelloSessionWriter::shared().waitUntilIdle();
    EXPECT_FALSE(QFile::exists(f.sessionFile()));

    // Quitting writes the state of this moment, pending debounces or not.
    store.renameWorkspaceArea(*store.activeWorkspaceAreaID(), "Last");
    // No timer is advanced and the writer is not waited for: the file must be complete when
    // flushAll returns. The earlier deletion does not keep it from being written again.
    KavrelloSessionPersistence::flushAll();
    written = KavrelloSessionPersistence::load(store.sessionID(), f.directory);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->workspaceAreas.front().title, "Last");
}

// An automation argument turns persistence off, but the session restoration argument turns it back
// on even when another automation argument is present.
TEST(KavrelloSessionPersistence, AutomationLaunchesWriteNothingUnlessTheyTestRestoring)
{
    EXPECT_FALSE(KavrelloSessionPersistence::isDisabledForAutomation({ "tolva" }));
    EXPECT_TRUE(KavrelloSessionPersistence::isDisabledForAutomation({ "tolva", "--uitest-editor-performance" }));
    EXPECT_FALSE(KavrelloSessionPersistence::isDisabledForAutomation({ "tolva", "--uitest-git-diff", "--uitest-session-restoration" }));
}

TEST(KavrelloWorkspaceStore, RestoringASnapshot)
{
    StoreFixture f;
    KavrelloSessionSnapshot snapshot = fixedSnapshot();
    snapshot.activeWorkspaceAreaID = QUuid::createUuid();
    // Differs from the window's 0.7, so the result shows which of the two ratios wins.
    snapshot.workspaceAreas[0].mainEditorTerminalSplitRatio = 0.4;
    snapshot.workspaceAreas[0].isEditorAreaVisible = true;
    // The area asks for a visible editor, but both of its groups are empty, and that decides.
    snapshot.editorWindowStates.insert(areaA, QJsonDocument::fromJson(R"({"groups":[{"group":{"tabs":[]}},{"group":{"tabs":[]}}]})").object());
    writeFile(f.sessionFile(), snapshot.encoded());

    const auto restored = f.store->restoreSession();
    ASSERT_TRUE(restored.has_value());
    KavrelloWorkspaceStore& store = *f.store;
    EXPECT_EQ(store.activeWorkspaceAreaID(), areaA) << "an unknown active id gives way to the first area";
    EXPECT_DOUBLE_EQ(store.workspaceAreas()[0].mainEditorTerminalSplitRatio, 0.7) << "the window's ratio goes to the active area";
    EXPECT_DOUBLE_EQ(store.workspaceAreas()[1].mainEditorTerminalSplitRatio, 0.7);
    EXPECT_FALSE(store.workspaceAreas()[0].isEditorAreaVisible) << "groups without tabs hide the editor";
    EXPECT_TRUE(store.workspaceAreas()[1].isEditorAreaVisible);
    EXPECT_EQ(store.terminalSplitRatio("vertical:P1|P2"), 0.4);
    // The snapshot holds an editor state for each of the two areas, yet the restore applies just
    // one.
    EXPECT_EQ(f.appliedEditorStates.size(), 1u);
    EXPECT_EQ(f.recorder.take(), std::vector<KavrelloInternalEvent> { KavrelloInternalEvent::SessionRestoreCompleted { areaA } });
    EXPECT_FALSE(store.hasPendingSessionSave()) << "a restore schedules no save";

    // With no session file, a restore returns nothing and sends no event either.
    StoreFixture none;
    EXPECT_EQ(none.store->restoreSession(), std::nullopt);
    EXPECT_TRUE(none.recorder.take().empty());
}

TEST(KavrelloWorkspaceStore, SnapshotsCarryTheAgentsRunningNowAndClampedRatios)
{
    StoreFixture f;
    KavrelloWorkspaceStore& store = *f.store;
    EXPECT_EQ(store.makeSessionSnapshot().mainEditorTerminalSplitRatio, 0.5) << "no active area";
    store.createWorkspaceArea();
    store.setTerminalSplitRatio("k", 0.3);
    store.updateActiveWorkspaceArea([](KavrelloWorkspaceArea& area) {
        // Set directly on the area, beyond the upper limit of 0.85, to show that making a snapshot
        // applies the limit itself.
        area.mainEditorTerminalSplitRatio = 0.95;
        area.terminalLayout.panes["P1"].agentKind = QStringLiteral("codex");
    });
    // Reports no running agent for any pane, so the snapshot must drop the kind stored on P1.
    store.setAgentInfoProvider([](const TerminalPaneID&) -> std::optional<KavrelloWorkspaceStore::AgentInfo> { return std::nullopt; });
    const KavrelloSessionSnapshot snapshot = store.makeSessionSnapshot();
    EXPECT_EQ(snapshot.mainEditorTerminalSplitRatio, 0.85);
    EXPECT_EQ(snapshot.workspaceAreas.front().terminalLayout.panes["P1"].agentKind, std::nullopt) << "the agent has exited";
    EXPECT_EQ(store.activeWorkspaceArea()->terminalLayout.panes["P1"].agentKind, "codex") << "the store's own pane is untouched";
    // The expected time has no milliseconds, so a snapshot that carried a fraction of a second
    // would not compare equal.
    EXPECT_EQ(snapshot.timestamp, QDateTime(QDate(2026, 12, 14), QTime(1, 2, 3), Qt::UTC)) << "whole seconds";
}

TEST(WindowSessionCoordinator, ClaimsReleasesAndTheStartUpSweep)
{
    QTemporaryDir folder;
    const QString dir = folder.path();
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();
    WindowSessionCoordinator::writeManifest({ a, b, c }, dir);
    for (const QUuid& id : { a, b, c })
        writeFile(KavrelloSessionPersistence::filePath(id, dir), "{}");
    const QString stray = KavrelloSessionPersistence::filePath(QUuid::createUuid(), dir);
    writeFile(stray, "{}");
    writeFile(stray + ".tmp", "{}");
    writeFile(QDir(dir).filePath("notes.txt"), "keep");
    {
        // The sweep runs in the constructor, so every file it may remove or must spare has to
        // exist before this line. It removes session files whose id is not in the list and leaves
        // other names alone.
        WindowSessionCoordinator coordinator({ dir, false });
        EXPECT_FALSE(QFile::exists(stray)) << "files the list does not name are swept";
        EXPECT_TRUE(QFile::exists(stray + ".tmp"));
        EXPECT_TRUE(QFile::exists(QDir(dir).filePath("notes.txt")));
        // Three windows are listed and the first claim takes one, which leaves two to reopen.
        EXPECT_EQ(coordinator.ledger().launchReopenCount, 2);
        EXPECT_EQ(coordinator.claimWindowSession(), (WindowSessionLedger::Claim { a, true, true }));
        EXPECT_EQ(coordinator.claimWindowSession(), (WindowSessionLedger::Claim { b, true, false }));
        EXPECT_EQ(coordinator.claimWindowSession(), (WindowSessionLedger::Claim { c, true, false }));
        // The list is used up after three claims, so the fourth gets a new id with nothing to
        // restore. That id is added to the end of windows.json straight away.
        const WindowSessionLedger::Claim d = coordinator.claimWindowSession();
        EXPECT_FALSE(d.restores);
        EXPECT_EQ(readFile(QDir(dir).filePath("windows.json")),
            QJsonDocument(QJsonArray { uuidText(a), uuidText(b), uuidText(c), uuidText(d.id) }).toJson(QJsonDocument::Compact));

        coordinator.releaseWindowSession(b);
        EXPECT_FALSE(QFile::exists(KavrelloSessionPersistence::filePath(b, dir)));
        // From here on a release leaves both the session file and the list entry in place. The
        // release of b before it removed both, which is why the list ends as a, c, d.
        coordinator.isQuitting = true;
        coordinator.releaseWindowSession(c);
        EXPECT_TRUE(QFile::exists(KavrelloSessionPersistence::filePath(c, dir))) << "quitting keeps every window";
        EXPECT_EQ(coordinator.ledger().manifest, (QList<QUuid> { a, c, d.id }));

        // The first coordinator is still alive and holds the folder, so this one restores nothing
        // although the list has entries.
        WindowSessionCoordinator second({ dir, false });
        EXPECT_TRUE(second.lostSessionLock()) << "one process owns the folder";
        EXPECT_TRUE(second.skipsPersistence());
        EXPECT_FALSE(second.claimWindowSession().restores);
    }
}

TEST(WindowSessionCoordinator, MigrationAndADamagedList)
{
    QTemporaryDir folder;
    const QString dir = folder.path();
    // The old single file is taken over byte for byte under a new window id. Its text is not even
    // JSON, which shows that the migration does not parse it.
    writeFile(QDir(dir).filePath("current.json"), "legacy");
    {
        WindowSessionCoordinator coordinator({ dir, false });
        ASSERT_EQ(coordinator.ledger().manifest.size(), 1);
        const QUuid migrated = coordinator.ledger().manifest.front();
        EXPECT_EQ(readFile(KavrelloSessionPersistence::filePath(migrated, dir)), "legacy");
        EXPECT_TRUE(coordinator.claimWindowSession().restores);
    }

    QTemporaryDir damaged;
    const QUuid older = QUuid::createUuid(), newer = QUuid::createUuid();
    writeFile(KavrelloSessionPersistence::filePath(older, damaged.path()), "{}");
    {
        QFile file(KavrelloSessionPersistence::filePath(older, damaged.path()));
        // ReadWrite keeps the content, and setFileTime needs an open file.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Two files written one after the other could carry the same modification time. Setting
        // this one back by 60 seconds makes the expected order certain.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    }
    writeFile(KavrelloSessionPersistence::filePath(newer, damaged.path()), "{}");
    writeFile(QDir(damaged.path()).filePath("windows.json"), "[not json");
    WindowSessionCoordinator coordinator({ damaged.path(), false });
    EXPECT_EQ(coordinator.ledger().manifest, (QList<QUuid> { older, newer })) << "rebuilt from the files, oldest first";
    EXPECT_TRUE(QFile::exists(KavrelloSessionPersistence::filePath(older, damaged.path()))) << "never swept";
    EXPECT_EQ(readFile(QDir(damaged.path()).filePath("windows.json.bad")), "[not json");

    QTemporaryDir automation;
    // The folder lists a window, but a coordinator told to skip persistence neither restores it
    // nor touches the list, which must stay the same to the byte.
    writeFile(QDir(automation.path()).filePath("windows.json"), "[\"" + uuidText(older).toUtf8() + "\"]");
    WindowSessionCoordinator skipping({ automation.path(), true });
    EXPECT_FALSE(skipping.claimWindowSession().restores);
    EXPECT_EQ(readFile(QDir(automation.path()).filePath("windows.json")), "[\"" + uuidText(older).toUtf8() + "\"]");
}

} // namespace
} // namespace Kavrello
