// The window's editor store and sessions: what a session keeps of each area's editor, and restored
// states taken back area by area. Unsaved text at a quit is tested in real windows on an X display
// (EditorQuitEndToEndTests).
#include "Kavrello/App/KavrelloApplication.h"
#include "Kavrello/Editor/KavrelloEditorStore.h"
#include "Kavrello/App/KavrelloMainWindow.h"
#include "Kavrello/Window/KavrelloRootView.h"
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
    struct Case {
        const char* name;
        std::vector<EditorTab> tabs;
        int active;                 // index into tabs
        std::optional<int> expectedActive; // index into tabs
        std::vector<int> kept;
    };
    const EditorTab file1 = tab(QStringLiteral("file:///p/a.c"), true);
    const EditorTab file2 = tab(QStringLiteral("file:///p/b.c"));
    const EditorTab diff = tab(QStringLiteral("editor-workbench-diff://x/a.c"));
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
        for (const EditorTab& t : each.tabs)
            group.mruTabIDs.push_back(t.id);
        state.viewStates.insert(QUrl(QStringLiteral("editor-workbench-diff://x/a.c")), {});
        state.viewStates.insert(QUrl(QStringLiteral("file:///p/a.c")), {});

        const EditorWindowState kept = KavrelloEditorStore::persistableWindowState(state);
        const auto& keptGroup = kept.groups.first();
        ASSERT_EQ(keptGroup.tabs.size(), each.kept.size());
        for (size_t index = 0; index < each.kept.size(); ++index) {
            EXPECT_EQ(keptGroup.tabs[index].id, each.tabs[size_t(each.kept[index])].id);
            EXPECT_FALSE(keptGroup.tabs[index].isDirtySnapshot);
        }
        EXPECT_EQ(keptGroup.activeTabID, each.expectedActive ? std::optional(each.tabs[size_t(*each.expectedActive)].id) : std::nullopt);
        EXPECT_EQ(keptGroup.mruTabIDs.size(), each.kept.size());
        EXPECT_EQ(kept.viewStates.keys(), QList<QUrl> { QUrl(QStringLiteral("file:///p/a.c")) });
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
    options.settings = &settings;
    KavrelloEditorStore store(options);
    EditorWindowState state = EditorDomain::EditorLayoutService::makeInitialState();
    EditorTab file = tab(QUrl::fromLocalFile(folders.home.filePath(QStringLiteral("a.txt"))).toString());
    state.groups.first().tabs = { file };
    state.groups.first().activeTabID = file.id;
    state.groups.first().mruTabIDs = { file.id };
    const QUuid active = QUuid::createUuid();
    const QUuid later = QUuid::createUuid();
    store.resetWorkbenches({ { active, EditorDomain::toJson(state) }, { later, EditorDomain::toJson(state) },
                               { QUuid::createUuid(), QJsonValue(QStringLiteral("not a state")) } },
        active);
    ASSERT_NE(store.existingWorkbench(active), nullptr);
    EXPECT_EQ(store.existingWorkbench(later), nullptr);
    EXPECT_EQ(store.existingWorkbench(active)->activeTab()->id, file.id);
    const auto written = store.editorWindowStates();
    EXPECT_EQ(written.size(), 2);
    EXPECT_EQ(written.value(later), EditorDomain::toJson(state));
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
    store.ensureWorkbench(area);
    ASSERT_NE(store.existingWorkbench(area), nullptr);

    ASSERT_TRUE(settings.setString(QString::fromLatin1(Settings::SettingsKeys::editorTheme.name), QStringLiteral("tokyoNight")).has_value());
    ASSERT_TRUE(settings.setString(QString::fromLatin1(Settings::SettingsKeys::editorLineLayoutMode.name), QStringLiteral("fullLineWidth")).has_value());
    ASSERT_TRUE(processEventsUntil([&] {
        return store.existingWorkbench(area)->editorThemeSelectionRaw() == QStringLiteral("tokyoNight")
            && store.existingWorkbench(area)->editorLineLayoutMode() == EditorEngine::EditorLineLayoutMode::fullLineWidth;
    }));
    EXPECT_EQ(store.editorThemeSelectionRaw(), QStringLiteral("tokyoNight"));
}

} // namespace
} // namespace Kavrello
