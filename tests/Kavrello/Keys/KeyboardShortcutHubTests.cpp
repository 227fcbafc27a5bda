// The hub as the application's event filter: presses reach their window's handler once, before
// Qt's shortcut map and the focused widget.
#include "Kavrello/Keys/KavrelloKeyboardShortcutHub.h"
#include "KeysTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using namespace Testing;

// The commands dispatched, without the switcher commits every modifier change with Ctrl up sends.
std::vector<std::string> commands(KeyPath& path)
{
    // Reading empties the path's list, so each call returns what was sent since the last one.
    std::vector<std::string> sent = path.dispatched();
    std::erase(sent, "commitWorkspaceSwitcher");
    return sent;
}

// A shown, active top-level window whose focus is in a key recorder.
struct Window {
    QWidget widget;
    // Held as a plain pointer: the layout makes it a child of widget, which deletes it.
    KeyRecorder* focus = new KeyRecorder;

    // With a parent, widget is a dialog of that window and also its child. It is held by value, so
    // it must be destroyed before the parent; declaring it later in the same scope does that.
    explicit Window(QWidget* parent = nullptr)
        : widget(parent, parent ? Qt::Dialog : Qt::Window)
    {
        auto* layout = new QVBoxLayout(&widget);
        layout->addWidget(focus);
        widget.resize(200, 100);
        widget.show();
        activate();
    }
    // The result of the wait is not checked. If focus does not arrive within two seconds, the test
    // goes on and its expectations about keys may fail.
    void activate()
    {
        QApplication::setActiveWindow(&widget);
        focus->setFocus();
        ::Testing::processEventsUntil([&] { return QApplication::focusWidget() == focus; }, 2000);
    }
    // Keys are sent to the QWindow rather than the widget, so they pass through the application as
    // window system events do, with the shortcut override and the shortcut map ahead of the
    // widget.
    QWindow* handle() const { return widget.windowHandle(); }
};

TEST(KavrelloKeyboardShortcutHub, PressesGoToTheirWindowsHandlerOnly)
{
    KavrelloKeyboardShortcutHub hub;
    KeyPath first;
    KeyPath second;
    first.focus(Target::terminalPane(TerminalPaneID("A")));
    second.focus(Target::terminalPane(TerminalPaneID("B")));
    Window firstWindow;
    Window secondWindow;
    auto firstRegistration = hub.registerHandler(first.handler);
    auto secondRegistration = hub.registerHandler(second.handler);
    firstRegistration->setWindow(&firstWindow.widget);
    secondRegistration->setWindow(&secondWindow.widget);
    EXPECT_TRUE(hub.isMonitorInstalled());

    secondWindow.activate();
    QTest::keyClick(secondWindow.handle(), Qt::Key_W, ctrl | shift);
    EXPECT_EQ(commands(second), std::vector<std::string> { "closeActiveSurface" });
    EXPECT_TRUE(commands(first).empty());
    EXPECT_TRUE(secondWindow.focus->keys.empty());

    // A dialog of the first window, with two windows registered: its own.
    Window dialog(&firstWindow.widget);
    QTest::keyClick(dialog.handle(), Qt::Key_W, ctrl | shift);
    EXPECT_TRUE(commands(first).empty());
    EXPECT_EQ(dialog.focus->keys, std::vector<int> { Qt::Key_W });

    // With one window registered its dialogs are its own, other windows are not: Ctrl+Shift+W in a
    // settings window closes no pane.
    secondRegistration->dispose();
    dialog.activate();
    QTest::keyClick(dialog.handle(), Qt::Key_W, ctrl | shift);
    EXPECT_EQ(commands(first), std::vector<std::string> { "closeActiveSurface" });
    Window settings;
    QTest::keyClick(settings.handle(), Qt::Key_W, ctrl | shift);
    // The earlier read emptied the list, so an empty one here speaks for the settings window's
    // press alone.
    EXPECT_TRUE(commands(first).empty());
    EXPECT_EQ(settings.focus->keys, std::vector<int> { Qt::Key_W });
}

