/*
 * Exercises the terminal as an object: creation, resizing, scrollback limits, full reset, screen
 * switching, replies, colours, cell queries, logging, static helpers and delegate lifetime. The
 * fixture tests work on a 20 by 5 screen with 100 lines of scrollback; the others build their own
 * terminal. Input goes in as bytes or direct calls, and the results are read from the terminal's
 * state and from what the delegate or log recorded. Where a test counts calls, it first clears the
 * recorder if earlier steps have filled it.
 */
#include "TerminalFixture.h"

#include "ScreenTestSupport.h"

#include "Marrowick/Core/TinyAtom.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Marrowick::Testing {
namespace {

using ::testing::ElementsAre;

TEST(TerminalCreation, DefaultOptionsGiveTheDocumentedTerminal)
{
    // Declared before the terminals that point to it, so it is destroyed after them.
    RecordingDelegate delegate;
    Terminal terminal(&delegate);
    EXPECT_EQ(terminal.dimensions(), (Terminal::Dimensions { 80, 25 }));
    EXPECT_EQ(terminal.normalBuffer().lines().count(), 25);
    // The ring's capacity is the scrollback limit plus the screen rows: 500 + 25. Only the 25
    // screen lines exist at first.
    EXPECT_EQ(terminal.normalBuffer().lines().maxLength(), 525);
    EXPECT_EQ(terminal.altBuffer().lines().count(), 0) << "the alternate screen gets rows when first shown";
    EXPECT_FALSE(terminal.isAlternateBufferActive());
    EXPECT_TRUE(terminal.wraparound);
    EXPECT_TRUE(terminal.silentLog);
    EXPECT_FALSE(terminal.allow80To132) << "program output alone must not be able to drop a pane's scrollback";
    EXPECT_EQ(terminal.ansiColors().size(), 256u);
    EXPECT_EQ(terminal.ansiColors(), terminal.defaultAnsiColors());
    EXPECT_EQ(terminal.normalBuffer().tabStops[8], true);
    EXPECT_EQ(terminal.altBuffer().tabStops[16], true);
    // Configuration always tells the host the mouse mode, even though it was already off.
    EXPECT_EQ(delegate.count("mouseModeChanged"), 1u);

    TerminalOptions options;
    options.convertEol = true;
    Terminal converting(&delegate, options);
    EXPECT_TRUE(converting.lineFeedMode);
}

TEST(TerminalCreation, SizesAreRaisedToTheMinimum)
{
    RecordingDelegate delegate;
    TerminalOptions options;
    options.cols = 0;
    options.rows = 0;
    Terminal terminal(&delegate, options);
    EXPECT_EQ(terminal.dimensions(), (Terminal::Dimensions { 2, 1 }));
    terminal.resize(1, 0);
    EXPECT_EQ(terminal.dimensions(), (Terminal::Dimensions { 2, 1 }));
    // On a single row the line feed has to scroll, so the cursor stays at row 0.
    terminal.feed("abc\r\n");
    EXPECT_EQ(terminal.cursorPosition().y, 0);
}

TEST_F(TerminalFixture, ResizeAddsTabStopsAndMarksTheScreen)
{
    // The screen widens from 20 to 36 columns. Stops 8 and 16 were there before; 24 and 32 lie in
    // the added part and show that the spacing of eight continues.
    t().resize(36, 5);
    for (const std::int64_t col : { 0, 8, 16, 24, 32 })
        EXPECT_TRUE(buffer().tabStops[static_cast<std::size_t>(col)]) << col;
    EXPECT_EQ(t().options().cols, 36);
    EXPECT_EQ(t().dirtyRange(), (Terminal::RowRange { 0, 4 }));

    // Without this the range left by the first resize would hide whether the second one marks
    // anything.
    t().clearDirtyRanges();
    t().feed("\x1b[?2026h");
    t().resize(36, 5);
    EXPECT_TRUE(t().synchronizedOutputActive()) << "the same size changes nothing";
    EXPECT_FALSE(t().dirtyRange());
    t().resize(30, 5);
    EXPECT_FALSE(t().synchronizedOutputActive()) << "a resize ends synchronized output first";
}

TEST_F(TerminalFixture, ScrollbackLimitAppliesToTheNormalBufferOnly)
{
    // Thirty line feeds on a five-row screen leave 31 lines, so a limit of 10 really has to trim:
    // 10 of history plus 5 on screen remain.
    for (int i = 0; i < 30; ++i)
        feed("\r\n");
    t().setScrollback(10);
    EXPECT_EQ(t().options().scrollback, 10);
    EXPECT_EQ(t().normalBuffer().lines().maxLength(), 15);
    EXPECT_EQ(buffer().lines().count(), 15);
    EXPECT_EQ(t().dirtyRange(), (Terminal::RowRange { 0, 4 }));
    t().setScrollback(std::nullopt);
    EXPECT_EQ(t().options().scrollback, 0);
    EXPECT_FALSE(t().normalBuffer().hasScrollback);
    EXPECT_FALSE(t().altBuffer().hasScrollback);
}

// A reset rebuilds the normal buffer with the limit the host set, "none" included (the options
// store none as 0, which is a limit of zero lines, not none).
TEST_F(TerminalFixture, AFullResetKeepsTheScrollbackLimitTheHostSet)
{
    t().setScrollback(std::nullopt);
    // ESC c is the full reset. The literal is split because c is a hex digit and would otherwise
    // be read as part of the escape.
    feed("\x1b" "c");
    EXPECT_FALSE(t().normalBuffer().hasScrollback);
    EXPECT_EQ(t().normalBuffer().scrollback, std::nullopt);

    t().setScrollback(1000);
    feed("\x1b" "c");
    EXPECT_EQ(t().normalBuffer().scrollback, 1000);
    EXPECT_EQ(t().normalBuffer().lines().maxLength(), 1005);
}

// Options given by a host take effect at the next reset: their scrollback included, and an
// unchanged one keeps a limit of none.
TEST_F(TerminalFixture, ScrollbackFromNewOptionsTakesEffectAtTheNextReset)
{
    // Starts from the current options, so the scrollback is the only setting that differs when
    // they are handed back.
    TerminalOptions options = t().options();
    options.scrollback = 10000;
    t().setOptions(options);
    t().configureFromOptions(true);
    EXPECT_EQ(t().normalBuffer().scrollback, 10000);
    EXPECT_EQ(t().normalBuffer().lines().maxLength(), 10000 + t().rows());

    t().setScrollback(std::nullopt);
    // These options carry a scrollback of 0 in place of none. Handing them back unchanged must not
    // turn the missing limit into a limit of zero at the reset below.
    t().setOptions(t().options());
    feed("\x1b" "c");
    EXPECT_FALSE(t().normalBuffer().hasScrollback);
}

TEST_F(TerminalFixture, GrowingAFullBufferKeepsItsLines)
{
    // 200 lines and the empty one holding the cursor exceed the capacity of 105, so the ring is
    // full and has dropped its oldest lines before the resize.
    for (int i = 0; i < 200; ++i)
        feed("line " + std::to_string(i) + "\r\n");
    ASSERT_EQ(buffer().lines().count(), buffer().lines().maxLength());
    t().resize(20, 9);
    EXPECT_EQ(buffer().lines().maxLength(), 109);
    EXPECT_LE(buffer().yBase() + 9, buffer().lines().count());
    // Growing pulls history back onto the screen; the cursor stays on its (empty) line.
    EXPECT_EQ(row(3), "line 195");
    EXPECT_EQ(row(7), "line 199");
    EXPECT_EQ(row(8), "");
    EXPECT_EQ(cursor().y, 8);
    // Writing at the cursor shows that its row is backed by a real line after the resize.
    feed("after");
    EXPECT_EQ(t().character(0, cursor().y), "a");
}

TEST_F(TerminalFixture, FullResetKeepsSizeTitlesAndColoursAndHomesTheCursor)
{
    feed("\x1b]2;window\x07\x1b]1;icon\x07");
    t().terminalTitleStack.push_back("pushed");
    t().mouseProtocol = Terminal::MouseProtocolEncoding::sgr;
    t().hostCurrentDirectory = "/tmp";
    t().hostCurrentDocument = "/tmp/doc";
    t().setForegroundColor(Color(1, 2, 3));
    // Twelve lines push some into the scrollback, so the later count of 5 shows that the reset
    // removed them.
    for (int i = 0; i < 12; ++i)
        feed("line\r\n");
    t().activateAlternateBuffer(std::nullopt);
    // Positions in the sequence count from 1, so 4;7 is row 3, column 6, and the text sits behind
    // six blanks.
    feed("\x1b[4;7Halt");
    t().feed("\x1b[?25l");
    delegate.clear();

    feed("\x1b" "c");

    EXPECT_FALSE(t().isAlternateBufferActive());
    EXPECT_EQ(buffer().lines().count(), 5) << "the scrollback went with the old normal buffer";
    // Four separators stand between five empty rows.
    EXPECT_EQ(screen(), "||||");
    EXPECT_EQ(cursor(), (Terminal::CursorPosition { 0, 0 })) << "not the alternate screen's old position";
    EXPECT_EQ(row(t().altBuffer(), 3), "      alt") << "the alternate buffer is not cleared";
    EXPECT_TRUE(t().cursorHidden);
    EXPECT_EQ(delegate.count("showCursor"), 0u);
    EXPECT_EQ(t().terminalTitle, "window");
    EXPECT_EQ(t().iconTitle, "icon");
    EXPECT_EQ(t().terminalTitleStack.size(), 1u);
    EXPECT_EQ(t().mouseProtocol, Terminal::MouseProtocolEncoding::sgr);
    EXPECT_EQ(t().foregroundColor(), Color(1, 2, 3));
    // The two host values part ways here: the directory is cleared by the reset while the document
    // survives.
    EXPECT_FALSE(t().hostCurrentDirectory);
    EXPECT_EQ(t().hostCurrentDocument, "/tmp/doc");
    EXPECT_EQ(t().dimensions(), (Terminal::Dimensions { 20, 5 }));
    EXPECT_FALSE(t().allow80To132);
    EXPECT_EQ(t().dirtyRange(), (Terminal::RowRange { 0, 4 }));
}

TEST_F(TerminalFixture, CursorVisibilityTellsTheDelegateOnlyOnChange)
{
    // The cursor starts out visible, so this call reports nothing. Of the five requests in this
    // test, only the first hide and the first show after it change the state.
    t().showCursor();
    t().hideCursor();
    t().hideCursor();
    feed("\x1b[?25h\x1b[?25h");
    EXPECT_THAT(delegate.calls, ElementsAre(DelegateCall { "hideCursor", "" }, DelegateCall { "showCursor", "" }));
}

TEST_F(TerminalFixture, ScreenSwitchingHandsTheCursorOver)
{
    // Row 3, column 5 counted from 1 is x 4, y 2. The alternate screen takes over this position,
    // and the normal screen later takes over the alternate's.
    feed("\x1b[3;5H");
    t().activateAlternateBuffer(std::nullopt);
    EXPECT_TRUE(t().isAlternateBufferActive());
    EXPECT_EQ(cursor(), (Terminal::CursorPosition { 4, 2 }));
    EXPECT_EQ(t().altBuffer().lines().count(), 5);
    // The character lands in column 8 of the last row and moves the cursor on to 9.
    feed("\x1b[5;9Hx");
    t().activateAlternateBuffer(std::nullopt);
    EXPECT_EQ(cursor(), (Terminal::CursorPosition { 9, 4 })) << "activating the active screen changes nothing";

    t().activateNormalBuffer(true);
    EXPECT_FALSE(t().isAlternateBufferActive());
    EXPECT_EQ(cursor(), (Terminal::CursorPosition { 9, 4 }));
    EXPECT_EQ(t().altBuffer().lines().count(), 0) << "cleared on the way back";
}

TEST_F(TerminalFixture, RepliesGoOutAsOneSlice)
{
    // A reply without parts still reaches the delegate, as one empty slice. The next reply mixes
    // raw bytes and text, and both parts arrive joined in a single slice.
    t().sendResponse({});
    t().sendResponse({ std::vector<std::uint8_t> { 0x1B, '[' }, "?997;1n" });
    t().send("text");
    ASSERT_EQ(delegate.sentSlices.size(), 3u);
    EXPECT_TRUE(delegate.sentSlices[0].empty());
    EXPECT_EQ(std::string(delegate.sentSlices[1].begin(), delegate.sentSlices[1].end()), "\x1b[?997;1n");
    EXPECT_EQ(std::string(delegate.sentSlices[2].begin(), delegate.sentSlices[2].end()), "text");

    t().setDelegate(nullptr);
    // Without a delegate the reply is dropped, while input is still processed and the slice count
    // stays at three.
    t().sendResponse({ "lost" });
    feed("still printed");
    EXPECT_EQ(row(0), "still printed");
    EXPECT_EQ(delegate.sentSlices.size(), 3u);
}

TEST_F(TerminalFixture, HostColorSchemeIsReportedOnlyWhenAskedAndChanged)
{
    t().setHostColorScheme(false);
    EXPECT_EQ(sent(), "") << "mode 2031 off: stored only";
    EXPECT_FALSE(t().hostColorSchemeIsDark);
    t().colorSchemeUpdatesEnabled = true;
    // The stored value is false, so this sends 1 for dark. The repeat sends nothing, and going
    // back to false sends 2.
    t().setHostColorScheme(true);
    t().setHostColorScheme(true);
    t().setHostColorScheme(false);
    EXPECT_EQ(sent(), "\x1b[?997;1n\x1b[?997;2n");
    // With 8-bit controls the introducer ESC [ shrinks to the single byte 0x9B; the rest of the
    // reply is the same.
    t().cc.send8bit = true;
    t().setHostColorScheme(true);
    EXPECT_EQ(delegate.sentSlices.back(), (std::vector<std::uint8_t> { 0x9B, '?', '9', '9', '7', ';', '1', 'n' }));
}

TEST_F(TerminalFixture, PaletteInstallationAndStrategy)
{
    // Fifteen colours are too few for the base palette, and the call leaves the current one
    // untouched instead of filling in part of it.
    std::vector<Color> fifteen(15, Color(1, 1, 1));
    const auto before = t().ansiColors();
    t().installPalette(fifteen);
    EXPECT_EQ(t().ansiColors(), before);

    std::vector<Color> sixteen(16, Color(0x1000, 0x2000, 0x3000));
    t().installPalette(sixteen);
    EXPECT_EQ(t().ansiColors()[3], Color(0x1000, 0x2000, 0x3000));
    EXPECT_EQ(delegate.count("colorChanged"), 0u);

    // Switching strategy rebuilds all 256 entries from the installed sixteen and reports it,
    // whereas the installation itself reported nothing.
    t().setAnsi256PaletteStrategy(Ansi256PaletteStrategy::xterm);
    EXPECT_EQ(delegate.details("colorChanged"), std::vector<std::string> { "all" });
    EXPECT_EQ(t().ansiColors(), Color::xterm256Palette(sixteen));
    t().setAnsi256PaletteStrategy(Ansi256PaletteStrategy::xterm);
    EXPECT_EQ(delegate.count("colorChanged"), 1u) << "the same strategy does nothing";
}

TEST_F(TerminalFixture, ColourSettersTellTheDelegateOnceDespiteItsWriteBack)
{
    // The recording delegate keeps the default behaviour: it writes the colour back.
    t().setAnsi256PaletteStrategy(Ansi256PaletteStrategy::xterm);
    delegate.clear();
    // The delegate answers by calling the setter again from inside its own callback. One recorded
    // call shows that the nested call does not notify a second time.
    t().setForegroundColor(Color(0xFFFF, 0, 0));
    EXPECT_EQ(delegate.details("setForegroundColor"), std::vector<std::string> { "rgb:ffff/0000/0000" });
    EXPECT_EQ(delegate.count("colorChanged"), 0u) << "the xterm palette does not depend on it";
    EXPECT_EQ(t().foregroundColor(), Color(0xFFFF, 0, 0));

    t().setAnsi256PaletteStrategy(Ansi256PaletteStrategy::base16Lab);
    delegate.clear();
    t().setBackgroundColor(Color(0xEEEE, 0xEEEE, 0xEEEE));
    EXPECT_EQ(delegate.count("setBackgroundColor"), 1u);
    EXPECT_EQ(delegate.details("colorChanged"), std::vector<std::string> { "all" });
    // The rebuilt palette depends on the installed colours, the new background and the foreground
    // set earlier in this test, so a stale value for either colour would show up here.
    EXPECT_EQ(t().ansiColors(),
        Color::base16LabPalette(t().installedColors(), Color(0xEEEE, 0xEEEE, 0xEEEE), Color(0xFFFF, 0, 0), false));

    t().setCursorColor(Color(1, 2, 3));
    t().setCursorColor(std::nullopt);
    EXPECT_EQ(delegate.details("setCursorColor"), (std::vector<std::string> { "rgb:0001/0002/0003", "none" }));
    EXPECT_FALSE(t().cursorColor());
}

TEST_F(TerminalFixture, QueriesOutsideTheScreenAnswerNothing)
{
    feed("abc");
    EXPECT_EQ(t().character(1, 0), "b");
    // Column 20 and row 5 are the first positions past the edges; -1 covers the other side. Each
    // gives an empty result.
    EXPECT_FALSE(t().charData(20, 0));
    EXPECT_FALSE(t().charData(-1, 0));
    EXPECT_FALSE(t().line(5));
    EXPECT_FALSE(t().line(-1));
    // Nothing has scrolled yet, so scroll-invariant rows and screen rows coincide.
    EXPECT_EQ(t().lineAtScrollInvariantRow(0), t().line(0));
    EXPECT_FALSE(t().lineAtScrollInvariantRow(5));

    // A line narrower than the screen answers its last cell.
    buffer().lines()[0].resize(3, CharData::nullCell);
    EXPECT_EQ(t().character(5, 0), "c");
}

TEST_F(TerminalFixture, UnknownSequencesAreLoggedOnlyWhenAsked)
{
    LogCapture log;
    feed("\x1b[?5;7X\x1b[?5;7w");
    EXPECT_TRUE(log.lines.empty()) << "silent by default";

    t().silentLog = false;
    feed("\x1b[?5;7w");
    feed("\x1b(X");
    feed("\x1b[$t");
    feed("\x1b]4242;x\x07");
    feed("\x1b_Zdata\x1b\\");
    // Each of the five sequences fed since logging was turned on gives one line, in order.
    // Collected bytes are printed as decimal codes: 63 is "?", 40 is "(" and 36 is "$".
    EXPECT_THAT(log.lines, ElementsAre("Info: Marrowick: Unknown CSI Code (collect=[63] code=w pars=[5, 7])",
                               "Info: Marrowick: Unknown ESC Code: ESC + X txt=[40]",
                               "Info: Unhandled csiT [36]",
                               "Info: Marrowick: Unknown OSC code: 4242",
                               "Info: Marrowick: Unknown APC code: Z"));
}

TEST(TerminalUtilities, Utf8MouseCoordinates)
{
    // Values up to 126 take one byte and those from 127 to 2046 take two: 0xC0 plus the value
    // shifted right by six, then 0x80 plus the low six bits. For 128 that is 0xC2, 0x80. 2047
    // gives a single zero byte, and 5000 gives the two bytes that 2047 would have under that
    // formula.
    const struct {
        std::int64_t value;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        { 65, { 0x41 } },
        { 126, { 0x7E } },
        { 127, { 0xC1, 0xBF } },
        { 128, { 0xC2, 0x80 } },
        { 2046, { 0xDF, 0xBE } },
        { 2047, { 0x00 } },
        { 5000, { 0xDF, 0xBF } },
    };
    for (const auto& c : cases) {
        // The leading byte shows that the function appends. Had it replaced the contents, the
        // erase below would remove part of the result and the comparison would fail.
        std::vector<std::uint8_t> out { 0xAA };
        Terminal::appendUTF8MouseCoordinate(c.value, out);
        out.erase(out.begin());
        EXPECT_EQ(out, c.bytes) << c.value;
    }
}

TEST(TerminalUtilities, HyperlinkTargetIsTheTextAfterTheFirstSemicolon)
{
    EXPECT_EQ(Terminal::hyperlinkURI("id=7;docs/readme"), "docs/readme");
    // An empty target is still a value, unlike text without a semicolon, which gives none.
    EXPECT_EQ(Terminal::hyperlinkURI("id=7;"), "");
    EXPECT_EQ(Terminal::hyperlinkURI("a;b;c"), "b;c");
    EXPECT_FALSE(Terminal::hyperlinkURI("no-semicolon"));
}

TEST(TerminalUtilities, ReleasingPayloadAtomsKeepsOnlyThoseStillShown)
{
    RecordingDelegate delegate;
    TerminalOptions options = TerminalHarness::smallOptions();
    // A short scrollback lets the ten line feeds further down push the first row out of the ring.
    options.scrollback = 2;
    Terminal terminal(&delegate, options);

    std::vector<TinyAtom> atoms;
    for (int i = 1; i <= 5; ++i)
        atoms.push_back(*TinyAtom::registerPayload("id;release-test-link" + std::to_string(i)));
    // Only the third atom is placed in a cell, so it alone should survive the first release. Its
    // index is 2, but its text ends in 3 because the names count from 1.
    terminal.normalBuffer().lines()[0].set(0, CharData { .code = 'x', .width = 1, .payload = atoms[2] });

    terminal.releaseUnusedPayloadAtoms();
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        if (i == 2)
            EXPECT_EQ(atoms[i].payload(), "id;release-test-link3") << "still shown";
        else
            EXPECT_FALSE(atoms[i].payload()) << atoms[i].code;
    }

