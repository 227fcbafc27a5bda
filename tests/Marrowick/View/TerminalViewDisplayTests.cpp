// Coalesced display updates, dirty regions, synchronized output, the caret's place, and
// scrolling through the scrollback.
#include "ViewTestSupport.h"

#include "Marrowick/View/CaretView.h"

#include <QImage>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Marrowick {
namespace {

using Testing::FixedCellView;
using Testing::ManualScheduler;
using Testing::processEventsUntil;
using Testing::RecordingViewDelegate;

constexpr double frameMs = 16.67;

// 80 x 24 cells of 7 x 17 in a shown host; the view's own size leaves a 5-pixel strip under the
// last row.
class TerminalViewDisplay : public ::testing::Test {
protected:
    static constexpr int viewWidth = 80 * 7 + static_cast<int>(TerminalView::scrollerWidth);
    static constexpr int viewHeight = 24 * 17 + 5;

    void SetUp() override
    {
        host.resize(900, 600);
        view = new FixedCellView<>(QSizeF(7, 17), 1.0, QRect(0, 0, viewWidth, viewHeight), std::nullopt, &host,
            scheduler.timing());
        view->setTerminalDelegate(&client);
        // A steady caret: its blinking would add paints of its own (tested on their own below).
        view->cursorStyleChanged(view->getTerminal(), CursorStyle::steadyBlock);
        host.show();
        settle();
    }

    // Runs every pending update and paint, then forgets what was painted.
    void settle()
    {
        scheduler.advanceMs(1000);
        processEventsUntil([&] { return !view->paints.empty(); }, 2000);
        QCoreApplication::processEvents();
        view->paints.clear();
    }

    // Delivers the paint events that are due and returns the painted region.
    QRegion paintedRegion()
    {
        processEventsUntil([&] { return !view->paints.empty(); }, 2000);
        QRegion painted;
        for (const auto& region : view->paints)
            painted += region;
        view->paints.clear();
        return painted;
    }

    QRect rowRect(int row) const { return QRect(0, row * 17, viewWidth, 17); }

    void fillScrollback(int lines)
    {
        std::string text;
        for (int i = 0; i < lines; ++i)
            text += "line " + std::to_string(i) + "\r\n";
        view->feed(text);
    }

    ManualScheduler scheduler;
    QWidget host;
    FixedCellView<>* view = nullptr;
    RecordingViewDelegate client;
};

TEST_F(TerminalViewDisplay, ABlinkingCaretRepaintsOnlyItsCellAndOnlyAtVisibleSteps)
{
    CaretView& caret = *view->caretView();
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "a steady caret sets no timer";
    view->cursorStyleChanged(view->getTerminal(), CursorStyle::blinkBlock);
    ASSERT_TRUE(caret.isBlinking());
    paintedRegion();

    // One whole cycle in 1 ms steps: the opacity changes only at its visible steps.
    int changes = 0;
    int paintsOutsideTheCaret = 0;
    int paintsLeftForLater = 0;
    double previous = caret.opacity();
    for (int ms = 0; ms < 2 * CaretView::blinkHalfPeriodMs; ++ms) {
        scheduler.advanceMs(1);
        if (caret.opacity() == previous)
            continue;
        ++changes;
        previous = caret.opacity();
        // Painted inside the step's own wake-up, with no update left for the event loop.
        if (view->paints.empty())
            ++paintsLeftForLater;
        const QRegion painted = paintedRegion();
        if (!QRegion(caret.geometry()).contains(painted.boundingRect()))
            ++paintsOutsideTheCaret;
    }
    EXPECT_EQ(changes, 2 * (CaretView::blinkOpacitySteps - 1));
    EXPECT_EQ(paintsOutsideTheCaret, 0);
    EXPECT_EQ(paintsLeftForLater, 0);
    EXPECT_EQ(scheduler.pendingCount(), 1u) << "one timer, for the next step";

    view->cursorStyleChanged(view->getTerminal(), CursorStyle::steadyBar);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    view->cursorStyleChanged(view->getTerminal(), CursorStyle::blinkBar);
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(view, &out);
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "an unfocused caret does not blink";
    EXPECT_DOUBLE_EQ(caret.opacity(), 1.0);
}

TEST_F(TerminalViewDisplay, OutputDrawsOneFrameIntervalAfterTheLastUpdateAtTheEarliest)
{
    // Output (a keystroke's echo) that comes this long after the last update drew waits this long.
    struct Case {
        double sinceLastDrawMs;
        double waitMs;
    };
    const Case cases[] = {
        { 2 * frameMs, 0 }, // after quiet: at once
        { frameMs, 0 },
        { 16, frameMs - 16 }, // keys 16 ms apart: the rest of the interval, not a whole one
        { 5, frameMs - 5 },
        { 0, frameMs },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sinceLastDrawMs);
        scheduler.advanceMs(3 * frameMs);
        view->feed("\x1b[Ha");
        scheduler.advanceMs(0);
        ASSERT_FALSE(view->pendingDisplay());
        paintedRegion();

        scheduler.advanceMs(c.sinceLastDrawMs);
        view->feed("\x1b[H");
        for (int i = 0; i < 20; ++i)
            view->feed("x");
        const auto delays = scheduler.pendingDelaysMs();
        ASSERT_EQ(delays.size(), 1u) << "one update for the burst";
        EXPECT_NEAR(delays[0], c.waitMs, 0.001);
        if (c.waitMs > 0) {
            scheduler.advanceMs(c.waitMs - 0.01);
            EXPECT_TRUE(view->pendingDisplay());
        }
        scheduler.advanceMs(0.02);
        EXPECT_FALSE(view->pendingDisplay());
        EXPECT_FALSE(view->getTerminal().dirtyRange().has_value());
        EXPECT_TRUE(paintedRegion().contains(rowRect(0)));
    }
}

