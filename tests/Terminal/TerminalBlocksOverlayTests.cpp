/*
 * Checks the overlay that draws a thin line above shell prompts, both where the lines lie and how
 * little is repainted when they move. Prompt marks are fed to a terminal view as escape sequences,
 * and the overlay derives its line offsets from the rows that carry them. The position tests read
 * these offsets directly. The repaint tests record paint events on the overlay, scroll the engine
 * behind the view's back and then request a refresh, so the recorded areas come from the overlay
 * alone.
 */
#include "Marrowick/View/TerminalView.h"
#include "Settings/SettingsStore.h"
#include "Terminal/TerminalBlocksOverlayView.h"

#include "TerminalTestSupport.h"

#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QTemporaryDir>
#include <QTest>

using Terminal::TerminalBlocksOverlayView;

namespace {

// Members are destroyed in reverse order: the view goes before the settings its overlay was
// installed with, and the folder holding the settings file goes last.
struct Blocks : ::testing::Test {
    QTemporaryDir folder;
    std::unique_ptr<Settings::SettingsStore> settings;
    std::unique_ptr<Marrowick::TerminalView> view;
    TerminalBlocksOverlayView* overlay = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        settings = std::make_unique<Settings::SettingsStore>(folder.filePath("settings.json"));
        view = std::make_unique<Marrowick::TerminalView>(QRect(0, 0, 400, 300));
        overlay = TerminalBlocksOverlayView::install(*view, *settings);
        view->show();
    }

    // A prompt mark (OSC 133;A) at the start of the cursor's line, then some text.
    void prompt(const char* text)
    {
        view->feed(std::string_view("\x1b]133;A\x07"));
        view->feed(std::string_view(text));
    }

    // Kept as a fraction, since rounding it here would add up over the rows. Only the final offset
    // is rounded.
    double rowHeight() const { return double(view->computeOptimalFrame().height()) / double(view->getTerminal().rows()); }
};

TEST_F(Blocks, DrawsALineAboveEveryPromptButTheTopRow)
{
    prompt("$ ls\r\n");
    view->feed(std::string_view("a\r\nb\r\nc\r\nd\r\n"));
    prompt("$ ");
    // The first prompt is in row 0 and gets no line. The four output lines fill rows 1 to 4, so
    // the second prompt is in row 5. With rows 16 pixels high, its line would be at 5 * 16 - 1 =
    // 79, the last pixel row above it.
    const QList<int> expected { int(std::lround(5 * rowHeight())) - 1 };
    EXPECT_EQ(overlay->lineOffsets(), expected);
    EXPECT_EQ(overlay->geometry(), view->rect());
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents)) << "clicks reach the terminal";
    EXPECT_EQ(overlay->lineColor().alpha(), 26);

    // The overlay has to follow the view's size by itself; the test never resizes it.
    view->resize(500, 400);
    EXPECT_EQ(overlay->geometry(), view->rect());
}

TEST_F(Blocks, DrawsNothingOnTheAlternateScreenOrWhenSwitchedOff)
{
    // Moves the prompt down to row 1, as a mark in the top row would give no line to test with.
    view->feed(std::string_view("x\r\n"));
    prompt("$ ");
    ASSERT_EQ(overlay->lineOffsets().size(), 1);

    view->feed(std::string_view("\x1b[?1049h"));
    EXPECT_TRUE(overlay->lineOffsets().isEmpty());
    // Leaving the alternate screen brings the normal one back with its marks, so the line returns
    // without a new prompt.
    view->feed(std::string_view("\x1b[?1049l"));
    EXPECT_EQ(overlay->lineOffsets().size(), 1);

    ASSERT_TRUE(settings->setBool(TerminalBlocksOverlayView::settingKey, false));
    EXPECT_TRUE(overlay->lineOffsets().isEmpty());
    // Only a Boolean false switches them off.
    ASSERT_TRUE(settings->setString(TerminalBlocksOverlayView::settingKey, "false"));
    // The text "false" replaces the Boolean false set above and counts as on, so the line is back.
    EXPECT_EQ(overlay->lineOffsets().size(), 1);
}

// What the overlay is asked to repaint; the terminal under it is fed through its engine, so
// nothing else asks for a repaint.
using OverlayPaints = TerminalTest::PaintRecorder;

