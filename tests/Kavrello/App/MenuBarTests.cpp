// A window's menus: the items in order, the commands they send, the History menu's recent part,
// chords that leave a shell its plain Ctrl keys and an editor its own, and the README giving those
// chords as they are.
#include "Kavrello/App/KavrelloMenuBar.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>

#include <functional>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using C = KavrelloCommand;

// Real menu bar whose three hooks lead into the fixture's own fields, so a test triggers an action
// and then reads what it sent. The hooks capture this, so a fixture has to stay where it was
// built: a copy's menus would still report to the first one. The fields are initialised before the
// constructor's body runs, so a hook called while the menus are being built finds empty lists.
struct MenuFixture {
    MenuFixture()
    {
        KavrelloMenuBar::Hooks hooks;
        hooks.send = [this](KavrelloCommand command) { sent.push_back(std::move(command)); };
        hooks.openWindow = [this] { ++windowsOpened; };
        // Returns the list as it stands at each call, so a test sets entries and then calls
        // rebuildHistory() to have the menu show them.
        hooks.navigationItems = [this] { return entries; };
        menus = new KavrelloMenuBar(&bar, std::move(hooks));
    }
    // Puts a menu into one comparable list. A separator without text becomes "-", while one with
    // text keeps it, since that is a section heading; the result alone doesn't tell such a heading
    // from an ordinary item.
    QStringList titles(QMenu* menu) const
    {
        QStringList result;
        for (QAction* action : menu->actions())
            result << (action->isSeparator() && action->text().isEmpty() ? QStringLiteral("-") : action->text());
        return result;
    }

    QMenuBar bar;
    KavrelloMenuBar* menus = nullptr;
    std::vector<KavrelloCommand> sent;
    int windowsOpened = 0;
    QList<NavigationMenuEntry> entries;
};

TEST(KavrelloMenuBar, TheTerminalMenuHoldsItsItemsInOrderAndEachSendsItsCommand)
{
    MenuFixture fixture;
    // Whole lists are compared, so an item that is added, missing or moved fails here, and so does
    // a separator out of place.
    EXPECT_EQ(fixture.titles(fixture.menus->terminalMenu()),
        (QStringList { "New Workspace Area", "New Terminal", "Split Right", "Split Down", "-", "Toggle Tab Panel", "Toggle Workspace Panel",
            "-", "Open Command Palette", "Command Palette (All Commands)", "Go to Symbol", "Show Agents", "-", "Split Editor Right",
            "Split Editor Down", "-", "Go to Definition", "Find References", "-", "Focus Left", "Focus Right", "Focus Up", "Focus Down", "-",
            "Resize Left", "Resize Right", "Resize Up", "Resize Down", "-", "Next Workspace", "Previous Workspace", "-", "Next Editor Tab",
            "Previous Editor Tab" }));
    EXPECT_EQ(fixture.titles(fixture.menus->fileMenu()), (QStringList { "New Window", "-", "Settings\u2026", "-", "Quit" }));
    EXPECT_EQ(fixture.titles(fixture.menus->helpMenu()), (QStringList { "Keyboard Shortcuts", "Check for Updates\u2026" }));

    // Six items are triggered, but five commands are expected: New Window goes through openWindow
    // and is counted in windowsOpened instead.
    fixture.menus->action("Split Right")->trigger();
    fixture.menus->action("Split Down")->trigger();
    fixture.menus->action("Open Command Palette")->trigger();
    fixture.menus->action("Go to Definition")->trigger();
    fixture.menus->action("Keyboard Shortcuts")->trigger();
    fixture.menus->action("New Window")->trigger();
    // Split Right sends the vertical axis and Split Down the horizontal one: the value matches the
    // line between the halves, not the direction in which the new pane appears. Go to Definition
    // has no command type of its own here; it travels as a palette action that carries the
    // command's id and title.
    const std::vector<KavrelloCommand> expected {
        C::SplitTerminal { TerminalDomain::TerminalSplitAxis::vertical },
        C::SplitTerminal { TerminalDomain::TerminalSplitAxis::horizontal },
        C::OpenCommandPalette { CommandPaletteDomain::CommandPaletteMode::files },
        C::CommandPaletteAction { CommandPaletteDomain::CommandPaletteAction { CommandPaletteDomain::CommandPaletteAction::RunCommand {
            { { QStringLiteral("kavrello.editor.goToDefinition") }, QStringLiteral("Go to Definition"), std::nullopt } } } },
        C::ToggleShortcutsCheatSheet {},
    };
    // Order and count matter too: an item that sent its command twice would make the list longer
    // than expected.
    EXPECT_EQ(fixture.sent, expected);
    EXPECT_EQ(fixture.windowsOpened, 1);
}

