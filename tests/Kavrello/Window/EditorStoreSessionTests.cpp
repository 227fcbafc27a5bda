// The window's editor store and sessions: what a session keeps of each area's editor, restored
// states taken back area by area, and unsaved text written before a quit.
#include "Kavrello/KavrelloApplication.h"
#include "Kavrello/KavrelloEditorStore.h"
#include "Kavrello/KavrelloMainWindow.h"
#include "Kavrello/KavrelloRootView.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "WindowTestSupport.h"

#include "EditorWorkbench/EditorWorkbenchStore.h"

#include "EditorUI/Model/EditorCoordinator.h"

#include "EditorDomain/EditorLayoutService.h"

#include "Settings/SettingsKeys.h"
#include "Settings/SettingsStore.h"

#include <QFile>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using EditorDomain::EditorTab;
using EditorDomain::EditorWindowState;
using Testing::processEventsUntil;

EditorTab tab(const QString& url, bool dirty = false)
{
    return EditorTab { QUuid::createUuid(), QUrl(url), QUrl(url).fileName(), false, false, dirty };
}

// Comparison tabs and their view states stay out of sessions; the active tab falls back to the
// last kept one; unsaved marks are not kept (their text is written before the session is).
TEST(EditorStoreSession, APersistedStateKeepsFileTabsOnlyAllClean)
{
    // Tabs are named by position because their ids are random. Both expectations index into
    // `tabs`, not into the kept list: in "active comparison" the expected active tab is 2, file2,
    // though it is second among the kept ones.
    struct Case {
        const char* name;
        std::vector<EditorTab> tabs;
        int active;                 // index into tabs
        std::optional<int> expectedActive; // index into tabs
        std::vector<int> kept;
    };
    // The one dirty tab: without it the check that kept tabs are clean would pass even if marks
    // were copied over.
    const EditorTab file1 = tab(QStringLiteral("file:///p/a.c"), true);
    const EditorTab file2 = tab(QStringLiteral("file:///p/b.c"));
    const EditorTab diff = tab(QStringLiteral("editor-workbench-diff://x/a.c"));
    // In the second case dropping the comparison at 1 leaves 0 and 2, and since the active tab was
    // the one dropped, the last kept, 2, takes over. In the third nothing is left, so no tab is
    // active, yet the group itself must remain.
    const std::vector<Case> cases {
        { "files only", { file1, file2 }, 1, 1, { 0, 1 } },
        { "active comparison", { file1, diff, file2 }, 1, 2, { 0, 2 } },
        { "only a comparison", { diff }, 0, std::nullopt, {} },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        EditorWindowState state = EditorDomain::EditorLayoutService::makeInitialState();
        auto& group = state.groups.first();
        group.tabs = each.tabs;
        group.activeTabID = each.tabs[size_t(each.active)].id;
        // Every tab goes into the recently used list, comparisons too, so the size check on the
        // kept list shows that it is filtered along with the tabs.
        for (const EditorTab& t : each.tabs)
            group.mruTabIDs.push_back(t.id);
        // Both view states are added in each case, whatever its tabs are. The last case has no
        // file tab and still expects the one for a.c, so a view state is kept by the kind of its
        // address and not by an open tab.
        state.viewStates.insert(QUrl(QStringLiteral("editor-workbench-diff://x/a.c")), {});
        state.viewStates.insert(QUrl(QStringLiteral("file:///p/a.c")), {});

        const EditorWindowState kept = KavrelloEditorStore::persistableWindowState(state);
        const auto& keptGroup = kept.groups.first();
        // Fatal on a mismatch, because the loop below indexes the kept tabs by the expected count.
        ASSERT_EQ(keptGroup.tabs.size(), each.kept.size());
        for (size_t index = 0; index < each.kept.size(); ++index) {
            EXPECT_EQ(keptGroup.tabs[index].id, each.tabs[size_t(each.kept[index])].id);
            EXPECT_FALSE(keptGroup.tabs[index].isDirtySnapshot);
        }
        EXPECT_EQ(keptGroup.activeTabID, each.expectedActive ? std::optional(each.tabs[size_t(*each.expectedActive)].id) : std::nullopt);
        EXPECT_EQ(keptGroup.mruTabIDs.size(), each.kept.size());
        EXPECT_EQ(kept.viewStates.keys(), QList<QUrl> { QUrl(QStringLiteral("file:///p/a.c")) });
        // Holds for the last case too: a group left without tabs does not change the layout.
        EXPECT_EQ(kept.layout, state.layout);
    }
}