TEST_F(Blocks, ARefreshRepaintsOnlyTheBandsOfLinesThatMoved)
{
    prompt("$ ls\r\n");
    view->feed(std::string_view("a\r\nb\r\n"));
    prompt("$ ");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // Lets the paints of the first showing pass before recording starts, or they would be counted
    // as repaints.
    QTest::qWait(50);
    OverlayPaints paints;
    overlay->installEventFilter(&paints);

    // Lines unchanged (output streams below them): nothing repainted, however often asked.
    for (int i = 0; i < 3; ++i)
        overlay->scheduleRefresh();
    QTest::qWait(50);
    EXPECT_TRUE(paints.painted.isEmpty()) << "repainted " << paints.painted.boundingRect().height() << " rows of pixels";

    // The second prompt is in row 3, below the first prompt and two output lines.
    const QList<int> before = overlay->lineOffsets();
    ASSERT_EQ(before.size(), 1);
    auto& engine = view->getTerminal();
    const auto scrollUp = [&](std::string_view lines) {
        // CSI n S scrolls the screen up by n rows: 2 moves the prompt from row 3 to row 1, and the
        // later 5 pushes it off the top.
        const std::string sequence = "\x1b[" + std::string(lines) + "S";
        engine.feed(std::span(reinterpret_cast<const std::uint8_t*>(sequence.data()), sequence.size()));
    };
    scrollUp("2");
    // The offsets are computed from the engine's present state, so they change before any refresh.
    // What is on screen changes only with the repaint.
    const QList<int> after = overlay->lineOffsets();
    ASSERT_EQ(after.size(), 1);
    ASSERT_NE(after, before);
    overlay->scheduleRefresh();
    QTest::qWait(50);
    // The old line erased, the new one drawn, the rest of the view left alone.
    EXPECT_TRUE(paints.painted.intersects(QRect(0, before[0], overlay->width(), 1)));
    EXPECT_TRUE(paints.painted.intersects(QRect(0, after[0], overlay->width(), 1)));
    // Samples a strip near the bottom, far from both lines. Repainting the whole overlay would
    // touch it and fail here.
    EXPECT_FALSE(paints.painted.intersects(QRect(0, overlay->height() - 20, overlay->width() / 2, 10)));

    // Scrolled off screen: its band is erased.
    paints.painted = {};
    scrollUp("5");
    ASSERT_TRUE(overlay->lineOffsets().isEmpty());
    overlay->scheduleRefresh();
    QTest::qWait(50);
    // With no lines left to draw, the overlay must still remember where it last drew one.
    EXPECT_TRUE(paints.painted.intersects(QRect(0, after[0], overlay->width(), 1)));
}

TEST_F(Blocks, APaintOfOneLineKeepsTheOthersToEraseWhenTheyMove)
{
    prompt("$ a\r\n");
    view->feed(std::string_view("x\r\n"));
    prompt("$ b\r\n");
    view->feed(std::string_view("y\r\n"));
    prompt("$ ");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    QTest::qWait(50);
    // The prompts are in rows 0, 2 and 4. The top one gets no line, which leaves two.
    const QList<int> before = overlay->lineOffsets();
    ASSERT_EQ(before.size(), 2);

    // A paint of the second line's band only: the first line stays drawn.
    overlay->repaint(QRect(0, before[1], overlay->width(), 1));
    // Recording starts after the partial repaint, so that paint cannot count as erasing the second
    // line.
    OverlayPaints paints;
    overlay->installEventFilter(&paints);
    const std::string scroll = "\x1b[1S";
    view->getTerminal().feed(std::span(reinterpret_cast<const std::uint8_t*>(scroll.data()), scroll.size()));
    // Scrolling by one row moves the lines from rows 2 and 4 to rows 1 and 3, so both old places
    // must be erased.
    ASSERT_NE(overlay->lineOffsets(), before);
    overlay->scheduleRefresh();
    QTest::qWait(50);
    // If the partial paint had replaced the list of drawn lines with just the one it touched, the
    // first line's old place would be missing here.
    for (const int y : before)
        EXPECT_TRUE(paints.painted.intersects(QRect(0, y, overlay->width(), 1))) << "the line at " << y << " left on screen";
}

} // namespace