TEST_F(TerminalViewDisplay, StreamingOutputDrawsOncePerFrameInterval)
{
    // Output every millisecond: an update each frame interval, never two within one.
    std::vector<std::uint64_t> drawnAt;
    for (int ms = 0; ms < 200; ++ms) {
        view->feed("z");
        const bool pending = view->pendingDisplay();
        scheduler.advanceMs(1);
        if (pending && !view->pendingDisplay())
            drawnAt.push_back(scheduler.nowNs);
    }
    ASSERT_GE(drawnAt.size(), 11u);
    EXPECT_LE(drawnAt.size(), 13u);
    for (std::size_t i = 1; i < drawnAt.size(); ++i)
        EXPECT_GE(drawnAt[i] - drawnAt[i - 1], 16'000'000u) << i;
    // The last update drawn, then quiet for a frame interval: the next output draws at once.
    scheduler.advanceMs(frameMs + 1);
    view->feed("q");
    scheduler.advanceMs(0);
    EXPECT_FALSE(view->pendingDisplay());
}

// A key typed into another widget (the editor, another pane) is drawn before this view's output:
// the view's due update waits until that widget has painted, then draws at once. A key typed into
// the view itself holds nothing; a key whose widget goes away, or never paints, lets go of the
// update by itself.
TEST_F(TerminalViewDisplay, AKeyTypedElsewhereIsDrawnBeforeTheViewsOutput)
{
    auto* elsewhere = new QWidget(&host);
    elsewhere->setGeometry(0, viewHeight + 10, 100, 50);
    elsewhere->show();
    const auto typeInto = [](QWidget& target) {
        target.setFocusPolicy(Qt::StrongFocus);
        target.setFocus();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(&target, &key);
    };
    enum class Then { paintThere, nothing, removeThere };
    struct Case {
        const char* name;
        bool intoView;
        Then then;
    };
    const Case cases[] = {
        { "typed elsewhere, painted there", false, Then::paintThere },
        { "typed into the view", true, Then::nothing },
        { "typed elsewhere, never painted", false, Then::nothing },
        { "typed elsewhere, gone", false, Then::removeThere },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* target = c.intoView ? static_cast<QWidget*>(view) : elsewhere;
        if (c.then == Then::removeThere) {
            target = new QWidget(&host);
            target->show();
        }
        // Nothing painted yet of its own: the next paint there is the key's.
        scheduler.advanceMs(3 * frameMs);
        processEventsUntil([] { return false; }, 50);
        typeInto(*target);
        view->feed("\x1b[Hb");
        scheduler.advanceMs(3 * frameMs);
        if (c.intoView) {
            EXPECT_FALSE(view->pendingDisplay()) << "a key into the view holds it back";
            continue;
        }
        // What is posted runs (not the timer that ends a hold): the update still waits.
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(view->pendingDisplay()) << "drawn before the key's widget painted";
        switch (c.then) {
        case Then::paintThere:
            target->repaint();
            EXPECT_TRUE(view->pendingDisplay()) << "drawn inside the key's paint";
            QCoreApplication::sendPostedEvents();
            EXPECT_FALSE(view->pendingDisplay()) << "still held once the key's widget painted";
            break;
        case Then::removeThere:
            delete target;
            QCoreApplication::sendPostedEvents();
            EXPECT_FALSE(view->pendingDisplay()) << "held by a widget that is gone";
            break;
        case Then::nothing:
            EXPECT_TRUE(processEventsUntil([&] { return !view->pendingDisplay(); })) << "held for good";
            break;
        }
        EXPECT_FALSE(view->getTerminal().dirtyRange().has_value());
    }
}