// Restored states wait for their area; the active one's workbench is made at once from its
// state; an area never opened is written back unchanged.
TEST(EditorStoreSession, RestoredStatesComeBackAreaByArea)
{
    WindowTesting::WindowFolders folders;
    Settings::SettingsStore settings(folders.home.filePath(QStringLiteral("settings.json")));
    KavrelloEditorStore::Options options;
    // The options carry a plain pointer, so the settings must outlive the store. Declared before
    // it, they are destroyed after it.
    options.settings = &settings;
    KavrelloEditorStore store(options);
    EditorWindowState state = EditorDomain::EditorLayoutService::makeInitialState();
    // No a.txt is written to disk here: the checks concern only the tab and the saved states.
    EditorTab file = tab(QUrl::fromLocalFile(folders.home.filePath(QStringLiteral("a.txt"))).toString());
    state.groups.first().tabs = { file };
    state.groups.first().activeTabID = file.id;
    state.groups.first().mruTabIDs = { file.id };
    const QUuid active = QUuid::createUuid();
    const QUuid later = QUuid::createUuid();
    // The third entry is valid JSON but a string, not a window state. It must neither stop the
    // other two from being restored nor come back when the states are written.
    store.resetWorkbenches({ { active, EditorDomain::toJson(state) }, { later, EditorDomain::toJson(state) },
                               { QUuid::createUuid(), QJsonValue(QStringLiteral("not a state")) } },
        active);
    // No events are processed between the reset and this check, so the active area's workbench has
    // to exist when the call returns.
    ASSERT_NE(store.existingWorkbench(active), nullptr);
    EXPECT_EQ(store.existingWorkbench(later), nullptr);
    EXPECT_EQ(store.existingWorkbench(active)->activeTab()->id, file.id);
    const auto written = store.editorWindowStates();
    // Three entries went in and two come out: the unreadable one is dropped.
    EXPECT_EQ(written.size(), 2);
    EXPECT_EQ(written.value(later), EditorDomain::toJson(state));
    // This state went through a live workbench, unlike the waiting one above, and must still give
    // the same JSON.
    EXPECT_EQ(written.value(active), EditorDomain::toJson(state));
}

// What the settings window writes reaches the workbenches already open.
TEST(EditorStoreSession, OpenWorkbenchesFollowTheThemeAndLineLayoutSettings)
{
    WindowTesting::WindowFolders folders;
    Settings::SettingsStore settings(folders.home.filePath(QStringLiteral("settings.json")));
    KavrelloEditorStore::Options options;
    options.settings = &settings;
    KavrelloEditorStore store(options);
    const QUuid area = QUuid::createUuid();
    // The workbench exists before the settings change, so the new values have to reach a live one
    // and cannot just be read when it is made.
    store.ensureWorkbench(area);
    ASSERT_NE(store.existingWorkbench(area), nullptr);

    // Asserted so that a failed write shows here, not as a timeout of the wait below.
    ASSERT_TRUE(settings.setString(QString::fromLatin1(Settings::SettingsKeys::editorTheme.name), QStringLiteral("tokyoNight")).has_value());
    ASSERT_TRUE(settings.setString(QString::fromLatin1(Settings::SettingsKeys::editorLineLayoutMode.name), QStringLiteral("fullLineWidth")).has_value());
    ASSERT_TRUE(processEventsUntil([&] {
        return store.existingWorkbench(area)->editorThemeSelectionRaw() == QStringLiteral("tokyoNight")
            && store.existingWorkbench(area)->editorLineLayoutMode() == EditorEngine::EditorLineLayoutMode::fullLineWidth;
    }));
    EXPECT_EQ(store.editorThemeSelectionRaw(), QStringLiteral("tokyoNight"));
}

