#include "PanelViewTestSupport.h"

#include "WorkspacePanel/Preview/WorkspacePanelFixtures.h"
#include "WorkspacePanel/Views/FileTreeListView.h"
#include "WorkspacePanel/Views/FileTreePanelView.h"
#include "WorkspacePanel/Views/SearchPanelSearchField.h"
#include "WorkspacePanel/Views/SearchPanelView.h"
#include "WorkspacePanel/Views/WorkspacePanelFocusRegistration.h"

#include <QLineEdit>
#include <QMainWindow>

#include <gtest/gtest.h>

using namespace PanelTesting;
using namespace WorkspacePanel;
using FocusManagement::FocusReason;
using FocusManagement::FocusRegistry;
using FocusManagement::FocusTargetID;

namespace {

const FocusTargetID filesID { "rightPanel.files" };
const FocusTargetID searchID { "rightPanel.search" };

// A window whose central widget holds a panel and a text field standing in for a terminal.
struct FocusWindow {
    QMainWindow window;
    QWidget* content = new QWidget;
    QLineEdit* terminal = new QLineEdit(content);
    std::shared_ptr<FocusRegistry> registry = std::make_shared<FocusRegistry>();
    ViewServices services;

    FocusWindow()
    {
        window.setCentralWidget(content);
        window.resize(700, 500);
    }
    void show()
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(Testing::processEventsUntil([&] { return window.isActiveWindow(); }));
    }
};

} // namespace

TEST(PanelFocusGlue, AFocusRequestClaimsTheListAtOnceAndLeavesAFocusTakenSinceOrInThePanel)
{
    FocusWindow w;
    RecordingBus recording;
    auto store = WorkspacePanelFixtures::fileTreeStore(recording.bus);
    int focused = 0;
    auto* panel = new FileTreePanelView(*store, { w.registry, filesID, [&] { ++focused; } }, w.services.services(), w.content);
    panel->setGeometry(0, 40, 300, 400);
    w.show();
    w.terminal->setFocus();

    ASSERT_TRUE(w.registry->requestFocus(filesID, FocusReason { "test" }));
    EXPECT_TRUE(panel->hasKeyboardFocus()) << "the request marks the panel at once";
    EXPECT_EQ(focused, 0) << "the host's own onFocus is for clicks";
    w.services.timers->advance(0);
    EXPECT_EQ(w.window.focusWidget(), panel->list()) << "attempt 0 takes focus from whoever has it";

    // A terminal taking focus within 40 ms keeps it through attempts 1 and 2.
    w.terminal->setFocus();
    w.services.timers->advance(200);
    EXPECT_EQ(w.window.focusWidget(), w.terminal);

    // With focus on the window's own content, the later attempts do claim.
    ASSERT_TRUE(w.registry->requestFocus(filesID, FocusReason { "test" }));
    w.services.timers->advance(0);
    w.content->setFocus();
    w.services.timers->advance(40);
    EXPECT_EQ(w.window.focusWidget(), panel->list());

    // A field of the panel that a click gave the keyboard keeps it through every attempt.
    auto* field = new QLineEdit(panel);
    field->show();
    field->setFocus();
    ASSERT_TRUE(w.registry->requestFocus(filesID, FocusReason { "test" }));
    w.services.timers->advance(200);
    EXPECT_EQ(w.window.focusWidget(), field);

    // Gone with its view.
    delete panel;
    EXPECT_FALSE(w.registry->requestFocus(filesID, FocusReason { "test" }));
}

TEST(PanelFocusGlue, RegistrationFollowsItsIdAndComesBackAfterAnotherTookIt)
{
    FocusWindow w;
    QWidget anchor(w.content);
    WorkspacePanelFocusRegistration registration(w.content, &anchor, w.services.timers);
    int calls = 0;
    registration.update({ w.registry, filesID, [&] { ++calls; }, false });
    EXPECT_TRUE(w.registry->requestFocus(filesID, FocusReason { "a" }));
    registration.update({ w.registry, searchID, [&] { ++calls; }, false });
    EXPECT_FALSE(w.registry->requestFocus(filesID, FocusReason { "b" })) << "the old id is gone";
    EXPECT_TRUE(w.registry->requestFocus(searchID, FocusReason { "c" }));
    w.registry->unregisterTarget(searchID);
    registration.update({ w.registry, searchID, [&] { ++calls; }, false });
    EXPECT_TRUE(w.registry->requestFocus(searchID, FocusReason { "d" })) << "every update registers again";
    EXPECT_EQ(calls, 3);
    // Without a registry nothing is registered.
    registration.update({ {}, searchID, [&] { ++calls; }, false });
    EXPECT_FALSE(w.registry->requestFocus(searchID, FocusReason { "e" }));
}

