#include "Marrowick/Core/HeadlessTerminal.h"
#include "Marrowick/Core/PseudoTerminalHelpers.h"
#include "Marrowick/Core/SerialExecutor.h"

#include "PtyTestSupport.h"
#include "TerminalFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <sys/wait.h>

using namespace Marrowick;
using namespace MarrowickTest;

namespace {

// A headless terminal that counts, and optionally inspects, every byte on the data path.
class CountingHeadless : public HeadlessTerminal {
public:
    using HeadlessTerminal::HeadlessTerminal;

    void dataReceived(std::span<const uint8_t> slice) override
    {
        bytesReceived += slice.size();
        if (onData) {
            onData(slice);
        }
        HeadlessTerminal::dataReceived(slice);
    }

    uint64_t bytesReceived = 0;
    std::function<void(std::span<const uint8_t>)> onData;
};

// A headless terminal on a serial executor that the test thread drains while it waits. Every
// end report is kept together with the screen as it was at that moment.
struct Headless {
    explicit Headless(TerminalOptions options = {}, MainLoopScheduler* scheduler = nullptr)
        : term(std::make_unique<CountingHeadless>(
              executor, std::move(options),
              [this](std::optional<int32_t> exitCode) {
                  ends.push_back(exitCode);
                  screensAtEnd.push_back(screen());
              },
              LocalProcess::Delivery::batched, scheduler))
    {
    }

    Terminal& terminal() { return term->terminal(); }
    LocalProcess& process() { return *term->process(); }

    void run(const std::string& executable, const std::vector<std::string>& args)
    {
        process().startProcess(executable, args);
    }
    void sh(const std::string& script, std::vector<std::string> extra = {})
    {
        std::vector<std::string> args = {"-c", script, "sh"};
        args.insert(args.end(), extra.begin(), extra.end());
        run("/bin/sh", args);
    }
    void bash(const std::string& script, std::vector<std::string> extra = {})
    {
        std::vector<std::string> args = {"-c", script, "bash"};
        args.insert(args.end(), extra.begin(), extra.end());
        run("/bin/bash", args);
    }

    bool waitFor(const std::function<bool()>& done, std::chrono::steady_clock::duration timeout = deadline)
    {
        return executor->runUntil(done, timeout);
    }
    bool waitForEnd(std::size_t count = 1) { return waitFor([&] { return ends.size() >= count; }); }
    bool waitForRow(const std::string& text)
    {
        return waitFor([&] { return rowStartingWith(text).has_value(); });
    }

    std::string row(int64_t screenRow) const
    {
        const BufferLine* line = term->terminal().line(screenRow);
        return line ? Testing::rowTextOf(term->terminal(), *line) : "<none>";
    }
    // The screen rows, each ended by a line feed, without the blank rows at the bottom.
    std::string screen() const
    {
        std::string text;
        std::size_t kept = 0;
        for (int64_t r = 0; r < term->terminal().rows(); ++r) {
            text += row(r) + "\n";
            if (!row(r).empty()) {
                kept = text.size();
            }
        }
        return text.substr(0, kept);
    }
    std::optional<std::string> rowStartingWith(const std::string& prefix) const
    {
        for (int64_t r = 0; r < term->terminal().rows(); ++r) {
            if (auto text = row(r); text.starts_with(prefix)) {
                return text;
            }
        }
        return std::nullopt;
    }

