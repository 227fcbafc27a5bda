// The left panel's views on the offscreen platform, driven by mouse and key events: renaming in
// place, the three ways a close request goes, reordering by drag, hover claims, the digit badges,
// the rows' buttons and menus, and the rail.
#include "Kavrello/Panes/Views/BrailleSpinner.h"
#include "Kavrello/Sidebar/KavrelloTerminalRow.h"
#include "Kavrello/Sidebar/KavrelloWorkspaceRail.h"
#include "Kavrello/Sidebar/KavrelloWorkspaceRow.h"
#include "Kavrello/Sidebar/KavrelloWorkspaceTabsPanel.h"
#include "Kavrello/Sidebar/LeftPanelChords.h"

#include "EventLoopTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using ::Testing::processEventsUntil;
using C = KavrelloCommand;
using TerminalDomain::TerminalLayoutNode;
using TerminalDomain::TerminalPaneID;
using TerminalProcessDomain::ActivityStatus;
using TerminalProcessDomain::TerminalActivityDTO;

// Makes a workspace with a fresh id, so two calls with one title still give two different
// workspaces. The order of the names becomes the order of the leaves in the layout, which the
// tests rely on when they check the order of the rows. With no names the layout has no root.
KavrelloWorkspaceArea area(const QString& title, QStringList panes)
{
    KavrelloWorkspaceArea result;
    result.id = QUuid::createUuid();
    result.title = title;
    std::optional<TerminalLayoutNode> root;
    for (const QString& pane : panes) {
        // A pane is entered twice: here among the layout's panes, and as a leaf in the split tree
        // below. Both have to name the same panes for the layout to make sense.
        result.terminalLayout.panes.insert(TerminalPaneID(pane), {});
        const TerminalLayoutNode leaf = TerminalLayoutNode::pane(TerminalPaneID(pane));
        // The tree grows to the left. For a, b, c the root is first a, then split(a, b), then
        // split(split(a, b), c), so the leaves read from left to right in the order given. A
        // single pane stays a bare leaf with no split around it.
        root = root ? TerminalLayoutNode::split(TerminalDomain::TerminalSplitAxis::horizontal, *root, leaf) : leaf;
    }
    result.terminalLayout.root = root;
    return result;
}

// Makes the record of one terminal. The owner's id is what build() files it under, and the pane
// need not be in the owner's layout, as "stray" below is not. The folder is made from the pane's
// name, so pane a has /tmp/repo-a, the path the menu test expects to copy and open.
TerminalActivityDTO activity(const KavrelloWorkspaceArea& owner, const QString& pane, ActivityStatus status = ActivityStatus::idle)
{
    TerminalActivityDTO record;
    record.paneID = pane;
    record.workspaceAreaID = owner.id;
    record.title = "zsh " + pane;
    record.status = status;
    record.folder = "repo";
    record.cwd = QUrl::fromLocalFile("/tmp/repo-" + pane);
    return record;
}

// Sends a press and a release straight to the widget, both handled before this returns, with no
// pointer moved. The held buttons are the state after the event, as Qt reports them: the button
// itself on the press, none on the release.
void click(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), button, button, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

// Sends only the enter or only the leave. The caller can thus put them in an order of its
// choosing, such as the enter of one row before the leave of another, which the hover tests need.
void hover(QWidget* widget, bool enter)
{
    if (enter) {
        QEnterEvent event(QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), widget->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(widget, &event);
    } else {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(widget, &event);
    }
}

