/*
 * Runs the palette's widgets against a real CommandPaletteStore, with key presses and clicks sent
 * through QTest. PaletteWindow ties the parts together: input on the widgets goes to the store,
 * the overlay's view draws the store's state, and activated actions end up in a list the tests
 * read. The view exists only while the palette is open, so a test calls open() before it touches
 * view(). State changes made by a key or click are checked at once, whereas sent actions,
 * rankings, scrolling and the removal of widgets need the event loop and are waited for.
 */
#include "CommandPalette/StaticCommandPaletteItemProvider.h"
#include "CommandPalette/Views/CommandPaletteOverlay.h"
#include "CommandPalette/Views/CommandPaletteResultsList.h"
#include "CommandPalette/Views/CommandPaletteRow.h"
#include "CommandPalette/Views/CommandPaletteSearchField.h"
#include "CommandPalette/Views/CommandPaletteView.h"
#include "Shell/ShellStatusElement.h"

#include "../EventLoopTestSupport.h"
#include "../FakeTimerSource.h"

#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace CommandPalette {
namespace {

using CommandPaletteDomain::CommandPaletteItemKind;

// Id, title and path all come from one string, so entry("b") is listed as "b" and opens "/b". That
// lets a test name a row and the action it expects with the same letter.
CommandPaletteItem entry(const QString& id, std::optional<QString> section = std::nullopt, CommandPaletteItemKind kind = CommandPaletteItemKind::file)
{
    CommandPaletteItem item;
    item.id = { id };
    item.title = id;
    item.systemImage = QStringLiteral("doc.text");
    item.kind = kind;
    item.action = CommandPaletteAction::openFile(u'/' + id);
    item.section = std::move(section);
    return item;
}

// A window's content with the palette over it, its sources a fixed list.
struct PaletteWindow {
    // The source's function reads the member at each request, which is why it says this->items:
    // the plain name would mean the constructor's parameter. A test can thus change the list and
    // open again to get a new answer. The function is made before the member is initialised, which
    // is fine because it first runs on a request.
    explicit PaletteWindow(QList<CommandPaletteItem> items)
        : provider(std::make_shared<StaticCommandPaletteItemProvider>([this] { return this->items; }))
        , items(std::move(items))
    {
        CommandPaletteStore::ActionSink sink { [this](CommandPaletteAction action) {
            sent.append(action);
            return QtFuture::makeReadyFuture();
        } };
        store = std::make_unique<CommandPaletteStore>(CommandPaletteState(), QList<CommandPaletteStore::Provider> { provider }, sink, timers);
        store->setOnPureDismiss([this] { ++pureDismissals; });
        // Sized before the overlay is created. The tests depend on this size for the number of
        // rows in view and for the point clicked on the backdrop.
        content.resize(900, 700);
        // The content widget is the parent and deletes the overlay, so the plain pointer member
        // doesn't own it.
        overlay = new CommandPaletteOverlay(*store, &content);
        content.show();
    }
    ~PaletteWindow() { content.hide(); }

    // Opens and waits for the sources' answer.
    void open(CommandPaletteMode mode = CommandPaletteMode::files)
    {
        // Presenting an open palette again is allowed and asks the source anew, which the tests
        // use to pick up a changed list.
        store->present(mode);
        ASSERT_TRUE(Testing::processEventsUntil([&] { return !store->state().isSearching; }));
        // A failed ASSERT returns from open() only, not from the test that called it.
        ASSERT_NE(overlay->view(), nullptr);
    }
    // Only valid while the palette is open, because the overlay has no view otherwise.
    CommandPaletteView& view() const { return *overlay->view(); }
    // Every key goes to the search field, so arrows, Return, Tab and Escape are tested where the
    // user's typing goes.
    void key(int key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(&view().searchField(), Qt::Key(key), modifiers); }
    bool sentPath(const QString& path)
    {
        // Waits because the action is sent on a later turn than the key or click. It checks for an
        // empty list first, since last() needs an element.
        return Testing::processEventsUntil([&] { return !sent.isEmpty() && sent.last() == CommandPaletteAction::openFile(path); }, 3000);
    }