    std::shared_ptr<SerialExecutor> executor = std::make_shared<SerialExecutor>();
    std::vector<std::optional<int32_t>> ends;
    std::vector<std::string> screensAtEnd;
    std::unique_ptr<CountingHeadless> term;
};

// ---- The host's answers, without a child ------------------------------------------------------

TEST(HeadlessTerminal, AnswersTheTerminalWithFixedValues)
{
    Headless h;
    HeadlessTerminal& host = *h.term;
    Terminal& terminal = h.terminal();
    ASSERT_EQ(terminal.delegate(), &host);
    EXPECT_FALSE(h.process().running());

    for (const auto& command : {WindowManipulationCommand{WindowManipulationCommand::Kind::reportCellSizeInPixels},
                                WindowManipulationCommand{WindowManipulationCommand::Kind::reportTextAreaPixelDimension},
                                WindowManipulationCommand{WindowManipulationCommand::Kind::iconifyWindow}}) {
        EXPECT_EQ(host.windowCommand(terminal, command), std::nullopt) << static_cast<int>(command.kind);
    }
    EXPECT_TRUE(host.isProcessTrusted(terminal));
    EXPECT_EQ(host.cellSizeInPixels(terminal), std::nullopt);
    EXPECT_EQ(host.clipboardRead(terminal), std::nullopt);

    // Colour reports keep the protocol's behaviour: the colour is written back to the terminal.
    const Color fg(1000, 2000, 3000), bg(4000, 5000, 6000);
    host.setForegroundColor(terminal, fg);
    host.setBackgroundColor(terminal, bg);
    EXPECT_EQ(terminal.foregroundColor(), fg);
    EXPECT_EQ(terminal.backgroundColor(), bg);
    EXPECT_EQ(host.getColors(terminal), (TerminalDelegate::DefaultColors{fg, bg}));
}

TEST(HeadlessTerminal, WindowSizeIsTheTerminalsSizeAtSixteenPixelsClampedToSixteenBits)
{
    struct Case {
        int64_t cols, rows;
        unsigned short wsCol, wsRow;
    };
    const Case cases[] = {
        {80, 25, 80, 25},
        {1, 0, 2, 1}, // the terminal's own minimum
        {3, 70000, 3, 65535},
        {70000, 1, 65535, 1},
    };
    for (const auto& c : cases) {
        TerminalOptions options;
        options.cols = c.cols;
        options.rows = c.rows;
        options.scrollback = 0;
        Headless h(options);
        const winsize size = h.term->getWindowSize();
        EXPECT_EQ(size.ws_col, c.wsCol) << c.cols << "x" << c.rows;
        EXPECT_EQ(size.ws_row, c.wsRow) << c.cols << "x" << c.rows;
        EXPECT_EQ(size.ws_xpixel, 16);
        EXPECT_EQ(size.ws_ypixel, 16);
    }
}

TEST(HeadlessTerminal, KeepsTheReportedDirectoryAndBitmapsInArrivalOrder)
{
    Headless h;
    HeadlessTerminal& host = *h.term;
    EXPECT_EQ(host.dir(), std::nullopt);
    h.terminal().hostCurrentDirectory = "/srv/one";
    host.hostCurrentDirectoryUpdate(h.terminal());
    EXPECT_EQ(host.dir(), "/srv/one");
    h.terminal().hostCurrentDirectory = std::nullopt;
    host.hostCurrentDirectoryUpdate(h.terminal());
    EXPECT_EQ(host.dir(), std::nullopt);

    std::vector<uint8_t> first(2 * 1 * 4, 0x11), second(3 * 2 * 4, 0x22);
    host.createImageFromBitmap(h.terminal(), first, 2, 1);
    host.createImageFromBitmap(h.terminal(), second, 3, 2);
    ASSERT_EQ(host.images().size(), 2u);
    EXPECT_EQ(host.images()[0], (HeadlessTerminal::Image{std::vector<uint8_t>(8, 0x11), 2, 1}));
    EXPECT_EQ(host.images()[1], (HeadlessTerminal::Image{std::vector<uint8_t>(24, 0x22), 3, 2}));
}

TEST(HeadlessTerminal, SetScrollbackLimitsTheNormalScreenAndStoresNoneAsZero)
{
    TerminalOptions options;
    options.cols = 20;
    options.rows = 5;
    options.scrollback = 100;
    Headless h(options);
    std::string lines;
    for (int i = 0; i < 60; ++i) {
        lines += std::to_string(i) + "\r\n";
    }
    h.term->dataReceived(std::span(reinterpret_cast<const uint8_t*>(lines.data()), lines.size()));
    ASSERT_EQ(h.terminal().normalBuffer().lines().count(), 61);

    struct Case {
        std::optional<int64_t> limit;
        int64_t storedInOptions;
        int64_t linesKept;
    };
    for (const Case& c : {Case{10, 10, 15}, Case{std::nullopt, 0, 5}}) {
        h.terminal().clearDirtyRanges();
        h.term->setScrollback(c.limit);
        const Buffer& normal = h.terminal().normalBuffer();
        EXPECT_EQ(normal.scrollback, c.limit);
        EXPECT_EQ(normal.hasScrollback, c.limit.has_value());
        EXPECT_EQ(h.terminal().options().scrollback, c.storedInOptions);
        EXPECT_EQ(normal.lines().count(), c.linesKept);
        EXPECT_EQ(h.terminal().dirtyRange(), (Terminal::RowRange{0, 4}));
    }
    // The screen itself is untouched: the last lines printed are still on it.
    EXPECT_EQ(h.row(3), "59");
    EXPECT_EQ(h.terminal().altBuffer().hasScrollback, false);
}

// ---- Real programs ----------------------------------------------------------------------------

TEST(HeadlessTerminal, ProgramOutputLandsInTheRightCells)
{
    Headless h;
    // A CJK character and an emoji take two cells each; 85 digits wrap after column 80.
    h.run("/usr/bin/printf", {"hello\\n\xe4\xb8\xad\xf0\x9f\x98\x80x\\n%085d", "0"});
    ASSERT_TRUE(h.waitForEnd());
    EXPECT_EQ(h.ends, (std::vector<std::optional<int32_t>>{0}));

    EXPECT_EQ(h.row(0), "hello");
    EXPECT_EQ(h.row(1), "\xe4\xb8\xad\xf0\x9f\x98\x80x");
    const Terminal& t = h.terminal();
    const int8_t widths[] = {2, 0, 2, 0, 1};
    for (int col = 0; col < 5; ++col) {
        EXPECT_EQ(t.charData(col, 1)->width, widths[col]) << "column " << col;
    }
    EXPECT_EQ(t.charData(0, 1)->code, 0x4E2D);
    EXPECT_EQ(t.charData(4, 1)->code, 'x');

    EXPECT_EQ(h.row(2), std::string(80, '0'));
    EXPECT_EQ(h.row(3), std::string(5, '0'));
    EXPECT_FALSE(t.line(2)->isWrapped);
    EXPECT_TRUE(t.line(3)->isWrapped);
    EXPECT_EQ(t.cursorPosition(), (Terminal::CursorPosition{5, 3}));
}

TEST(HeadlessTerminal, ColoursReachTheCellAttributes)
{
    Headless h;
    h.run("/usr/bin/printf", {"\\033[31mR\\033[1;38;2;1;2;3;48;5;200mT\\033[0mN"});
    ASSERT_TRUE(h.waitForEnd());
    ASSERT_EQ(h.row(0), "RTN");
    const Terminal& t = h.terminal();
    EXPECT_EQ(t.charData(0, 0)->attribute, Attribute(Attribute::Color::ansi256(1), Attribute::Color::defaultColor()));
    EXPECT_EQ(t.charData(1, 0)->attribute, Attribute(Attribute::Color::trueColor(1, 2, 3), Attribute::Color::ansi256(200),
                                                     CharacterStyle::bold));
    EXPECT_EQ(t.charData(2, 0)->attribute, Attribute::defaultAttribute);
}

TEST(HeadlessTerminal, WindowSizeReachesTheProgramAtStartAndAfterAResize)
{
    Headless h;
    // TIOCGWINSZ (0x5413 on Linux) shows the pixel fields, which stty does not. `wait` returns
    // as soon as a trapped signal arrives, so the trap runs at once.
    h.sh("perl -e 'ioctl(STDIN, 0x5413, $w = \"\\0\" x 8) or die; print join(\" \", unpack(\"S4\", $w)), \"\\n\"'; "
         "trap 'stty size; printf \"%0100d\" 0; kill $pid; exit 0' WINCH; "
         "stty size; sleep 1000 & pid=$!; echo ready; wait $pid");
    ASSERT_TRUE(h.waitForRow("ready"));
    EXPECT_EQ(h.screen(), "25 80 16 16\n25 80\nready\n");

    h.terminal().resize(100, 30);
    ASSERT_EQ(PseudoTerminalHelpers::setWindowSize(h.process().childfd(), h.term->getWindowSize()), 0);
    ASSERT_TRUE(h.waitForEnd());
    EXPECT_EQ(h.ends, (std::vector<std::optional<int32_t>>{0}));
    // The program and the terminal agree on the width: a 100-column line fills one row.
    EXPECT_EQ(h.screen(), "25 80 16 16\n25 80\nready\n30 100\n" + std::string(100, '0') + "\n");
    EXPECT_FALSE(h.terminal().line(4)->isWrapped);
}

TEST(HeadlessTerminal, RepliesReachTheProgramThroughThePty)
{
    struct Case {
        const char* name;
        std::string query;
        const char* terminator;
        std::string reply; // after the introducer
    };
    const Case cases[] = {
        // Window and clipboard requests go first: the host answers neither, so the first reply
        // the program reads is the position report.
        {"cursor position", "\x1b[3;10;10t\x1b]52;c;?\x07\x1b[5;10H\x1b[6n", "R", "5;10"},
        {"primary device attributes", "\x1b[c", "c", "?65;4;1;2;6;21;22;17;28"},
        {"secondary device attributes", "\x1b[>c", "c", ">65;20;1"},
    };
    for (const auto& c : cases) {
        Headless h;
        // No echo and no line editing before the query, so the reply is neither echoed nor held.
        h.bash("stty -echo -icanon min 1 time 0; printf '%s' \"$1\"; IFS= read -r -d \"$2\" reply; "
               "printf '\\r\\nreply:%s\\r\\n' \"${reply#??}\"",
               {c.query, c.terminator});
        ASSERT_TRUE(h.waitForEnd()) << c.name << "\n" << h.screen();
        EXPECT_EQ(h.ends, (std::vector<std::optional<int32_t>>{0})) << c.name;
        EXPECT_EQ(h.rowStartingWith("reply:"), "reply:" + c.reply) << c.name << "\n" << h.screen();
    }
}

TEST(HeadlessTerminal, SynchronizedOutputEndsAtItsDeadlineOnTheGivenScheduler)
{
    Testing::ManualScheduler scheduler;
    Headless h({}, &scheduler);
    h.run("/usr/bin/printf", {"before\\033[?2026hafter"});
    ASSERT_TRUE(h.waitForEnd());
    ASSERT_TRUE(h.terminal().synchronizedOutputActive());
    // The program never ends it: what is shown stays the snapshot until the deadline.
    EXPECT_EQ(Testing::rowTextOf(h.terminal(), h.terminal().displayBuffer().lines().read(0)), "before");
    scheduler.advance(Terminal::synchronizedOutputTimeoutSeconds / 2);
    EXPECT_TRUE(h.terminal().synchronizedOutputActive());
    scheduler.advance(Terminal::synchronizedOutputTimeoutSeconds / 2);
    EXPECT_FALSE(h.terminal().synchronizedOutputActive());
    EXPECT_EQ(Testing::rowTextOf(h.terminal(), h.terminal().displayBuffer().lines().read(0)), "beforeafter");
}

TEST(HeadlessTerminal, ProgramReportsItsDirectory)
{
    Headless h;
    h.run("/usr/bin/printf", {"\\033]7;file:///srv/build\\007\\033]7;file:///srv/build/out\\007"});
    ASSERT_TRUE(h.waitForEnd());
    EXPECT_EQ(h.term->dir(), h.terminal().hostCurrentDirectory);
    ASSERT_TRUE(h.term->dir());
    EXPECT_NE(h.term->dir()->find("/srv/build/out"), std::string::npos) << *h.term->dir();
}

TEST(HeadlessTerminal, EndsArriveAsTheUndecodedStatusAfterTheLastOutput)
{
    struct Case {
        std::string script;
        int32_t status;
    };
    const Case cases[] = {
        {"exit 0", 0},
        {"exit 3", 3 << 8},
        {"kill -HUP $$", SIGHUP},
        {"kill -TERM $$", SIGTERM},
        {"kill -KILL $$", SIGKILL},
    };
    for (const auto& c : cases) {
        Headless h;
        h.sh("printf 'last words'; " + c.script);
        ASSERT_TRUE(h.waitForEnd()) << c.script;
        ASSERT_EQ(h.ends.size(), 1u);
        EXPECT_EQ(h.ends[0], c.status) << c.script;
        // Everything the program printed was fed before its end was reported.
        EXPECT_EQ(h.screensAtEnd[0], "last words\n") << c.script;
    }
    // A program that cannot be run ends as exec's failure.
    Headless missing;
    missing.run("/nonexistent/program", {});
    ASSERT_TRUE(missing.waitForEnd());
    ASSERT_EQ(missing.ends.size(), 1u);
    ASSERT_TRUE(missing.ends[0]);
    EXPECT_TRUE(WIFEXITED(*missing.ends[0]));
    EXPECT_EQ(WEXITSTATUS(*missing.ends[0]), 127);
}

TEST(HeadlessTerminal, StaysUsableAfterAnEndAndDropsInputWhileNoChildRuns)
{
    Headless h;
    h.term->send("dropped before any start\r");
    EXPECT_EQ(h.process().total(), 0);

    h.sh("read line; printf 'got %s\\n' \"$line\"; exit 4");
    h.term->send("first\r");
    ASSERT_TRUE(h.waitForEnd());
    EXPECT_EQ(h.ends, (std::vector<std::optional<int32_t>>{4 << 8}));
    h.term->send("dropped after the end\r");

    // Another child on the same terminal; its output goes on below the first one's.
    h.sh("read line; printf 'again %s\\n' \"$line\"");
    h.term->send(std::string_view("second\r"));
    ASSERT_TRUE(h.waitForEnd(2));
    EXPECT_EQ(h.ends, (std::vector<std::optional<int32_t>>{4 << 8, 0}));
    // Each line is the terminal's echo of the input, then the program's answer.
    EXPECT_EQ(h.screen(), "first\ngot first\nsecond\nagain second\n");
}

// ---- A program that draws in place, around resizes ----------------------------------------

namespace {

// Replays a program recorded on a 150×50 terminal that was narrowed to 100×30 and widened
// back: the first part at once, each later part after the terminal took its new size, as the
// program answered the change then. A title after each part tells the test it was fed.
struct RecordedProgram {
    explicit RecordedProgram(const std::string& name)
    {
        TerminalOptions options;
        options.cols = 150;
        options.rows = 50;
        options.scrollback = 1000;
        h = std::make_unique<Headless>(options);
        const std::string fixtures = MARROWICK_TEST_FIXTURES;
        // Each part follows a line of input, which the test sends once the terminal has its new
        // size (the recorded program drew it when the size change reached it).
        h->bash("stty -opost -echo; n=0; for part in \"$@\"; do cat \"$part\"; printf '\\033]2;part %d\\007' $n; "
                "n=$((n+1)); read -r _; done",
            { fixtures + "/" + name + "-0.bin", fixtures + "/" + name + "-1.bin", fixtures + "/" + name + "-2.bin" });
        EXPECT_TRUE(waitForPart(0));
    }