// Builds a panel whose effects can be read back as two logs: commands land in `sent`, callbacks in
// `calls` as short words. Both run on through a test, across a second build() too, so a test
// clears them before it checks a new step.
class LeftPanel : public ::testing::Test {
protected:
    // Shows a new panel on these workspaces, the first one active, or none when the list is empty.
    // A second call destroys the panel before it, so row pointers must be fetched again. The
    // workspaces are replaced but the records are added to those already held, which does not mix
    // them as area() gives new ids.
    void build(QList<KavrelloWorkspaceArea> areas, QList<TerminalActivityDTO> activities = {})
    {
        KavrelloWorkspaceTabsPanel::Callbacks callbacks;
        callbacks.onRevealAgent = [this](const TerminalPaneID& pane) { calls.append("reveal " + pane.rawValue); };
        callbacks.onClosePane = [this](const TerminalPaneID& pane) { calls.append("closePane " + pane.rawValue); };
        callbacks.onOpenDiff = [this](const TerminalActivityDTO& record) { calls.append("diff " + record.paneID); };
        callbacks.onManualRename = [this](const QUuid&) { calls.append("manualRename"); };
        panel = std::make_unique<KavrelloWorkspaceTabsPanel>([this](KavrelloCommand command) { sent.append(command); },
            Qt::ControlModifier, std::move(callbacks));
        panel->resize(260, 600);
        inputs.areas = std::move(areas);
        inputs.activeAreaID = inputs.areas.isEmpty() ? std::nullopt : std::optional(inputs.areas.first().id);
        for (const auto& record : activities)
            inputs.activitiesByArea[record.workspaceAreaID].append(record);
        panel->setInputs(inputs);
        panel->show();
        // Visible does not yet mean laid out. Tests that read where rows lie wait for those
        // positions themselves.
        processEventsUntil([&] { return panel->isVisible(); });
    }
    // Ends a close question that a test left open, as its Cancel would. The panel is null when a
    // test never called build().
    void closeDialogs() const
    {
        if (panel && panel->closeDialog())
            panel->closeDialog()->done(QMessageBox::Cancel);
    }
    // The panel goes here and not with the members: these are destroyed in reverse order, so
    // `calls` and `sent` would be gone before the panel whose callbacks write to them. The dialog
    // comes first, since it is reached through the panel.
    void TearDown() override
    {
        closeDialogs();
        panel.reset();
    }

    KavrelloWorkspaceTabsPanel::Inputs inputs;
    std::unique_ptr<KavrelloWorkspaceTabsPanel> panel;
    QList<KavrelloCommand> sent;
    QStringList calls;
};

// The layout has p2 before p1 while the records come as p1, p2, stray, so the expected "p2 p1
// stray" can only come from the layout, with the record that has no place in it put last.
TEST_F(LeftPanel, GroupsShowAWorkspaceRowOnlyForSeveralPanesAndTerminalRowsInLayoutOrder)
{
    const auto two = area("two", { "p2", "p1" });
    const auto one = area("one", { "q" });
    build({ two, one }, { activity(two, "p1"), activity(two, "p2"), activity(two, "stray"), activity(one, "q") });
    ASSERT_TRUE(panel->workspaceRow(two.id));
    EXPECT_FALSE(panel->workspaceRow(one.id));
    // Reads the order from the screen: the rows are sorted by their y within the group, not taken
    // in the order the group lists them. Rows at the same y would fall back on the pane's name.
    const auto order = [&](const QUuid& id) {
        QList<std::pair<int, QString>> rows;
        for (KavrelloTerminalRow* row : panel->group(id)->terminalRows())
            rows.append({ row->y(), row->activity().paneID });
        std::sort(rows.begin(), rows.end());
        QStringList panes;
        for (const auto& each : rows)
            panes.append(each.second);
        return panes.join(u' ');
    };
    // Stray is the last row, so once it has left y 0 the layout has run. Before that the rows
    // could share one y, and the sort would give "p1 p2 stray".
    processEventsUntil([&] { return panel->terminalRow("stray")->y() > 0; });
    EXPECT_EQ(order(two.id), "p2 p1 stray");
    EXPECT_EQ(panel->workspaceRow(two.id)->objectName(), "leftPanel.workspace.two");
    EXPECT_EQ(panel->workspaceRow(two.id)->displayedTitle(), "TWO");
    EXPECT_EQ(panel->terminalRow("q")->objectName(), "leftPanel.terminal.shell");

    // Rows are updated in place: a new record keeps the row widget.
    KavrelloTerminalRow* before = panel->terminalRow("p1");
    // A copy is changed, so the fixture's own inputs stay as built. Record 0 is p1's, since
    // build() keeps the order in which the records were passed.
    auto changed = inputs;
    changed.activitiesByArea[two.id][0].status = ActivityStatus::running;
    panel->setInputs(changed);
    EXPECT_EQ(panel->terminalRow("p1"), before);
    EXPECT_TRUE(before->spinner()->isVisible());
}