TEST(KavrelloKeyboardShortcutHub, ABoundPressIsTakenOnceBeforeMenusAndWidgets)
{
    KavrelloKeyboardShortcutHub hub;
    KeyPath path;
    path.focus(Target::editorPanel());
    Window window;
    int saves = 0;
    int others = 0;
    auto* save = new QAction(&window.widget);
    // The action has the same chord as a binding, so it would fire if the press got as far as the
    // shortcut map.
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QObject::connect(save, &QAction::triggered, [&] { ++saves; });
    window.widget.addAction(save);
    auto* other = new QAction(&window.widget);
    other->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    QObject::connect(other, &QAction::triggered, [&] { ++others; });
    window.widget.addAction(other);
    // The returned registration is not kept, and the presses below still reach the handler: a
    // registration does not end when the caller lets go of it.
    hub.registerHandler(path.handler)->setWindow(&window.widget);

    QTest::keyClick(window.handle(), Qt::Key_S, ctrl);
    // One entry, though a press can pass the filter both as a shortcut override and as a key
    // press.
    EXPECT_EQ(commands(path), std::vector<std::string> { "saveActiveDocument" });
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(window.focus->keys.empty());

    // Unbound presses go on: to the menu action, and to the focused widget.
    QTest::keyClick(window.handle(), Qt::Key_J, ctrl);
    QTest::keyClick(window.handle(), Qt::Key_Q);
    EXPECT_EQ(others, 1);
    EXPECT_EQ(window.focus->keys, std::vector<int> { Qt::Key_Q });
    EXPECT_TRUE(commands(path).empty());
}

TEST(KavrelloKeyboardShortcutHub, ModifierReleasesReachTheHandlerOnce)
{
    KavrelloKeyboardShortcutHub hub;
    KeyPath path;
    Window window;
    hub.registerHandler(path.handler)->setWindow(&window.widget);
    QTest::keyPress(window.handle(), Qt::Key_Control);
    EXPECT_TRUE(path.dispatched().empty());
    QTest::keyRelease(window.handle(), Qt::Key_Control);
    EXPECT_EQ(path.dispatched(), std::vector<std::string> { "commitWorkspaceSwitcher" });
    // A modifier press passes the shortcut override and the key press: still one change.
    QTest::keyPress(window.handle(), Qt::Key_Shift);
    EXPECT_EQ(path.dispatched(), std::vector<std::string> { "commitWorkspaceSwitcher" });
}

TEST(KavrelloKeyboardShortcutHub, DisposedRegistrationsGetNothing)
{
    KavrelloKeyboardShortcutHub hub;
    KeyPath path;
    path.focus(Target::editorPanel());
    Window window;
    auto registration = hub.registerHandler(path.handler);
    registration->setWindow(&window.widget);
    // This KeyPath is gone at the end of the statement and no window is set, yet the registration
    // still counts until it is disposed.
    auto other = hub.registerHandler(KeyPath().handler);
    registration->dispose();
    registration->dispose();
    // Disposing one registration twice lowers the count once, from two to one; counting it twice
    // would give zero here.
    EXPECT_EQ(hub.registrationCount(), 1);
    other->dispose();
    EXPECT_EQ(hub.registrationCount(), 0);
    // The monitor stays installed with no registrations left, so the press below must be let go to
    // the widget.
    EXPECT_TRUE(hub.isMonitorInstalled());
    QTest::keyClick(window.handle(), Qt::Key_S, ctrl);
    EXPECT_TRUE(commands(path).empty());
    EXPECT_EQ(window.focus->keys, std::vector<int> { Qt::Key_S });
}

TEST(KavrelloKeyboardShortcutHub, AnOpenMenuKeepsItsKeys)
{
    KavrelloKeyboardShortcutHub hub;
    KeyPath path;
    // A selected item and focus in the right panel give a press that slipped past the menu
    // somewhere to show: the panel model's call list.
    path.panels->tree.selection = { WorkspacePanelItemID { QStringLiteral("root/a") } };
    path.focus(Target::rightPanel());
    Window window;
    hub.registerHandler(path.handler)->setWindow(&window.widget);
    QMenu menu(&window.widget);
    menu.addAction(QStringLiteral("One"));
    menu.addAction(QStringLiteral("Two"));
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(::Testing::processEventsUntil([&] { return QApplication::activePopupWidget() == &menu; }, 2000));
    QTest::keyClick(menu.windowHandle(), Qt::Key_Down);
    EXPECT_TRUE(path.panels->calls.empty());
    // The menu itself got the Down key, since it now has an active entry.
    EXPECT_NE(menu.activeAction(), nullptr);
    menu.close();
}

} // namespace
} // namespace Kavrello