TEST_F(TerminalViewDisplay, ChangedRowIsRepaintedWithoutItsNeighbours)
{
    view->feed("\x1b[4;1Habc");
    scheduler.advanceMs(frameMs);
    const QRegion painted = paintedRegion();
    EXPECT_TRUE(painted.contains(rowRect(3)));
    EXPECT_FALSE(painted.intersects(rowRect(10)));
    EXPECT_FALSE(painted.intersects(rowRect(23)));
}

TEST_F(TerminalViewDisplay, LastRowChangeRepaintsTheStripUnderTheGrid)
{
    view->feed("\x1b[24;1Hend");
    scheduler.advanceMs(frameMs);
    const QRegion painted = paintedRegion();
    EXPECT_TRUE(painted.contains(QRect(0, 23 * 17, viewWidth, 17 + 5)));
}

TEST_F(TerminalViewDisplay, SecondUpdateBeforePaintAddsItsRowsToTheFirst)
{
    Terminal& terminal = view->getTerminal();
    terminal.extendRefreshRange(10);
    view->updateDisplay();
    terminal.extendRefreshRange(2);
    view->updateDisplay();
    ASSERT_TRUE(view->dirtyRowRange().has_value());
    const std::int64_t yDisp = terminal.buffer().yDisp();
    EXPECT_EQ(view->dirtyRowRange()->start, yDisp + 2);
    EXPECT_EQ(view->dirtyRowRange()->end, yDisp + 10);

    const QRegion painted = paintedRegion();
    EXPECT_TRUE(painted.contains(rowRect(2)));
    EXPECT_TRUE(painted.contains(rowRect(10)));
    EXPECT_FALSE(view->dirtyRowRange().has_value());
}

TEST_F(TerminalViewDisplay, UpdatesReportChangedRowsOrTheCursorRowWhenAsked)
{
    view->feed("\x1b[6;3H");
    view->updateDisplay();
    view->setNotifyUpdateChanges(true);
    view->feed("x");
    view->updateDisplay();
    view->updateDisplay();
    ASSERT_EQ(client.ranges.size(), 2u);
    EXPECT_EQ(client.ranges[0], (std::pair<std::int64_t, std::int64_t> { 5, 5 }));
    // Nothing changed the second time: the cursor's row stands for the range.
    EXPECT_EQ(client.ranges[1], (std::pair<std::int64_t, std::int64_t> { 5, 5 }));
}