// The panel only sends the rename and the test never feeds a new title back through setInputs. The
// workspace is therefore still called "work" after each commit, and that is the title every later
// edit starts from.
TEST_F(LeftPanel, RenameCommitsTrimmedTextOnceCancelsOnEscapeAndSendsNothingBlank)
{
    const auto work = area("work", { "a", "b" });
    build({ work });
    KavrelloWorkspaceRow* row = panel->workspaceRow(work.id);
    ASSERT_TRUE(row);
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(10, 12), row->mapToGlobal(QPointF(10, 12)), Qt::LeftButton, Qt::LeftButton,
        Qt::NoModifier);
    QApplication::sendEvent(row, &doubleClick);
    ASSERT_EQ(panel->editingAreaID(), work.id);
    ASSERT_TRUE(processEventsUntil([&] { return row->editor()->hasFocus() || QApplication::focusWidget() == row->editor(); }));
    EXPECT_EQ(row->editor()->text(), "work");

    // The selection makes the insert replace the old text instead of adding to it. The panel's
    // draft is then set from what the editor holds, so that both have the same text when a key
    // ends the edit.
    const auto type = [&](const QString& text) {
        row->editor()->selectAll();
        row->editor()->insert(text);
        panel->setDraftTitle(work.id, row->editor()->text());
    };
    // The key goes to the editor directly, so it arrives even where the platform has given the
    // editor no focus.
    const auto key = [&](Qt::Key which) {
        QKeyEvent press(QEvent::KeyPress, which, Qt::NoModifier);
        QApplication::sendEvent(row->editor(), &press);
    };
    type("  deploy  box \n");
    key(Qt::Key_Return);
    ASSERT_EQ(sent.size(), 1);
    // Only the ends are trimmed: "  deploy  box \n" loses its outer spaces and line end, and keeps
    // the two spaces between the words.
    EXPECT_EQ(sent[0], KavrelloCommand(C::RenameWorkspaceArea { work.id, "deploy  box" }));
    EXPECT_EQ(calls, QStringList { "manualRename" });
    EXPECT_FALSE(panel->editingAreaID());
    // The editor's loss of focus after Return commits nothing more.
    row->editor()->clearFocus();
    // Clearing the focus sends no event if the editor had already lost it, so one is also sent by
    // hand. The same event serves again below, where an edit is open and the loss does commit.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(row->editor(), &out);
    EXPECT_EQ(sent.size(), 1);

    // Blank: nothing sent, the title comes back.
    sent.clear();
    calls.clear();
    panel->beginRename(work.id);
    type("   ");
    key(Qt::Key_Tab);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(panel->editorText(work.id), "work");

    // Escape abandons; the next rename starts from the title.
    panel->beginRename(work.id);
    type("abandoned");
    key(Qt::Key_Escape);
    EXPECT_TRUE(sent.isEmpty());
    panel->beginRename(work.id);
    EXPECT_EQ(row->editor()->text(), "work");

    // Tab commits, and losing the focus while editing commits.
    type("tabbed");
    key(Qt::Key_Tab);
    panel->beginRename(work.id);
    type("clicked away");
    QApplication::sendEvent(row->editor(), &out);
    // Exactly two commands for the two edits: the commit by Tab must not be repeated when the next
    // rename begins, and the abandoned text must not turn up here.
    EXPECT_EQ(sent, (QList<KavrelloCommand> { C::RenameWorkspaceArea { work.id, "tabbed" }, C::RenameWorkspaceArea { work.id, "clicked away" } }));
}