TEST(KavrelloMenuBar, TheHistoryMenuListsRecentLocationsOrShowsADisabledPlaceholder)
{
    MenuFixture fixture;
    // With no entries the recent part is one disabled item. It has the same text as the heading
    // used later, so the title list can't tell the two apart and the enabled state is checked as
    // well.
    fixture.menus->rebuildHistory();
    EXPECT_EQ(fixture.titles(fixture.menus->historyMenu()), (QStringList { "Back", "Forward", "-", "Recently Focused" }));
    EXPECT_FALSE(fixture.menus->historyMenu()->actions().last()->isEnabled());

    fixture.entries = { { "L1", "main.cpp", false }, { "L2", "zsh", true } };
    // A second rebuild has to replace the placeholder, not add to it: three fixed items, the
    // heading and two entries make 6, where a leftover placeholder would make 7.
    fixture.menus->rebuildHistory();
    const QList<QAction*> actions = fixture.menus->historyMenu()->actions();
    // Stops the test on a wrong count, since the checks below index up to actions[5].
    ASSERT_EQ(actions.size(), 6);
    EXPECT_EQ(actions[3]->text(), QStringLiteral("Recently Focused"));
    EXPECT_TRUE(actions[3]->isSeparator()) << "a section heading";
    EXPECT_EQ(actions[4]->text(), QStringLiteral("main.cpp"));
    // The entry whose last field is true gets the dot before its title; main.cpp, with false,
    // shows its title alone.
    EXPECT_EQ(actions[5]->text(), QStringLiteral("\u25CF zsh"));
    EXPECT_TRUE(actions[5]->shortcut().isEmpty());
    // The command carries the entry's id, L2, and not the text shown, so two entries with one
    // title would still lead to different places.
    actions[5]->trigger();
    EXPECT_EQ(fixture.sent, std::vector<KavrelloCommand> { C::NavigateToHistory { QStringLiteral("L2") } });
}