TEST_F(TerminalViewDisplay, SynchronizedOutputHoldsUpdatesAndSettles)
{
    view->feed("\x1b[?2026h");
    EXPECT_TRUE(view->inSyncSequence());
    view->feed("held");
    EXPECT_FALSE(view->pendingDisplay()) << "nothing is queued while the program holds drawing";

    // The first end flushes at once: one update queued and the scroll position reported.
    view->feed("\x1b[?2026l");
    EXPECT_FALSE(view->inSyncSequence());
    EXPECT_TRUE(view->pendingDisplay());
    EXPECT_FALSE(view->hasPendingSyncFlush());
    EXPECT_EQ(client.positions.size(), 1u);

    // A second sequence ending 5 ms after that flush waits out the rest of the 16 ms.
    scheduler.advanceMs(5);
    view->feed("\x1b[?2026hB\x1b[?2026l");
    EXPECT_TRUE(view->hasPendingSyncFlush());
    EXPECT_EQ(client.positions.size(), 1u);
    const auto delays = scheduler.pendingDelaysMs();
    EXPECT_NE(std::find_if(delays.begin(), delays.end(), [](double d) { return std::abs(d - 11) < 0.01; }), delays.end());

    // A third ending before that flush adds nothing.
    scheduler.advanceMs(3);
    const auto pending = scheduler.pendingCount();
    view->feed("\x1b[?2026hC\x1b[?2026l");
    EXPECT_EQ(scheduler.pendingCount(), pending);

    scheduler.advanceMs(8);
    EXPECT_FALSE(view->hasPendingSyncFlush());
    EXPECT_EQ(client.positions.size(), 2u);
    scheduler.advanceMs(frameMs);
    EXPECT_FALSE(view->pendingDisplay());
    EXPECT_EQ(Testing::screenRowText(*view, 0), "heldBC");
}

TEST_F(TerminalViewDisplay, NoSettleTimeFlushesEverySequenceAtOnce)
{
    for (const std::int64_t settle : { 0, -5 }) {
        view->setSyncSequenceSettleMs(settle);
        client.positions.clear();
        view->feed("\x1b[?2026hx\x1b[?2026l");
        view->feed("\x1b[?2026hy\x1b[?2026l");
        EXPECT_EQ(client.positions.size(), 2u) << settle;
        EXPECT_FALSE(view->hasPendingSyncFlush()) << settle;
    }
}

TEST_F(TerminalViewDisplay, TerminalsOwnHoldTimeoutRunsOnTheViewsScheduler)
{
    view->feed("\x1b[?2026hstuck");
    ASSERT_TRUE(view->getTerminal().synchronizedOutputActive());
    scheduler.advanceMs(999);
    EXPECT_TRUE(view->getTerminal().synchronizedOutputActive());
    scheduler.advanceMs(2);
    EXPECT_FALSE(view->getTerminal().synchronizedOutputActive());
    EXPECT_FALSE(view->inSyncSequence());
    EXPECT_EQ(client.positions.size(), 1u);
    // The held text drawn by the flush's update.
    EXPECT_TRUE(paintedRegion().contains(rowRect(0)));
}

TEST_F(TerminalViewDisplay, CaretSitsOnTheCursorCell)
{
    CaretView& caret = *view->caretView();
    view->feed("\x1b[5;10HQ");
    view->updateDisplay();
    EXPECT_TRUE(caret.isVisible());
    EXPECT_EQ(caret.geometry().topLeft(), QPoint(10 * 7, 4 * 17));
    EXPECT_EQ(caret.geometry().size(), QSize(7, 17));

    // The character under the caret is the cell's.
    view->feed("\x1b[5;10H");
    view->updateDisplay();
    ASSERT_TRUE(caret.characterText().has_value());
    EXPECT_EQ(*caret.characterText(), QStringLiteral("Q"));

    // A double-width line doubles the caret's column offset.
    view->getTerminal().setLineRenderMode(BufferLine::RenderLineMode::doubleWidth);
    view->updateDisplay();
    EXPECT_EQ(caret.geometry().left(), 2 * 9 * 7);

    // Hidden cursor: no caret; shown again: back at the next update.
    view->feed("\x1b[?25l");
    view->updateDisplay();
    EXPECT_FALSE(caret.isVisible());
    view->feed("\x1b[?25h");
    view->updateDisplay();
    EXPECT_TRUE(caret.isVisible());
}

TEST_F(TerminalViewDisplay, CaretLeavesWhenTheCursorIsBelowTheShownRows)
{
    fillScrollback(60);
    view->scrollTo(0);
    EXPECT_FALSE(view->caretView()->isVisible());
    view->scrollTo(view->getTerminal().buffer().yBase());
    EXPECT_TRUE(view->caretView()->isVisible());
}