// What a close request does depends on the number of workspaces and panes: a lone workspace with
// one pane closes at once, a lone one with several needs a second click, and with two workspaces a
// dialog asks. Each part builds its own panel for its case.
TEST_F(LeftPanel, TheOnlyWorkspaceClosesAtOnceOrArmsAndTwoWorkspacesAskInADialog)
{
    // One pane: at once.
    const auto single = area("single", { "a" });
    build({ single });
    panel->requestClose(single);
    EXPECT_EQ(sent, (QList<KavrelloCommand> { C::CloseWorkspaceArea { single.id } }));

    // Three panes: arm, disarmed by a switch, then arm and close.
    sent.clear();
    const auto three = area("three", { "a", "b", "c" });
    build({ three });
    KavrelloWorkspaceRow* row = panel->workspaceRow(three.id);
    // The hovered row shows its buttons, so the close button has a place to be clicked.
    hover(row, true);
    click(row, row->closeButtonRect().center());
    EXPECT_TRUE(row->isCloseArmed());
    EXPECT_EQ(row->helpText(row->closeButtonRect().center()), "Confirm close workspace");
    // Arming changes the help text of the close button alone.
    EXPECT_EQ(row->helpText(row->renameButtonRect().center()), "Rename workspace");
    EXPECT_TRUE(sent.isEmpty());
    // Having no active workspace counts as a switch here. The second click must follow the first
    // with no such change between them, or it would only arm the button again.
    auto switched = inputs;
    switched.activeAreaID.reset();
    panel->setInputs(switched);
    EXPECT_FALSE(row->isCloseArmed());
    // The first click arms and the second closes. The single command expected below shows that the
    // click made before the switch no longer counted.
    click(row, row->closeButtonRect().center());
    click(row, row->closeButtonRect().center());
    EXPECT_EQ(sent, (QList<KavrelloCommand> { C::CloseWorkspaceArea { three.id } }));

    // Two workspaces: the dialog, whose Cancel only gives the focus back.
    sent.clear();
    const auto first = area("first", { "a", "b" });
    const auto second = area("second", { "c" });
    build({ first, second });
    QStringList published;
    // Connected after build(), which made the panel that sends the signal. The text names the
    // workspace in question, or "none" once the question is over.
    QObject::connect(panel.get(), &KavrelloWorkspaceTabsPanel::closeConfirmationChanged, [&](const QString& text) { published.append(text); });
    panel->beginRename(first.id);
    panel->requestClose(first);
    EXPECT_FALSE(panel->editingAreaID()) << "the question ends the rename unsent";
    ASSERT_TRUE(panel->closeDialog());
    EXPECT_EQ(panel->closeDialog()->text(), "“first” and its terminals will be closed.");
    EXPECT_EQ(published, QStringList { "workspace:first" });
    panel->closeDialog()->findChild<QPushButton*>("workspace.closeConfirm.cancel")->click();
    EXPECT_EQ(published, (QStringList { "workspace:first", "none" }));
    EXPECT_EQ(sent, (QList<KavrelloCommand> { C::RestoreFocusAfterModalDismiss {} }));

    // Its "Close Workspace" closes first, then gives the focus back.
    sent.clear();
    panel->requestClose(first);
    panel->closeDialog()->findChild<QPushButton*>("workspace.closeConfirm.confirm")->click();
    EXPECT_EQ(sent, (QList<KavrelloCommand> { C::CloseWorkspaceArea { first.id }, C::RestoreFocusAfterModalDismiss {} }));
    EXPECT_FALSE(panel->pendingCloseArea());
}