    for (int i = 0; i < 10; ++i)
        terminal.feed("\r\n");
    terminal.releaseUnusedPayloadAtoms();
    EXPECT_FALSE(atoms[2].payload()) << "scrolled out of the ring";
}

// Supplies only what a delegate must; everything else keeps its default.
class MinimalDelegate final : public TerminalDelegate {
public:
    void send(Terminal&, std::span<const std::uint8_t> data) override { sent.insert(sent.end(), data.begin(), data.end()); }
    void hostCurrentDirectoryUpdate(Terminal&) override { }
    void createImageFromBitmap(Terminal&, std::vector<std::uint8_t>&, std::int64_t, std::int64_t) override { }
    std::vector<std::uint8_t> sent;
};

TEST(TerminalDelegateDefaults, AMinimalDelegateAnswersAsDocumented)
{
    MinimalDelegate delegate;
    Terminal terminal(&delegate);
    terminal.setForegroundColor(Color(10, 20, 30));
    EXPECT_EQ(terminal.foregroundColor(), Color(10, 20, 30)) << "the write-back default ends at the re-entry guard";
    terminal.setBackgroundColor(Color(1, 1, 1));
    terminal.setCursorColor(Color(2, 2, 2));
    EXPECT_EQ(terminal.cursorColor(), Color(2, 2, 2));

    // The defaults are called through the base type: the colours come from the terminal itself,
    // and the cell size, clipboard and window queries give no value.
    TerminalDelegate& base = delegate;
    EXPECT_EQ(base.getColors(terminal), (TerminalDelegate::DefaultColors { Color(10, 20, 30), Color(1, 1, 1) }));
    EXPECT_TRUE(base.isProcessTrusted(terminal));
    EXPECT_FALSE(base.cellSizeInPixels(terminal));
    EXPECT_FALSE(base.clipboardRead(terminal));
    EXPECT_FALSE(base.windowCommand(terminal, WindowManipulationCommand { .kind = WindowManipulationCommand::Kind::reportCellSizeInPixels }));

    // The bell and the title run through default handlers, and the text behind them must still be
    // printed.
    terminal.feed("\x07\x1b]2;title\x07text");
    EXPECT_EQ(terminal.character(0, 0), "t");
}

TEST(TerminalLifetime, ADelegateMayGoAwayAndAParserMayBeReplaced)
{
    auto delegate = std::make_unique<RecordingDelegate>();
    Terminal terminal(delegate.get());
    // The terminal holds only the raw pointer, so it must be detached before the delegate is
    // destroyed on the next line.
    terminal.setDelegate(nullptr);
    delegate.reset();
    terminal.feed("\x07\x1b]2;t\x07text");
    EXPECT_EQ(terminal.terminalTitle, "t");

    // The terminal takes ownership of the new parser. The cursor is not lost with the old one: the
    // next text continues on row 1.
    terminal.setParser(std::make_unique<Terminal::Parser>(terminal));
    terminal.feed("\r\nmore");
    EXPECT_EQ(terminal.character(0, 1), "m");
}

} // namespace
} // namespace Marrowick::Testing