    bool waitForPart(int part)
    {
        const std::string title = "part " + std::to_string(part);
        return h->waitFor([&] { return h->terminal().terminalTitle == title; });
    }

    bool resizeTo(std::int64_t cols, std::int64_t rows, int part)
    {
        h->terminal().resize(cols, rows);
        PseudoTerminalHelpers::setWindowSize(h->process().childfd(), h->term->getWindowSize());
        h->term->send("\n");
        return waitForPart(part);
    }

    bool end()
    {
        h->term->send("\n");
        return h->waitForEnd();
    }

    // Every line of the normal screen and its scrollback.
    std::vector<std::string> lines() const
    {
        Terminal& terminal = h->term->terminal();
        std::vector<std::string> texts;
        for (std::int64_t i = 0; i < terminal.normalBuffer().lines().count(); ++i)
            texts.push_back(Testing::rowTextOf(terminal, terminal.normalBuffer().lines().read(i)));
        return texts;
    }
    std::size_t linesHolding(const std::string& text) const
    {
        const auto all = lines();
        return static_cast<std::size_t>(std::ranges::count_if(all, [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }
    std::optional<std::int64_t> firstLineHolding(const std::string& text) const
    {
        const auto all = lines();
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i].find(text) != std::string::npos)
                return static_cast<std::int64_t>(i);
        }
        return std::nullopt;
    }
    bool continues(std::int64_t line) const { return h->term->terminal().normalBuffer().lines().read(line).isWrapped; }