TEST(KavrelloMenuBar, ChordsFollowTheContextAndLeaveATerminalAndAnEditorTheirOwnKeys)
{
    MenuFixture fixture;
    // These are the chords before any applyContext() call, when neither a terminal nor an editor
    // has been named as focused.
    EXPECT_EQ(fixture.menus->action("Split Right")->shortcut(), QKeySequence(QStringLiteral("Ctrl+D")));
    EXPECT_EQ(fixture.menus->action("New Window")->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_EQ(fixture.menus->action("Quit")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    EXPECT_TRUE(fixture.menus->action("Split Editor Right")->shortcut().isEmpty());

    // A terminal keeps every plain Ctrl key; an editor its own Ctrl+D, Ctrl+B and Ctrl+T.
    struct Context {
        KavrelloKeyContext context;
        // True for a chord the focused view must keep, which no menu item may then hold.
        std::function<bool(QKeyCombination)> isTheFocusedViews;
    };
    // The modifiers are compared for equality, not tested for a bit: Ctrl+D belongs to the
    // terminal, but Ctrl+Shift+D doesn't and is free for the menus. Ctrl+Tab is let through, so a
    // menu item may hold it even in a terminal.
    const Context contexts[] = {
        { KavrelloKeyContext::terminal, [](QKeyCombination chord) { return chord.keyboardModifiers() == Qt::ControlModifier && chord.key() != Qt::Key_Tab; } },
        { KavrelloKeyContext::editor, [](QKeyCombination chord) {
             return chord.keyboardModifiers() == Qt::ControlModifier && QList { Qt::Key_D, Qt::Key_B, Qt::Key_T }.contains(chord.key());
         } },
    };
    for (const Context& each : contexts) {
        // One fixture goes through both contexts in turn, so applying the second must also clear
        // or replace the chords set by the first.
        fixture.menus->applyContext(each.context);
        EXPECT_EQ(fixture.menus->action("Split Right")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+D")));
        // Made anew for each context: a chord may serve different items in different contexts, but
        // only one item at a time. Qt triggers neither action when two active ones share a chord,
        // so the set spans all four menus.
        QSet<int> taken;
        for (QMenu* menu : { fixture.menus->fileMenu(), fixture.menus->terminalMenu(), fixture.menus->historyMenu(), fixture.menus->helpMenu() }) {
            for (QAction* action : menu->actions()) {
                if (action->shortcut().isEmpty())
                    continue;
                // Only the first combination of a sequence is looked at, so a chord of several
                // strokes is judged by its first.
                const QKeyCombination chord = action->shortcut()[0];
                EXPECT_FALSE(each.isTheFocusedViews(chord))
                    << caseName(each.context).toStdString() << ": " << action->text().toStdString() << " takes " << action->shortcut().toString().toStdString();
                EXPECT_FALSE(taken.contains(chord.toCombined())) << action->text().toStdString() << " repeats a chord";
                taken.insert(chord.toCombined());
            }
        }
    }
    // The editor is the last context applied by the loop, so this line depends on the order of
    // contexts.
    EXPECT_EQ(fixture.menus->action("Quit")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q"))) << "in an editor";
}

TEST(KavrelloMenuBar, TheReadmeGivesTheChordsTheMenusShow)
{
    QFile readme(QStringLiteral(TOLVA_README));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly | QIODevice::Text));
    // The rows of its table of chords: | menu item | in a terminal | in an editor | elsewhere |
    QMap<QString, QStringList> rows;
    bool inTable = false;
    for (const QString& line : QString::fromUtf8(readme.readAll()).split(u'\n')) {
        if (line == u"| Menu item | In a terminal | In an editor | Elsewhere |") {
            inTable = true;
            continue;
        }
        // The outer bars give an empty cell at each end, so a row of four columns splits into 6
        // cells, with the item's title in cells[1].
        const QStringList cells = line.split(u'|');
        // Lines that are no full row are skipped. The first one after the header that doesn't
        // start with a bar also ends the table, so later tables in the README aren't read as
        // chords.
        if (!inTable || cells.size() != 6 || !cells[0].isEmpty() || !cells[5].isEmpty()) {
            inTable = inTable && line.startsWith(u'|');
            continue;
        }
        // Skips the rule under the header, written as |---|---|, whose cell starts with a dash
        // before any trimming.
        if (!cells[1].startsWith(u'-'))
            rows.insert(cells[1].trimmed(), { cells[2].trimmed(), cells[3].trimmed(), cells[4].trimmed() });
    }
    // Guards the loop below: if the header were reworded, rows would stay empty and the loop would
    // pass without comparing anything.
    for (const char* title : { "Split Right", "Split Down", "New Workspace Area", "Toggle Tab Panel", "Open Command Palette",
             "Command Palette (All Commands)", "Quit" })
        EXPECT_TRUE(rows.contains(QString::fromLatin1(title))) << "the README gives no chords for " << title;
    MenuFixture fixture;
    // In the order of the README's columns, since the same index picks the context here and the
    // cell in row.value().
    const std::pair<KavrelloKeyContext, const char*> columns[] = {
        { KavrelloKeyContext::terminal, " in a terminal" },
        { KavrelloKeyContext::editor, " in an editor" },
        { KavrelloKeyContext::none, " elsewhere" },
    };
    for (auto row = rows.cbegin(); row != rows.cend(); ++row) {
        // Looked up once per row and read after each applyContext(), so the contexts have to
        // change the chords of the existing actions rather than make new ones.
        QAction* item = fixture.menus->action(row.key());
        ASSERT_NE(item, nullptr) << "the README names a menu item the menus lack: " << row.key().toStdString();
        for (int column = 0; column < 3; ++column) {
            fixture.menus->applyContext(columns[column].first);
            // An item without a chord in some context gives an empty string, so its cell in the
            // README has to be blank.
            EXPECT_EQ(item->shortcut().toString(QKeySequence::NativeText), row.value()[column])
                << row.key().toStdString() << columns[column].second;
        }
    }
}

} // namespace
} // namespace Kavrello