    std::shared_ptr<Testing::FakeTimerSource> timers = std::make_shared<Testing::FakeTimerSource>();
    std::shared_ptr<StaticCommandPaletteItemProvider> provider;
    QList<CommandPaletteItem> items;
    std::unique_ptr<CommandPaletteStore> store;
    // Declared after the store and so destroyed before it, taking along the overlay, which was
    // built on a reference to that store.
    QWidget content;
    CommandPaletteOverlay* overlay;
    QList<CommandPaletteAction> sent;
    int pureDismissals = 0;
};

// The first part sends three Downs to a list of three rows: the selection goes 0, 1, 2 and then
// stays at 2, so it stops at the end and doesn't wrap.
TEST(CommandPaletteView, KeysMoveTheSelectionRunTheVariantsCloseAndCycleModes)
{
    CommandPaletteItem both = entry("b");
    both.secondaryAction = CommandPaletteAction::openFile("/secondary");
    both.tertiaryAction = CommandPaletteAction::openFile("/tertiary");
    PaletteWindow window({ entry("a"), both, entry("c") });
    window.open();

    window.key(Qt::Key_Down);
    window.key(Qt::Key_Down);
    window.key(Qt::Key_Down);
    EXPECT_EQ(window.store->state().selectedIndex, 2);
    window.key(Qt::Key_Up);
    EXPECT_EQ(window.store->state().selectedIndex, 1);

    struct Case {
        Qt::KeyboardModifiers modifiers;
        const char* path;
    };
    // Alt is looked at first: Alt+Shift+Return is the secondary action.
    for (const Case& c : { Case { {}, "/b" }, Case { Qt::AltModifier, "/secondary" }, Case { Qt::ShiftModifier, "/tertiary" },
             Case { Qt::AltModifier | Qt::ShiftModifier, "/secondary" } }) {
        // Opening puts the selection back on the first row, so one Down reaches "b". In the first
        // round the palette is still open with "b" selected, and without that reset Down would go
        // on to "c".
        window.open();
        window.key(Qt::Key_Down);
        window.key(Qt::Key_Return, c.modifiers);
        EXPECT_FALSE(window.store->state().isPresented);
        EXPECT_TRUE(window.sentPath(c.path)) << c.path;
    }
    // Running an entry closes the palette too, but must not count as a pure dismissal.
    EXPECT_EQ(window.pureDismissals, 0);

    // Ctrl+Tab runs through the tabs and wraps both ways; symbols (no tab) goes to All; Tab
    // alone changes no mode.
    const struct {
        CommandPaletteMode from;
        Qt::KeyboardModifiers modifiers;
        CommandPaletteMode to;
    } cycles[] = {
        { CommandPaletteMode::files, Qt::ControlModifier, CommandPaletteMode::commands },
        { CommandPaletteMode::commands, Qt::ControlModifier, CommandPaletteMode::all },
        { CommandPaletteMode::all, Qt::ControlModifier | Qt::ShiftModifier, CommandPaletteMode::commands },
        { CommandPaletteMode::symbols, Qt::ControlModifier, CommandPaletteMode::all },
        { CommandPaletteMode::files, {}, CommandPaletteMode::files },
    };
    for (const auto& c : cycles) {
        window.open(c.from);
        // Qt reports Shift+Tab as Key_Backtab, so the backward case has to send that key and not
        // Key_Tab.
        window.key(c.modifiers & Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab, c.modifiers);
        EXPECT_EQ(window.store->state().query.mode, c.to) << rawValue(c.from).toStdString();
    }

    window.open();
    window.key(Qt::Key_Escape);
    EXPECT_FALSE(window.store->state().isPresented);
    // Four entries were run and one Escape pressed, and only the Escape counts.
    EXPECT_EQ(window.pureDismissals, 1);

    // Nothing listed: Return leaves the palette open.
    window.items.clear();
    // Asks the source again, which now reads the emptied list.
    window.open();
    window.key(Qt::Key_Return);
    EXPECT_TRUE(window.store->state().isPresented);
}

// The clock is never advanced here, so the delayed question to the source doesn't go out and the
// row that runs comes from the cached answer.
TEST(CommandPaletteView, TypingWritesTheQueryBeforeReturnRunsTheEntry)
{
    PaletteWindow window({ entry("alpha"), entry("beta") });
    window.open();
    QTest::keyClicks(&window.view().searchField(), "bet");
    // Checked without running the loop: the text has to be in the store as soon as the keys are
    // handled, or a quick Return would act on an older query.
    EXPECT_EQ(window.store->state().query.text, "bet");
    // The cached answer is ranked again at once, off the main thread.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return window.store->state().items.size() == 1; }));
    // By now only "beta" is left and selected. Without the wait above, Return could still run
    // "alpha", the first row of the full list.
    window.key(Qt::Key_Return);
    EXPECT_TRUE(window.sentPath("/beta"));
}

TEST(CommandPaletteView, SectionsGroupInFirstAppearanceOrderAndTheSelectionMovesAsTheRowsAreDrawn)
{
    // Ranked A (X), B (Y), C (X), D and E without a section: drawn X: A, C; Y: B; then D, E.
    PaletteWindow window({ entry("A", "X"), entry("B", "Y"), entry("C", "X"), entry("D"), entry("E", "") });
    window.open();
    const CommandPaletteResultsList& results = window.view().results();
    // Headings are written with a leading '#', because a heading line stands for no entry and has
    // no title to look up.
    QStringList drawn;
    for (const auto& line : results.lines())
        drawn.append(line.isHeader() ? u'#' + line.section : window.store->state().items[line.index].title);
    // The empty section string of E counts as no section, so it gets no heading and follows D.
    EXPECT_EQ(drawn, QStringList({ "#X", "A", "C", "#Y", "B", "D", "E" }));

    // Reads the selection from the row widgets and not from the store, so it shows what the user
    // sees. A list of one title also proves that no second row is highlighted.
    const auto selectedRows = [&] {
        QStringList selected;
        for (const CommandPaletteRow* row : results.visibleRows()) {
            if (row->isSelected())
                selected.append(row->item().title);
        }
        return selected;
    };
    EXPECT_EQ(selectedRows(), QStringList({ "A" }));
    // B ranks second, but C is drawn directly under A, so C is what Down must reach.
    window.key(Qt::Key_Down);
    EXPECT_EQ(selectedRows(), QStringList({ "C" })) << "the row drawn under A";
    window.key(Qt::Key_Down);
    EXPECT_EQ(selectedRows(), QStringList({ "B" }));
    window.key(Qt::Key_Up);
    EXPECT_EQ(selectedRows(), QStringList({ "C" }));
    window.key(Qt::Key_Return);
    EXPECT_TRUE(window.sentPath("/C")) << "Return runs the row shown selected";
    window.open();
    // Each row is named after its entry; the shortcut chip after the row.
    for (const CommandPaletteRow* row : results.visibleRows())
        EXPECT_EQ(row->objectName(), "commandPalette.row." + row->item().id.rawValue);
}

// 5000 entries are listed, but row widgets are made just for the part in view, so their number
// depends on the height of the list and not on its length.
TEST(CommandPaletteView, OnlyRowsInViewExistAndTheSelectionScrollsToTheMiddle)
{
    QList<CommandPaletteItem> many;
    for (int i = 0; i < 5000; ++i)
        many.append(entry(QStringLiteral("file%1").arg(i)));
    PaletteWindow window(many);
    window.open();
    CommandPaletteResultsList& results = window.view().results();
    // Kept to compare after the jump: scrolling must not let the number of widgets grow.
    const qsizetype inView = results.visibleRows().size();
    EXPECT_GT(inView, 3);
    EXPECT_LT(inView, 12);
    window.store->moveSelection(4000);
    const CommandPaletteResultsList::Line line = results.lines()[4000];
    // Puts the middle of the row at the middle of the viewport. For example, a row 40 high at 1000
    // in a viewport 300 high would give 1000 + 20 - 150 = 870.
    EXPECT_EQ(results.scrollTarget(), line.top + CommandPaletteRow::height / 2 - results.viewport()->height() / 2);
    // The target is set at once, but the bar may take time to get there, and the rows are only
    // worth checking once it has arrived.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return results.verticalScrollBar()->value() == results.scrollTarget(); }));
    EXPECT_EQ(results.visibleRows().size(), inView);
    bool selectedShown = false;
    // Title and selection are checked on the same widget, so a highlight on the wrong row wouldn't
    // pass.
    for (const CommandPaletteRow* row : results.visibleRows())
        selectedShown = selectedShown || (row->isSelected() && row->item().title == "file4000");
    EXPECT_TRUE(selectedShown);
}

// Sections interleaved over a long list: the selection deep in the second section scrolls to its
// row under that section's heading, and the rows in view are the ones at those positions.
TEST(CommandPaletteView, ScrollingFindsRowsUnderInterleavedSections)
{
    QList<CommandPaletteItem> many;
    // i % 3 is 0 for every third entry, so "Even" gets 0, 3, 6 and so on, 1000 in all, and "Odd"
    // gets the other 2000. The names say nothing about whether the number is even.
    for (int i = 0; i < 3000; ++i)
        many.append(entry(QStringLiteral("entry%1").arg(i), i % 3 ? "Odd" : "Even"));
    PaletteWindow window(many);
    window.open();
    CommandPaletteResultsList& results = window.view().results();
    const std::vector<CommandPaletteResultsList::Line> lines = results.lines();
    // 3000 entries plus the two headings.
    ASSERT_EQ(lines.size(), size_t(3002));
    // "Even" holds every third entry from the first; "Odd" starts after them.
    const qint64 target = 2002;
    // Searches by entry index because the headings push lines and entries apart.
    const auto line = std::find_if(lines.begin(), lines.end(), [&](const auto& each) { return each.index == target; });
    ASSERT_NE(line, lines.end());
    EXPECT_EQ(line - lines.begin(), 1 + 1000 + 1 + 1002);
    // The store's items are already grouped by section, so index 2002 lies 1002 places into Odd.
    // Odd takes two numbers out of each three, so those 1002 entries use up the 501 triples from 0
    // to 1502. 1503 belongs to Even, which makes 1504 the next one.
    EXPECT_EQ(window.store->state().items[target].title, "entry1504") << "the 1003rd of Odd";
    window.store->moveSelection(target);
    EXPECT_EQ(results.scrollTarget(), line->top + CommandPaletteRow::height / 2 - results.viewport()->height() / 2);
    ASSERT_TRUE(Testing::processEventsUntil([&] { return results.verticalScrollBar()->value() == results.scrollTarget(); }));
    // Line tops are measured from the start of the whole list; subtracting the scroll value gives
    // the position inside the viewport.
    const int offset = results.verticalScrollBar()->value();
    // Checks each existing widget against its own line, so a row drawn one place off or filled
    // with a neighbour's entry fails even if the selected row is right.
    for (const CommandPaletteRow* row : results.visibleRows()) {
        const auto at = std::find_if(lines.begin(), lines.end(), [&](const auto& each) { return each.index == row->index(); });
        ASSERT_NE(at, lines.end());
        EXPECT_EQ(row->y(), at->top - offset) << row->item().title.toStdString();
        EXPECT_EQ(row->isSelected(), row->index() == target);
    }
}

TEST(CommandPaletteView, ARowClickRunsThatRowAndAStaleClickRunsNothing)
{
    PaletteWindow window({ entry("a"), entry("b"), entry("c") });
    window.open();
    CommandPaletteRow* rowC = nullptr;
    for (CommandPaletteRow* row : window.view().results().visibleRows())
        if (row->item().title == "c")
            rowC = row;
    ASSERT_NE(rowC, nullptr);
    // The click closes the palette, and the row may be deleted once events are processed, so rowC
    // isn't used after this.
    QTest::mouseClick(rowC, Qt::LeftButton);
    EXPECT_FALSE(window.store->state().isPresented);
    EXPECT_TRUE(window.sentPath("/c"));

    // The list changed between drawing and the click: an entry no longer listed (at an index
    // past the end) runs nothing, and the palette stays open.
    window.open();
    // The signal is emitted by hand because no row exists for "gone" that could be clicked.
    Q_EMIT window.view().results().rowClicked({ "gone" }, 7);
    EXPECT_TRUE(window.store->state().isPresented);
    // Actions go out on a later turn, so one sent by mistake would only show up in the count after
    // this. The 1 is "/c" from the first click.
    Testing::drainPostedEvents();
    EXPECT_EQ(window.sent.size(), 1);
}

TEST(CommandPaletteView, AModeChangeShowsItsPlaceholderIconBadgeAndTab)
{
    PaletteWindow window({ entry("a") });
    window.open(CommandPaletteMode::files);
    CommandPaletteSearchField& field = window.view().searchField();
    EXPECT_EQ(field.placeholderText(), QString::fromUtf8("Search files…"));
    // The field is read straight after each mode change, so it has to follow the store without a
    // turn of the event loop.
    window.store->setMode(CommandPaletteMode::commands);
    EXPECT_EQ(field.placeholderText(), QString::fromUtf8("Search commands…"));
    EXPECT_EQ(field.accessibleName(), QString::fromUtf8("Search commands…"));
    window.store->setMode(CommandPaletteMode::symbols);
    // Symbols is a mode without a tab, so the tab of the previous mode must lose its highlight and
    // no other may gain it.
    for (const CommandPaletteModeTab* tab : window.view().tabs())
        EXPECT_FALSE(tab->isSelected());
    EXPECT_EQ(CommandPaletteView::headerSymbol(CommandPaletteMode::symbols), "number");
}

TEST(CommandPaletteView, FooterHintsStatusAndProbeFollowTheState)
{
    CommandPaletteItem labelled = entry("x");
    // Labels are given in lower case and the footer capitalises each word: "open in split" is
    // shown as "Open In Split".
    labelled.secondaryLabel = QStringLiteral("open in split");
    labelled.tertiaryLabel = QStringLiteral("fork session");
    PaletteWindow window({ labelled });
    window.open();
    const auto hints = window.view().keyHints();
    ASSERT_EQ(hints.size(), 5);
    EXPECT_EQ(hints[0], std::make_pair(QStringLiteral("↑↓"), QStringLiteral("Navigate")));
    EXPECT_EQ(hints[1], std::make_pair(QStringLiteral("↵"), QStringLiteral("Open")));
    // The tertiary label goes with Shift and the secondary with Alt, matching what Return does
    // with those modifiers. The tertiary hint comes first.
    EXPECT_EQ(hints[2], std::make_pair(QStringLiteral("Shift+↵"), QStringLiteral("Fork Session")));
    EXPECT_EQ(hints[3], std::make_pair(QStringLiteral("Alt+↵"), QStringLiteral("Open In Split")));
    EXPECT_EQ(hints[4], std::make_pair(QStringLiteral("Esc"), QStringLiteral("Close")));
    const QWidget* footer = window.view().findChild<QWidget*>(QStringLiteral("commandPalette.footer"));
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->accessibleDescription(), "1 result") << "one entry is counted in the singular";
    EXPECT_EQ(window.view().probe("commandPalette.resultsCount")->text(), "1");
    EXPECT_EQ(window.view().probe("commandPalette.selectedTitle")->text(), "x");