// Unsaved text in three areas of two windows is on disk once the application has quit, while
// autosave is off (as it is by default).
TEST(EditorStoreSession, UnsavedTextOfEveryAreaOfEveryWindowIsWrittenAtQuit)
{
    if (access("/bin/bash", X_OK) != 0)
        GTEST_SKIP() << "needs /bin/bash";
    WindowTesting::WindowFolders folders;
    auto application = std::make_unique<KavrelloApplication>(folders.applicationOptions());
    KavrelloMainWindow* first = application->openWindow();
    KavrelloMainWindow* second = application->openWindow();
    // One more area for the first window makes two there and one in the second, the three files
    // counted after the loop.
    first->rootView().context().store().createWorkspaceArea();

    QStringList paths;
    int index = 0;
    for (KavrelloMainWindow* window : { first, second }) {
        KavrelloStore& store = window->rootView().context().store();
        // The ids are copied first, so the loop does not walk the store's own list while it
        // activates areas and processes events.
        QList<QUuid> areas;
        for (const auto& area : store.workspaceStore().workspaceAreas())
            areas << area.id;
        for (const QUuid& id : areas) {
            store.activateWorkspaceArea(id);
            // The editor store may take up the activation on a later turn. Opening the file before
            // then could put it in the previous area.
            ASSERT_TRUE(processEventsUntil([&] { return store.editorStore().activeAreaID() == std::optional(id); }));
            const QString path = folders.home.filePath(QStringLiteral("file%1.txt").arg(index++));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("saved\n");
            file.close();
            paths << path;
            store.editorStore().openFileInActiveArea(QUrl::fromLocalFile(path), std::nullopt, true);
            // The cast is not checked at run time: it relies on the window's editor store being a
            // KavrelloEditorStore.
            auto& editors = static_cast<KavrelloEditorStore&>(store.editorStore());
            EditorWorkbench::EditorWorkbenchStore& workbench = editors.workbench(id);
            // The coordinator is used below without a null check, so the file has to be loaded
            // first.
            ASSERT_TRUE(processEventsUntil([&] { return workbench.isLoaded(QUrl::fromLocalFile(path)); }));
            EditorUI::EditorCoordinator* editor = workbench.existingCoordinator(QUrl::fromLocalFile(path));
            // "saved\n" is 6 characters long, so the range { 6, 0 } inserts at the end and
            // replaces nothing. The 8 characters of "unsaved\n" put the caret at 14.
            editor->applyEdit({ 6, 0 }, QStringLiteral("unsaved\n"), EditorDomain::EditorSelection(14, 0));
        }
    }
    ASSERT_EQ(paths.size(), 3);
    // The files are read right after this call with no events processed in between, so the writes
    // must be finished when it returns.
    application->terminate();
    for (const QString& path : paths) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("saved\nunsaved\n")) << path.toStdString();
    }
}

// A file tab with unsaved text comes back after the application quit and started again, clean,
// with the text that was written at the quit.
TEST(EditorStoreSession, TabsComeBackAfterARestart)
{
    if (access("/bin/bash", X_OK) != 0)
        GTEST_SKIP() << "needs /bin/bash";
    WindowTesting::WindowFolders folders;
    const QString path = folders.home.filePath(QStringLiteral("notes.txt"));
    {
        // The block ends the file's life here, which closes it and flushes the text before an
        // editor reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("saved\n");
    }
    const QUrl url = QUrl::fromLocalFile(path);
    auto application = std::make_unique<KavrelloApplication>(folders.applicationOptions());
    KavrelloStore& before = application->openWindow()->rootView().context().store();
    ASSERT_TRUE(processEventsUntil([&] { return before.editorStore().activeAreaID().has_value(); }));
    before.editorStore().openFileInActiveArea(url, std::nullopt, true);
    EditorWorkbench::EditorWorkbenchStore& workbench = static_cast<KavrelloEditorStore&>(before.editorStore()).workbench(*before.editorStore().activeAreaID());
    ASSERT_TRUE(processEventsUntil([&] { return workbench.isLoaded(url); }));
    // Inserted after the 6 characters of "saved\n"; 5 more put the caret at 11.
    workbench.existingCoordinator(url)->applyEdit({ 6, 0 }, QStringLiteral("more\n"), EditorDomain::EditorSelection(11, 0));
    application->terminate();
    // `before` and `workbench` refer into this application and must not be used from here on.
    application.reset();
    // The process that held the sessions has ended.
    QFile::remove(folders.sessionFolder.filePath(QStringLiteral("session.lock")));

    // A new coordinator over the same session folder, so the second start can learn of the first
    // only through what was left on disk.
    folders.sessions = std::make_unique<WindowSessionCoordinator>(WindowSessionCoordinator::Options { folders.sessionFolder.path(), false });
    KavrelloApplication::Options options = folders.applicationOptions();
    options.arguments = QStringList { QStringLiteral("--uitest-session-restoration") };
    application = std::make_unique<KavrelloApplication>(std::move(options));
    KavrelloStore& after = application->openWindow()->rootView().context().store();
    EditorWorkbench::EditorWorkbenchStore* restored = nullptr;
    // The second run opens no file itself, so an active tab can only come from the session. The
    // area and its workbench may be absent for some turns, hence the null checks on each try.
    ASSERT_TRUE(processEventsUntil([&] {
        const auto area = after.editorStore().activeAreaID();
        restored = area ? static_cast<KavrelloEditorStore&>(after.editorStore()).existingWorkbench(*area) : nullptr;
        return restored && restored->activeTab();
    }));
    EXPECT_EQ(restored->activeTab()->bufferID, url);
    EXPECT_FALSE(restored->activeTab()->isDirtySnapshot);
    // Called for its effect, the result being unused: the restored tab's text is waited for and
    // read only after its coordinator has been asked for.
    restored->coordinator(*restored->activeTab());
    ASSERT_TRUE(processEventsUntil([&] { return restored->isLoaded(url); }));
    EXPECT_EQ(restored->existingCoordinator(url)->text(), QStringLiteral("saved\nmore\n"));
    application.reset();
}

} // namespace
} // namespace Kavrello