TEST_F(TerminalViewDisplay, ScrollingMovesTheShownRowsAndReportsThePosition)
{
    fillScrollback(100); // 101 lines of 24 rows: the last page starts at line 77
    const Buffer& buffer = view->getTerminal().buffer();
    const std::int64_t lastPage = buffer.lines().count() - buffer.rows();
    ASSERT_EQ(buffer.yDisp(), lastPage);
    EXPECT_TRUE(view->canScroll());
    EXPECT_DOUBLE_EQ(view->scrollPosition(), 1.0);
    EXPECT_DOUBLE_EQ(view->scrollThumbSize(), 24.0 / static_cast<double>(buffer.lines().count()));

    view->pageUp();
    EXPECT_EQ(buffer.yDisp(), lastPage - 24);
    ASSERT_FALSE(client.positions.empty());
    EXPECT_DOUBLE_EQ(client.positions.back(), static_cast<double>(lastPage - 24) / static_cast<double>(lastPage));

    view->scrollToPosition(0.0);
    EXPECT_EQ(buffer.yDisp(), 0);
    EXPECT_DOUBLE_EQ(view->scrollPosition(), 0.0);
    view->scrollUp(5);
    EXPECT_EQ(buffer.yDisp(), 0);
    view->scrollDown(10);
    EXPECT_EQ(buffer.yDisp(), 10);
    view->scrollToPosition(1.0);
    EXPECT_EQ(buffer.yDisp(), lastPage);
    // Already on the last page: down stays.
    view->pageDown();
    EXPECT_EQ(buffer.yDisp(), lastPage);
    EXPECT_TRUE(client.sent.empty());
}

TEST_F(TerminalViewDisplay, SendingInputBringsTheCursorBackIntoView)
{
    fillScrollback(100);
    const Buffer& buffer = view->getTerminal().buffer();
    view->scrollTo(3);
    view->send(std::string_view("k"));
    EXPECT_EQ(buffer.yDisp(), buffer.yBase());
    EXPECT_EQ(client.sent, "k");

    // While the program holds drawing, input does not scroll.
    view->scrollTo(3);
    view->feed("\x1b[?2026h");
    view->send(std::string_view("j"));
    EXPECT_EQ(view->getTerminal().buffer().yDisp(), 3);
}

TEST_F(TerminalViewDisplay, AlternateScreenPagesThroughTheProgramAndNeverScrolls)
{
    fillScrollback(100);
    Terminal& terminal = view->getTerminal();
    terminal.activateAlternateBuffer(std::nullopt);
    EXPECT_FALSE(view->canScroll());
    EXPECT_DOUBLE_EQ(view->scrollThumbSize(), 0.0);
    EXPECT_DOUBLE_EQ(view->scrollPosition(), 0.0);
    const auto yDisp = terminal.buffer().yDisp();
    view->pageUp();
    view->pageDown();
    EXPECT_EQ(client.sent, "\x1b[5~\x1b[6~");
    EXPECT_EQ(terminal.buffer().yDisp(), yDisp);

    terminal.applicationCursor = true;
    client.sent.clear();
    view->sendCursorUp();
    view->sendCursorLeft();
    terminal.applicationCursor = false;
    view->sendCursorDown();
    view->sendCursorRight();
    EXPECT_EQ(client.sent, "\x1bOA\x1bOD\x1b[B\x1b[C");
}

TEST_F(TerminalViewDisplay, ScrollbackLimitChangeTrimsHistory)
{
    fillScrollback(100);
    view->changeScrollback(10);
    const Buffer& buffer = view->getTerminal().normalBuffer();
    EXPECT_EQ(buffer.lines().count(), 24 + 10);
    EXPECT_EQ(view->getTerminal().options().scrollback, 10);
    EXPECT_TRUE(view->pendingDisplay());
}

