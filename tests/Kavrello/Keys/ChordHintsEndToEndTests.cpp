// Chord hints in tolva's main window on an X display, driven by keys and clicks through the X
// server: the palette's rows and the left panel's workspace menu show the form of each chord that
// works where the keyboard is, as the menu bar does: a terminal's forms while a pane has the
// keyboard (where Ctrl+D ends the shell), the base forms anywhere else. Opening a row's menu
// leaves the keyboard in the pane.
#include "CommandPalette/CommandPaletteStore.h"
#include "CommandPalette/Views/CommandPaletteOverlay.h"
#include "CommandPalette/Views/CommandPaletteRow.h"
#include "CommandPalette/Views/CommandPaletteSearchField.h"
#include "CommandPalette/Views/CommandPaletteView.h"
#include "Kavrello/App/KavrelloMenuBar.h"
#include "Kavrello/Window/KavrelloShellView.h"
#include "Kavrello/Window/WorkspaceNavigatorView.h"
#include "Kavrello/Sidebar/KavrelloWorkspaceRow.h"
#include "Kavrello/Sidebar/KavrelloWorkspaceTabsPanel.h"
#include "../MainWindowFixture.h"

#include <QMenu>

namespace Kavrello {
namespace {

using ::Testing::processEventsUntil;

class ChordHints : public Kavrello::Testing::MainWindowFixture {
protected:
    bool key(const char* chord) const { return tool({ QStringLiteral("key"), QString::fromLatin1(chord) }); }
    bool type(const QString& text) const { return tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text }); }
    bool clickAt(QPoint global, int button) const
    {
        return tool({ QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()) })
            && tool({ QStringLiteral("click"), QString::number(button) });
    }
    CommandPalette::CommandPaletteStore& palette() const { return window->rootView().context().commandPaletteStore(); }
    bool paletteOpen() const
    {
        const CommandPalette::CommandPaletteView* view = window->rootView().commandPalette().view();
        return palette().state().isPresented && view && view->searchField().hasFocus();
    }
    // The menu bar's chord for an item, as it stands for where the keyboard is now.
    QKeySequence menuChord(const char* title) const { return window->menus().action(QString::fromUtf8(title))->shortcut(); }
    // The chord a palette row shows, once the row is on screen.
    std::optional<QKeySequence> rowChord(const QString& commandID) const
    {
        const auto* row = window->findChild<CommandPalette::CommandPaletteRow*>(QStringLiteral("commandPalette.row.command:") + commandID);
        if (row == nullptr || !row->isVisible() || !row->shortcutChip()->isVisible())
            return std::nullopt;
        return QKeySequence::fromString(row->shortcutChip()->text(), QKeySequence::PortableText);
    }
    // Opens the palette's commands with the chord given, types the query and waits for the rows.
    bool showCommands(const char* chord, const QString& query, const QStringList& ids)
    {
        if (!key(chord) || !processEventsUntil([&] { return paletteOpen(); }) || !type(query))
            return false;
        return processEventsUntil([&] {
            folders->timers->advance(100);
            return std::ranges::all_of(ids, [&](const QString& id) { return rowChord(id).has_value(); });
        });
    }
    bool closePalette() const { return key("Escape") && processEventsUntil([&] { return !palette().state().isPresented; }); }
};

TEST_F(ChordHints, ThePaletteAndTheWorkspaceMenuShowTheChordsOfWhereTheKeyboardIs)
{
    ASSERT_TRUE(processEventsUntil([&] { return focusedPrompt(); }, 20000)) << "no focused pane with a shell prompt";
    ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->winId()) }));
    store().perform(KavrelloCommand::Shell { ShellDomain::ShellLayoutCommand::SetLeftPanelVisible { true } });
    // Two panes: the workspace gets its row in the left panel.
    ASSERT_TRUE(key("ctrl+shift+d"));
    ASSERT_TRUE(processEventsUntil([&] { return store().workspaceStore().activeWorkspaceArea()->terminalLayout.panes.size() == 2 && focusedPrompt(); }, 20000));

    // In a terminal: its forms, the ones its menu bar shows (Ctrl+D would end the shell).
    struct Row {
        const char* query;
        QString id;
        const char* menuTitle;
    };
    const Row rows[] = {
        { "split", QStringLiteral("kavrello.terminal.splitRight"), "Split Right" },
        { "split", QStringLiteral("kavrello.terminal.splitDown"), "Split Down" },
        { "new terminal", QStringLiteral("kavrello.terminal.new"), "New Terminal" },
        { "toggle workspace", QStringLiteral("kavrello.panel.toggleRight"), "Toggle Workspace Panel" },
    };
    const auto checkRows = [&](const char* place, const char* chord) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(place) + ": " + row.menuTitle);
            const QKeySequence expected = menuChord(row.menuTitle);
            ASSERT_FALSE(expected.isEmpty());
            ASSERT_TRUE(showCommands(chord, QString::fromLatin1(row.query), { row.id })) << "the row shows a chord";
            EXPECT_EQ(rowChord(row.id)->toString(), expected.toString());
            ASSERT_TRUE(closePalette());
        }
    };
    ASSERT_EQ(menuChord("Split Right").toString(), QStringLiteral("Ctrl+Shift+D"));
    checkRows("from a terminal", "ctrl+alt+shift+p");

    // The workspace row's menu, opened with a right click while the pane keeps the keyboard.
    ASSERT_TRUE(processEventsUntil([&] { return focusedPrompt(); }, 20000));
    const WorkspaceNavigatorView* navigator = window->rootView().shellView().workspaceNavigatorView();
    const KavrelloWorkspaceRow* workspace = navigator->tabsPanel()->workspaceRow(store().workspaceStore().activeWorkspaceArea()->id);
    ASSERT_TRUE(workspace != nullptr && workspace->isVisible());
    ASSERT_TRUE(clickAt(workspace->mapToGlobal(workspace->rect().center()), 3));
    QMenu* menu = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }));
    const QList<QAction*> items = menu->actions();
    EXPECT_TRUE(std::ranges::any_of(items, [](const QAction* action) { return action->text() == QStringLiteral("Split Right\tCtrl+Shift+D"); }))
        << "the terminal's Split Right";
    for (const char* title : { "New Terminal", "Split Right", "Split Down" }) {
        const auto found = std::ranges::find_if(items, [&](const QAction* action) { return action->text().startsWith(QString::fromUtf8(title) + u'\t'); });
        ASSERT_NE(found, items.end()) << title;
        EXPECT_EQ(QKeySequence::fromString((*found)->text().section(u'\t', 1), QKeySequence::PortableText).toString(), menuChord(title).toString()) << title;
    }
    ASSERT_TRUE(key("Escape"));
    ASSERT_TRUE(processEventsUntil([&] { return QApplication::activePopupWidget() == nullptr && focusedPrompt(); }))
        << "the pane keeps the keyboard; it is in "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no widget");

    // From the left panel, where the base forms work.
    ASSERT_TRUE(clickAt(navigator->mapToGlobal(QPoint(navigator->width() / 2, navigator->height() - 20)), 1));
    ASSERT_TRUE(processEventsUntil([&] { return window->rootView().context().focusCoordinator()->focusedTarget() == KavrelloFocusTarget::leftPanel(); }));
    ASSERT_TRUE(processEventsUntil([&] { return menuChord("Split Right").toString() == QStringLiteral("Ctrl+D"); }));
    checkRows("from the left panel", "ctrl+shift+p");
}

} // namespace
} // namespace Kavrello