    window.items.clear();
    // The palette isn't closed in between, so footer still points into the same view.
    window.open();
    EXPECT_EQ(footer->accessibleDescription(), "0 results");
    EXPECT_EQ(window.view().probe("commandPalette.selectedTitle")->text(), "none");
    // The clock stands still, so the delayed question isn't sent and the state remains searching
    // for the checks below.
    window.store->updateQueryText("q");
    EXPECT_EQ(window.view().statusText(), QString::fromUtf8("Searching…"));
    EXPECT_EQ(window.view().probe("commandPalette.query")->text(), "q");
}

TEST(CommandPaletteOverlay, NothingExistsWhileClosedAndABackdropClickClosesAsAPureDismissal)
{
    PaletteWindow window({ entry("a") });
    EXPECT_EQ(window.overlay->backdrop(), nullptr);
    EXPECT_TRUE(window.content.findChildren<CommandPaletteView*>().isEmpty());
    window.open();
    QWidget* backdrop = window.overlay->backdrop();
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->geometry(), window.content.rect());
    // A point near the lower left corner of the 900 by 700 content, given in the backdrop's own
    // coordinates.
    QTest::mouseClick(backdrop, Qt::LeftButton, {}, QPoint(20, 650));
    EXPECT_FALSE(window.store->state().isPresented);
    EXPECT_EQ(window.pureDismissals, 1);
    // The state closes at once, but the widgets may be removed on a later turn, so their absence
    // is waited for.
    ASSERT_TRUE(Testing::processEventsUntil([&] {
        return window.overlay->backdrop() == nullptr && window.content.findChildren<CommandPaletteView*>().isEmpty();
    }));
}

TEST(CommandPaletteSearchField, ClaimsInOneTurnAreOneClaimAndFocusLeavesNoSelection)
{
    QWidget window;
    auto* field = new CommandPaletteSearchField(&window);
    window.show();
    // The emoji takes two UTF-16 units, so the text has size 8 and the cursor must end at 8, not
    // between the two halves.
    field->setText(QString::fromUtf8("query \U0001F600"));
    // Gives the claim a selection to remove; without it the check for no selected text would prove
    // nothing.
    field->selectAll();
    field->claimFocus();
    field->claimFocus();
    Testing::drainPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(field->claimsRun(), 1);
    EXPECT_FALSE(field->hasSelectedText());
    EXPECT_EQ(field->cursorPosition(), field->text().size());

    // A field destroyed before its claim runs claims nothing.
    field->claimFocus();
    // Deleted with a claim still pending. The field also leaves its parent's child list, so the
    // window won't delete it a second time.
    delete field;
    QCoreApplication::processEvents();
}

} // namespace
} // namespace CommandPalette