// Lines keep their cells packed once they scroll into the scrollback; scrolled back to, they
// draw pixel for pixel as they did on the screen.
TEST_F(TerminalViewDisplay, ScrolledBackLinesDrawAsTheyDidOnTheScreen)
{
    struct Kind {
        const char* text;
        bool packs;
    };
    // Each line ends in its row number, in the line's last attribute.
    const Kind kinds[] = {
        { "plain output line", true },
        { "\x1b[1;31merror:\x1b[0m expected ';' after expression", false },
        { "\x1b[4;32munderlined green", true },
        { "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97 wide e\xcc\x81 \xf0\x9f\x98\x80 caf\xc3\xa9", true },
        { "\x1b[7minverse line", true },
        { "tab\tstop\tcolumns", true },
    };
    // No caret in either picture: it stands below the shown rows in the second.
    std::string page = "\x1b[?25l";
    for (int row = 0; row < 24; ++row)
        page += std::string(kinds[row % std::size(kinds)].text) + " " + std::to_string(row) + "\x1b[0m" + (row < 23 ? "\r\n" : "");
    view->feed(page);
    settle();
    const QRect grid(0, 0, 80 * 7, 24 * 17);
    const QImage onScreen = view->grab(grid).toImage();

    std::string more;
    for (int i = 0; i < 30; ++i)
        more += "\r\nnext " + std::to_string(i);
    view->feed(more);
    const Buffer& buffer = view->getTerminal().buffer();
    ASSERT_GE(buffer.yBase(), 24);
    for (std::int64_t row = 0; row < 24; ++row)
        EXPECT_EQ(buffer.lines().read(row).isPacked(), kinds[row % std::size(kinds)].packs) << "row " << row;
    view->scrollTo(0);
    settle();
    EXPECT_EQ(view->grab(grid).toImage(), onScreen);
}

TEST_F(TerminalViewDisplay, ChangingTheLinkHighlightModeDropsTheHighlightedLink)
{
    view->setLinkHighlightRange(std::vector<LinkMatch::RowRange> { { 2, { 4, 8 } } });
    view->setLinkHighlightMode(LinkHighlightMode::always);
    EXPECT_EQ(view->linkHighlightRange(), std::nullopt);
    EXPECT_TRUE(view->pendingDisplay());
}

// Cells a paint left without their new glyphs come with the output's next display update, not in a
// paint of their own beside it: a flood of text never drawn before draws no more frames than its
// output asks for.
TEST(TerminalViewDeferredCells, ComeWithTheOutputsNextUpdateNotInAPaintOfTheirOwn)
{
    ManualScheduler scheduler;
    // While the view paints, every reading of its clock costs 3 ms: new glyphs overrun the share.
    bool painting = false;
    std::uint64_t paintNs = 0;
    QWidget host;
    host.resize(400, 200);
    auto* view = new FixedCellView<>(QSizeF(7, 17), 1.0,
        QRect(0, 0, 24 * 7 + static_cast<int>(TerminalView::scrollerWidth), 3 * 17), std::nullopt, &host,
        TerminalViewTiming { &scheduler, [&] { return scheduler.nowNs + (painting ? (paintNs += 3'000'000) : 0); } });
    view->cursorStyleChanged(view->getTerminal(), CursorStyle::steadyBlock);
    host.show();
    // Delivers the paints that are due (the window asks for them on a timer of its own); what they
    // painted.
    const auto paints = [&] {
        painting = true;
        processEventsUntil([&] { return !view->paints.empty(); }, 100);
        QCoreApplication::processEvents();
        painting = false;
        return std::exchange(view->paints, {});
    };
    scheduler.advanceMs(1000);
    processEventsUntil([&] { return !view->paints.empty(); }, 2000);
    view->feed("ab");
    scheduler.advanceMs(1000);
    paints();
    ASSERT_EQ(view->cellsDeferredLastPaint(), 0);

    view->feed("cdefghijklmnopqrstuvw");
    scheduler.advanceMs(100);
    ASSERT_EQ(paints().size(), 1u);
    ASSERT_GT(view->cellsDeferredLastPaint(), 0);
    // More output: its update waits the costly frame's length again.
    view->feed("\r\nab");
    ASSERT_TRUE(view->pendingDisplay());

    scheduler.advanceMs(20);
    EXPECT_TRUE(paints().empty()) << "the deferred cells wait for the output's update";
    scheduler.advanceMs(1000);
    const auto painted = paints();
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(view->cellsDeferredLastPaint(), 0);
    for (const int row : { 0, 1 })
        EXPECT_TRUE(painted[0].contains(QRect(0, row * 17, 24 * 7, 17))) << row;
    scheduler.advanceMs(1000);
    EXPECT_TRUE(paints().empty()) << "nothing is owed";
}

} // namespace
} // namespace Marrowick