    std::unique_ptr<Headless> h;
};

std::string repeated(const std::string& piece, std::int64_t count)
{
    std::string text;
    for (std::int64_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

} // namespace

// Gemini CLI's prompt screen: a frame at the bottom with the cursor in its input row. To redraw,
// the program moves down to below the frame, erases rows upward over it and draws it again.
// Whatever the resizes in between, it finds exactly what it drew: one copy of each row of the
// frame, in screen and scrollback alike, none joined to its neighbour.
TEST(HeadlessTerminal, AProgramDrawingInPlaceErasesWhatItDrewAcrossResizes)
{
    RecordedProgram program("gemini-prompt");
    const auto checkFrame = [&](std::int64_t cols, const char* when) {
        SCOPED_TRACE(when);
        for (const char* row : { "? for shortcuts", "Shift+Tab to accept edits", "Type your message", "workspace (/directory)",
                 "/tmp/tolva-agent/project" })
            EXPECT_EQ(program.linesHolding(row), 1u) << row;
        const auto top = program.firstLineHolding("? for shortcuts");
        ASSERT_TRUE(top);
        const auto lines = program.lines();
        ASSERT_GE(lines.size(), static_cast<std::size_t>(*top + 8));
        const auto at = [&](std::int64_t k) { return lines[static_cast<std::size_t>(*top + k)]; };
        EXPECT_EQ(at(1), repeated("─", cols));
        EXPECT_EQ(at(2), " Shift+Tab to accept edits");
        EXPECT_EQ(at(3), repeated("▄", cols));
        EXPECT_TRUE(at(4).starts_with(" >   Type your message")) << at(4);
        EXPECT_EQ(at(5), repeated("▀", cols));
        EXPECT_TRUE(at(6).starts_with(" workspace (/directory)")) << at(6);
        EXPECT_TRUE(at(7).starts_with(" /tmp/tolva-agent/project")) << at(7);
        for (std::int64_t k = 0; k < 8; ++k)
            EXPECT_FALSE(program.continues(*top + k)) << "row " << k << " of the frame joined to the row above";
        EXPECT_EQ(program.h->terminal().cursorPosition().y, *top + 4 - program.h->terminal().buffer().yBase())
            << "the cursor is in the input row";
    };
    checkFrame(150, "drawn at 150x50");
    ASSERT_TRUE(program.resizeTo(100, 30, 1));
    checkFrame(100, "redrawn at 100x30");
    ASSERT_TRUE(program.resizeTo(150, 50, 2));
    checkFrame(150, "redrawn at 150x50 again");
    EXPECT_TRUE(program.end());
}

// Gemini CLI's folder-trust dialog: a box above the cursor, erased by moving up over it. The
// narrowing re-wraps the box's wide rows above the cursor into two each, more than the program
// erases: what it does not reach stays (the re-wrapping of text above the cursor does that).
// The box it draws last is whole, every row a row of its own, never pieces joined together.
TEST(HeadlessTerminal, ABoxRedrawnAboveTheCursorIsWholeAfterResizes)
{
    RecordedProgram program("gemini-trust");
    ASSERT_TRUE(program.resizeTo(100, 30, 1));
    ASSERT_TRUE(program.resizeTo(150, 50, 2));

    const auto lines = program.lines();
    const std::int64_t cursorLine = program.h->terminal().buffer().yBase() + program.h->terminal().cursorPosition().y;
    std::int64_t bottom = cursorLine;
    while (bottom > 0 && lines[static_cast<std::size_t>(bottom)].empty())
        --bottom;
    ASSERT_GE(bottom, 12);
    const std::int64_t top = bottom - 12;
    EXPECT_EQ(lines[static_cast<std::size_t>(top)], " ╭" + repeated("─", 146) + "╮");
    EXPECT_EQ(lines[static_cast<std::size_t>(bottom)], " ╰" + repeated("─", 146) + "╯");
    for (std::int64_t i = top + 1; i < bottom; ++i) {
        const std::string& row = lines[static_cast<std::size_t>(i)];
        const auto scalars = std::ranges::count_if(row, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
        EXPECT_TRUE(row.starts_with(" │") && row.ends_with("│") && scalars == 149) << "row " << i - top << ": " << row;
    }
    for (std::int64_t i = top; i <= bottom; ++i)
        EXPECT_FALSE(program.continues(i)) << "row " << i - top << " joined to the row above";
    EXPECT_NE(lines[static_cast<std::size_t>(top + 8)].find("1. Trust folder (project)"), std::string::npos);
    EXPECT_TRUE(program.end());
}

TEST(HeadlessTerminal, TerminateEndsAProgramThatIgnoresSigtermWithoutAnEndReport)
{
    Headless h;
    // exec keeps the ignored SIGTERM, so only the hang-up of its terminal can end the program.
    h.sh("trap '' TERM; echo ready; exec sleep 1000");
    ASSERT_TRUE(h.waitForRow("ready"));
    const pid_t pid = h.process().shellPid();
    h.process().terminate();
    EXPECT_FALSE(h.process().running());
    ASSERT_TRUE(h.waitFor([&] { return processGone(pid); })) << "the program survived terminate()";
    h.executor->runPending();
    EXPECT_TRUE(h.ends.empty());
    EXPECT_EQ(h.screen(), "ready\n");
}

TEST(HeadlessTerminal, LeavesNoZombieAndNoDescriptorBehind)
{
    const auto before = openDescriptors();
    std::vector<pid_t> pids;
    {
        // Ended, then the host goes away.
        Headless h;
        h.run("/bin/true", {});
        pids.push_back(h.process().shellPid());
        ASSERT_TRUE(h.waitForEnd());
    }
    {
        // Still running when the host goes away: the hang-up ends it, and it is reaped.
        Headless h;
        h.run("/bin/cat", {});
        pids.push_back(h.process().shellPid());
    }
    {
        // Terminated, then started again on the same host.
        Headless h;
        h.sh("trap '' TERM; exec sleep 1000");
        pids.push_back(h.process().shellPid());
        h.process().terminate();
        h.run("/bin/true", {});
        pids.push_back(h.process().shellPid());
        ASSERT_TRUE(h.waitForEnd());
    }
    SerialExecutor idle;
    EXPECT_TRUE(idle.runUntil(
        [&] { return std::all_of(pids.begin(), pids.end(), [](pid_t pid) { return processGone(pid); }); }, deadline))
        << "a child is still there (running or unreaped)";
    std::map<int, std::string> after;
    EXPECT_TRUE(idle.runUntil([&] { return (after = openDescriptors()) == before; }, deadline));
    EXPECT_EQ(after, before);
}

} // namespace