// Each workspace has one pane, so a terminal row stands for the whole group and dragging that row
// moves the workspace.
TEST_F(LeftPanel, DraggingAGroupPastSixPixelsMovesItAndAShorterMoveIsAClick)
{
    const auto a = area("A", { "a" });
    const auto b = area("B", { "b" });
    const auto c = area("C", { "c" });
    build({ a, b, c }, { activity(a, "a"), activity(b, "b"), activity(c, "c") });
    // The frames read below are only of use once the groups lie under one another.
    ASSERT_TRUE(processEventsUntil([&] { return panel->group(c.id)->y() > panel->group(b.id)->y(); }));
    QWidget* rowA = panel->terminalRow("a");
    // Takes the point in the list's coordinates, the ones the row frames are compared in, and maps
    // it to the widget that gets the event. The widget must lie inside the list for that mapping.
    // A move names no button of its own, only those held.
    const auto move = [&](QWidget* widget, QPointF inList, Qt::MouseButtons buttons = Qt::LeftButton) {
        const QPointF local = widget->mapFrom(panel->list(), inList.toPoint());
        QMouseEvent event(QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    // Serves for the release too: the type decides, and with it whether the left button still
    // counts as held.
    const auto press = [&](QWidget* widget, QEvent::Type type, QPointF inList) {
        const QPointF local = widget->mapFrom(panel->list(), inList.toPoint());
        QMouseEvent event(type, local, widget->mapToGlobal(local), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::MouseButtons(Qt::NoButton), Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    const QRectF frameB = panel->rowFrames().value(b.id);
    const QRectF frameC = panel->rowFrames().value(c.id);
    const QPointF start = QPointF(40, panel->rowFrames().value(a.id).center().y());

    // Under 6 px: a click that reveals the pane.
    press(rowA, QEvent::MouseButtonPress, start);
    move(rowA, start + QPointF(0, 3));
    press(rowA, QEvent::MouseButtonRelease, start + QPointF(0, 3));
    EXPECT_FALSE(panel->draggingAreaID());
    EXPECT_EQ(calls, QStringList { "reveal a" });

    // Below B's middle and above C's: before C, the indicator on C's top edge, A dimmed.
    calls.clear();
    press(rowA, QEvent::MouseButtonPress, start);
    // Halfway between the two middles is past B's and short of C's. With rows 30 px high at 0, 30
    // and 60, the middles of B and C are 45 and 75, and the pointer goes to 60.
    move(rowA, QPointF(40, (frameB.center().y() + frameC.center().y()) / 2));
    EXPECT_EQ(panel->draggingAreaID(), a.id);
    EXPECT_EQ(panel->dropTarget(), WorkspaceDropTarget::before(c.id));
    // The frame was read before the drag began, so this also holds the rows to their places while
    // A is dragged.
    EXPECT_EQ(panel->dropIndicatorY(), frameC.top());
    EXPECT_TRUE(panel->group(a.id)->graphicsEffect());
    // Below every middle: the end, the indicator on the lowest bottom edge.
    move(rowA, QPointF(40, frameC.bottom() + 40));
    EXPECT_EQ(panel->dropTarget(), WorkspaceDropTarget::end());
    EXPECT_EQ(panel->dropIndicatorY(), frameC.bottom());
    press(rowA, QEvent::MouseButtonRelease, QPointF(40, frameC.bottom() + 40));
    // There is no workspace to land before at the end of the list, so the command carries no
    // target.
    EXPECT_EQ(sent, (QList<KavrelloCommand> { C::MoveWorkspaceArea { a.id, std::nullopt } }));
    EXPECT_TRUE(calls.isEmpty()) << "a drag's release is no click";
    EXPECT_FALSE(panel->draggingAreaID());
    EXPECT_FALSE(panel->group(a.id)->graphicsEffect());

    // A drag abandoned when the panel leaves the screen resets.
    press(rowA, QEvent::MouseButtonPress, start);
    // 30 px is well past the 6 that start a drag. No release follows, so hiding the panel is all
    // that can end it.
    move(rowA, start + QPointF(0, 30));
    ASSERT_TRUE(panel->draggingAreaID());
    panel->hide();
    EXPECT_FALSE(panel->draggingAreaID());
    EXPECT_FALSE(panel->dropIndicatorY());
}

// First the hover with events in an awkward order, then the digits while Control, the panel's
// digit modifier in this fixture, is down. Workspaces are numbered, not panes, so a and b under
// "pair" get no digit and the lone pane of "solo" does.
TEST_F(LeftPanel, HoverStaysWithTheRowEnteredLastAndTheDigitsFollowTheDigitModifiers)
{
    const auto pair = area("pair", { "a", "b" });
    const auto solo = area("solo", { "s" });
    build({ pair, solo }, { activity(pair, "a", ActivityStatus::running), activity(pair, "b"), activity(solo, "s") });
    // B's enter before A's leave: B keeps the hover.
    hover(panel->terminalRow("a"), true);
    hover(panel->terminalRow("b"), true);
    hover(panel->terminalRow("a"), false);
    EXPECT_EQ(panel->hoveredAgentID(), "b");
    // The close button has an empty rectangle on a row without the hover, which is how the tests
    // tell whether it is shown.
    EXPECT_FALSE(panel->terminalRow("b")->closeButtonRect().isEmpty());
    EXPECT_TRUE(panel->terminalRow("a")->closeButtonRect().isEmpty());

    // The digit modifier down: the standalone row and the workspace row show their numbers. As the
    // platform sends them: the state before the key.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    QApplication::sendEvent(panel.get(), &down);
    EXPECT_TRUE(panel->commandHeld());
    EXPECT_TRUE(panel->terminalRow("s")->showsDigit());
    EXPECT_FALSE(panel->terminalRow("a")->showsDigit()) << "rows under a workspace row show none";
    EXPECT_TRUE(panel->terminalRow("a")->spinner()->isVisible()) << "its state stays";
    EXPECT_EQ(panel->workspaceRow(pair.id)->slot(), KavrelloWorkspaceRow::Slot::digit);
    // A hovered workspace row still shows its buttons.
    hover(panel->workspaceRow(pair.id), true);
    EXPECT_EQ(panel->workspaceRow(pair.id)->slot(), KavrelloWorkspaceRow::Slot::buttons);
    // Shift joining keeps the digits.
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier);
    QApplication::sendEvent(panel.get(), &shift);
    EXPECT_TRUE(panel->commandHeld());
    // The release still lists Control among its modifiers, for the same reason that the press did
    // not. A panel that read only the modifiers would be wrong both times; the key itself has to
    // be counted.
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    QApplication::sendEvent(panel.get(), &up);
    EXPECT_FALSE(panel->commandHeld());
    EXPECT_FALSE(panel->terminalRow("s")->showsDigit());
}

// Buttons and glyphs that are painted have small child widgets as marks, found by name. The name
// ends in the workspace's title with the space made a hyphen: "Two Panes" gives "Two-Panes".
TEST_F(LeftPanel, PaintedButtonsAndGlyphsCarryTheirIdentifiers)
{
    const auto two = area("Two Panes", { "a", "b" });
    build({ two }, { activity(two, "a"), activity(two, "b") });
    inputs.awaitingInputAreaIDs = { two.id };
    panel->setInputs(inputs);
    KavrelloWorkspaceRow* row = panel->workspaceRow(two.id);
    ASSERT_TRUE(row);
    const auto mark = [&](const QString& identifier) { return row->findChild<QWidget*>(identifier); };
    // A mark may not exist yet, so null counts as not shown. Visibility is asked relative to the
    // panel, which leaves the state of the window out of it.
    const auto shown = [&](const QString& identifier) { return mark(identifier) && mark(identifier)->isVisibleTo(panel.get()); };
    ASSERT_TRUE(shown("leftPanel.workspace.awaitingInput.Two-Panes")) << "the hand while an agent waits";
    EXPECT_FALSE(shown("leftPanel.workspace.rename.Two-Panes"));
    QAccessibleInterface* hand = QAccessible::queryAccessibleInterface(mark("leftPanel.workspace.awaitingInput.Two-Panes"));
    ASSERT_TRUE(hand);
    // The accessible name is the identifier, and the words meant for people are in the
    // description.
    EXPECT_EQ(hand->text(QAccessible::Name), "leftPanel.workspace.awaitingInput.Two-Panes");
    EXPECT_EQ(hand->text(QAccessible::Description), "An agent needs your input");

    // Hovered, the buttons take the hand's place, each over its painted button.
    hover(row, true);
    ASSERT_TRUE(shown("leftPanel.workspace.rename.Two-Panes"));
    ASSERT_TRUE(shown("leftPanel.workspace.close.Two-Panes"));
    EXPECT_FALSE(shown("leftPanel.workspace.awaitingInput.Two-Panes"));
    EXPECT_EQ(mark("leftPanel.workspace.rename.Two-Panes")->geometry(), row->renameButtonRect());
    EXPECT_EQ(mark("leftPanel.workspace.close.Two-Panes")->geometry(), row->closeButtonRect());
    // The marks take no clicks: the close button under them still arms the close.
    click(row, row->closeButtonRect().center());
    EXPECT_TRUE(row->isCloseArmed());
    EXPECT_EQ(mark("leftPanel.workspace.close.Two-Panes")->accessibleDescription(), "Confirm close workspace");

    // The rail's bell.
    KavrelloWorkspaceRail rail([](KavrelloCommand) { }, Qt::ControlModifier);
    rail.resize(52, 400);
    // The fields are the workspaces, the selected one, those that show a spinner and those that
    // wait for input. Only the last is filled here, which brings up the bell.
    rail.setInputs({ { two }, two.id, {}, { two.id } });
    rail.show();
    QWidget* bell = rail.button(two.id)->findChild<QWidget*>("leftPanel.workspaceRail.awaitingInput.Two-Panes");
    ASSERT_TRUE(bell);
    EXPECT_TRUE(bell->isVisibleTo(&rail));
    // The same bell pointer is read after the new inputs, so the rail has to keep the tile and
    // hide its mark, not build them anew.
    rail.setInputs({ { two }, two.id, {}, {} });
    EXPECT_FALSE(bell->isVisibleTo(&rail)) << "no bell once nothing waits";
}

TEST_F(LeftPanel, TerminalRowButtonsAndMenuAndTheWorkspaceMenuShowTheirOwnChords)
{
    const auto work = area("work", { "a", "b" });
    auto changes = activity(work, "a", ActivityStatus::succeeded);
    // Only additions are set. The missing deletions read as 0, hence "+5/-0", whereas pane b with
    // both set to 0 shows no count at all.
    changes.additions = 5;
    auto none = activity(work, "b");
    none.additions = 0;
    none.deletions = 0;
    build({ work }, { changes, none });
    KavrelloTerminalRow* row = panel->terminalRow("a");
    EXPECT_EQ(row->changeCountText(), "+5/-0");
    EXPECT_TRUE(panel->terminalRow("b")->changeCountRect().isEmpty());
    click(row, row->changeCountRect().center());
    hover(row, true);
    click(row, row->closeButtonRect().center());
    click(row, QPoint(20, 10));
    // Three places on one row, three different callbacks, one for each click: the change count and
    // the close button keep their clicks from also revealing the pane.
    EXPECT_EQ(calls, (QStringList { "diff a", "closePane a", "reveal a" }));

    calls.clear();
    QMenu* menu = row->buildContextMenu();
    QStringList titles;
    for (QAction* action : menu->actions())
        titles.append(action->text());
    EXPECT_EQ(titles.mid(0, 3), (QStringList { "Copy Path", "Reveal in File Manager", "Open in" }));
    menu->actions()[0]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "/tmp/repo-a");
    // Found by its text, as its place in the menu is not fixed by this test. It reveals the pane
    // first and then opens a terminal in that pane's folder.
    for (QAction* action : menu->actions()) {
        if (action->text() == "Duplicate Tab")
            action->trigger();
    }
    EXPECT_EQ(calls, QStringList { "reveal a" });
    EXPECT_EQ(sent, (QList<KavrelloCommand> { C::OpenTerminalAt { QUrl::fromLocalFile("/tmp/repo-a") } }));
    delete menu;

    // "New Terminal" shows the chord that opens a terminal, never New Window's.
    QMenu* workspaceMenu = panel->workspaceRow(work.id)->buildContextMenu();
    const QString newTerminal = workspaceMenu->actions()[0]->text();
    // In a Qt menu the text after the tab is shown as the shortcut. Splitting at the tab below
    // leaves the chord alone to be compared.
    EXPECT_EQ(newTerminal, "New Terminal\t" + LeftPanelChords::menuItem(u"New Terminal"));
    EXPECT_NE(newTerminal.section(u'\t', 1), LeftPanelChords::menuItem(u"New Window"));
    EXPECT_EQ(newTerminal.section(u'\t', 1), "Ctrl+Shift+N");
    sent.clear();
    workspaceMenu->actions()[1]->trigger();
    // The order matters: the split names no workspace, so the workspace has to be focused first
    // for the new pane to land in it.
    EXPECT_EQ(sent, (QList<KavrelloCommand> { C::FocusWorkspaceArea { work.id }, C::SplitTerminal { TerminalDomain::TerminalSplitAxis::vertical } }));
    delete workspaceMenu;
}

TEST(WorkspaceRail, GlyphPrecedenceClicksAndIdentifiers)
{
    using Glyph = KavrelloWorkspaceRail::Glyph;
    // The rows give the order of precedence: a digit while the modifier is held, then the bell,
    // the spinner, the number, and the terminal glyph. Digits and numbers exist for indexes 0 to 8
    // only. At index 9 with the modifier held, no digit is left and the waiting workspace falls
    // through to its bell.
    const struct {
        bool held;
        qsizetype index;
        bool awaiting;
        bool active;
        Glyph glyph;
    } cases[] = {
        { true, 0, true, true, Glyph::digit },
        { true, 8, false, false, Glyph::digit },
        { true, 9, true, true, Glyph::bell },
        { false, 0, true, true, Glyph::bell },
        { false, 0, false, true, Glyph::spinner },
        { false, 0, false, false, Glyph::number },
        { false, 8, false, false, Glyph::number },
        { false, 9, false, false, Glyph::terminal },
    };
    for (const auto& each : cases)
        EXPECT_EQ(KavrelloWorkspaceRail::glyph(each.held, each.index, each.awaiting, each.active), each.glyph) << each.index;

    QList<KavrelloCommand> sent;
    KavrelloWorkspaceRail rail([&](KavrelloCommand command) { sent.append(command); }, Qt::ControlModifier);
    rail.resize(52, 400);
    const auto first = area("My Work", { "a" });
    const auto second = area("", { "b" });
    // The first workspace is selected and the second is in the spinner's set, so the spinner
    // expected below does not depend on being selected.
    rail.setInputs({ { first, second }, first.id, { second.id }, {} });
    rail.show();
    KavrelloWorkspaceRailButton* button = rail.button(first.id);
    EXPECT_EQ(button->objectName(), "leftPanel.workspaceRail.My-Work");
    EXPECT_EQ(button->accessibleDescription(), "selected");
    // An empty title leaves the identifier ending in its dot.
    EXPECT_EQ(rail.button(second.id)->objectName(), "leftPanel.workspaceRail.");
    EXPECT_EQ(rail.button(second.id)->glyph(), Glyph::spinner);
    click(button, QPoint(10, 10));
    click(rail.newTabButton(), QPoint(10, 10));
    EXPECT_EQ(sent, (QList<KavrelloCommand> { C::FocusWorkspaceArea { first.id }, C::CreateWorkspaceArea {} }));
    // A late leave keeps the newer hover.
    hover(rail.button(second.id), true);
    hover(button, false);
    EXPECT_EQ(rail.hoveredAreaID(), second.id);
}

// Workspaces at rest can be told apart on the rail: no two of their tiles look the same.
TEST(WorkspaceRail, TilesAtRestShowDifferentGlyphs)
{
    KavrelloWorkspaceRail rail([](KavrelloCommand) { }, Qt::ControlModifier);
    rail.resize(52, 400);
    const auto first = area("api", { "a" });
    const auto second = area("web", { "b" });
    const auto third = area("docs", { "c" });
    // Nothing is selected, working or waiting, so by the table above the three tiles show their
    // numbers, the only thing here that tells them apart.
    rail.setInputs({ { first, second, third }, std::nullopt, {}, {} });
    rail.show();
    const QImage a = rail.button(first.id)->grab().toImage();
    const QImage b = rail.button(second.id)->grab().toImage();
    const QImage c = rail.button(third.id)->grab().toImage();
    // All three pairs are compared, since a differing from b and b from c would still allow a and
    // c to be alike.
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);
}

} // namespace
} // namespace Kavrello