TEST(PanelFocusGlue, TheReinforcerRestartsItsChecksOnEachUpdate)
{
    FocusWindow w;
    QWidget view(w.content);
    w.show();
    PanelFocusReinforcer reinforcer(&view, w.services.timers);
    const auto leaveWithoutFocus = [&] {
        if (QWidget* focused = w.window.focusWidget())
            focused->clearFocus();
        ASSERT_EQ(w.window.focusWidget(), nullptr);
    };
    leaveWithoutFocus();
    reinforcer.update(true);
    w.services.timers->advance(30);
    reinforcer.update(true); // the first series is dropped
    w.services.timers->advance(49);
    EXPECT_EQ(w.window.focusWidget(), nullptr) << "79 ms: the first series would have checked at 50";
    w.services.timers->advance(1);
    EXPECT_EQ(w.window.focusWidget(), w.content) << "the window's content takes focus";

    // A check that finds a focus widget leaves it; an inactive reinforcer still runs its checks.
    w.terminal->setFocus();
    reinforcer.update(true);
    reinforcer.update(false);
    leaveWithoutFocus();
    w.services.timers->advance(500);
    EXPECT_EQ(w.window.focusWidget(), w.content);
}

TEST(PanelFocusGlue, AFocusRequestBeforeTheSearchFieldExistsPutsTheCaretAtItsEnd)
{
    FocusWindow w;
    RecordingBus recording;
    auto store = WorkspacePanelFixtures::searchStore(recording.bus, w.services.timers);
    WorkspacePanelDomain::SearchPanelState state = store->state();
    state.query.text = QString::fromUtf8("caf\u00e9 \U0001F600"); // ends outside the first plane
    store->setState(state);
    w.show();
    w.terminal->setFocus();
    auto* panel = new SearchPanelView(*store, { w.registry, searchID, {} }, w.services.services(), w.content);
    panel->setGeometry(0, 40, 300, 400);
    panel->show();

    // The field is not ready before the next turn of the event loop: the request waits.
    ASSERT_FALSE(panel->isSearchFieldPublished());
    ASSERT_TRUE(w.registry->requestFocus(searchID, FocusReason { "test" }));
    w.services.timers->advance(500);
    EXPECT_EQ(w.window.focusWidget(), w.terminal);
    Testing::drainPostedEvents();
    ASSERT_TRUE(panel->isSearchFieldPublished());
    w.services.timers->advance(0);
    EXPECT_EQ(w.window.focusWidget(), panel->searchField());
    EXPECT_EQ(panel->searchField()->cursorPosition(), state.query.text.size());
    EXPECT_EQ(state.query.text.size(), 7) << "UTF-16 units";

    // Up and Down in the field move the store's selection, not the caret or the text.
    panel->searchField()->setCursorPosition(2);
    EXPECT_TRUE(press(panel->searchField(), Qt::Key_Down));
    EXPECT_EQ(store->state().selectedResultID, QStringLiteral("1"));
    EXPECT_EQ(panel->searchField()->cursorPosition(), 2);
    EXPECT_EQ(panel->searchField()->text(), state.query.text);
    // Return opens the selected result; Shift+Return is not the panel's.
    recording.take();
    EXPECT_TRUE(press(panel->searchField(), Qt::Key_Return));
    EXPECT_EQ(recording.take(), std::vector<WorkspacePanelCommand> { WorkspacePanelCommand::OpenSearchResult { "1" } });
    EXPECT_FALSE(panel->handleKeyPress(QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier)));

    // Two requests in quick succession leave one task: a view taking focus after the newer
    // request's first attempt is not overridden by the older one's.
    w.registry->requestFocus(searchID, FocusReason { "1" });
    w.registry->requestFocus(searchID, FocusReason { "2" });
    w.services.timers->advance(0);
    w.terminal->setFocus();
    w.services.timers->advance(500);
    EXPECT_EQ(w.window.focusWidget(), w.terminal);
}
