/*
 * Checks how Buffer writes printed cells, one at a time through insertCharacter and in bulk
 * through insertAsciiRun. A Screen owns a small Buffer and supplies the scroll callback it needs
 * when a wrap goes past the bottom row. The table tests build a fresh Screen per case, let apply
 * set cursor, modes and margins from a Start, print, and compare the outcome with an Expected.
 * Rows are read relative to yBase, so expectations are in screen rows even after scrolling.
 */
#include "Marrowick/Core/Buffer.h"

#include "ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Marrowick;
using namespace Marrowick::Testing;

namespace {

// A 10 x 3 screen with 5 lines of scrollback whose scroll does what the terminal's does for a
// full-screen region: the oldest line is recycled (or a blank pushed) and the new bottom line
// takes the wrapped flag.
class Screen {
public:
    Screen()
    {
        // The callback captures this, so a Screen has to stay where it was built; a copy would
        // still scroll the original.
        buffer.scroll = [this](bool isWrapped) {
            scrolls.push_back(isWrapped);
            auto& lines = buffer.lines();
            // A full list keeps its length, so yBase stays put. Otherwise the list grows and yBase
            // and yDisp have to follow: 3 lines at yBase 0 become 4 at yBase 1, and the screen is
            // still the last three.
            if (lines.count() == lines.maxLength()) {
                lines.recycle(Attribute::defaultAttribute);
            } else {
                lines.push(buffer.getBlankLine(Attribute::defaultAttribute));
                buffer.setYBase(buffer.yBase() + 1);
                buffer.setYDisp(buffer.yBase());
            }
            // Runs after either branch, when the last line is the new bottom row; set earlier, the
            // flag would land on the row above it.
            lines[lines.count() - 1].isWrapped = isWrapped;
        };
        buffer.fillViewportRows();
        buffer.wraparound = true;
    }

    // Writes cells into a screen row: '#' is a wide character with its spacer.
    void draw(std::int64_t row, std::string_view text)
    {
        // Cells go straight into the line, past insertCharacter, so the cursor and
        // lastBufferStorage stay as they were. The text must fit the row's ten cells, with '#'
        // taking two.
        BufferLine& line = buffer.lines()[buffer.yBase() + row];
        std::int64_t col = 0;
        for (char c : text) {
            if (c == '#') {
                line.set(col++, wideCell);
                line.set(col++, CharData{.code = 0, .width = 0});
            } else {
                line.set(col++, letter(c));
            }
        }
    }

    void print(std::string_view text)
    {
        for (char c : text)
            buffer.insertCharacter(c == '#' ? wideCell : letter(c));
    }

    std::vector<std::string> rows() const
    {
        std::vector<std::string> result;
        for (std::int64_t r = 0; r < buffer.rows(); ++r)
            result.push_back(picture(buffer.lines().read(buffer.yBase() + r)));
        return result;
    }

    // One digit per screen row from the top: "010" means the middle row continues the one above
    // it.
    std::string wrappedFlags() const
    {
        std::string flags;
        for (std::int64_t r = 0; r < buffer.rows(); ++r)
            flags += buffer.lines().read(buffer.yBase() + r).isWrapped ? '1' : '0';
        return flags;
    }

    Buffer buffer{10, 3, 8, 5};
    std::vector<bool> scrolls;
};

// The defaults put the cursor at home with auto-wrap on, so a case names just what differs. An x
// of 10 is one past the last column and stands for a pending wrap.
struct Start {
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool wraparound = true;
    bool insertMode = false;
    bool marginMode = false;
    std::int64_t marginLeft = 0;
    std::int64_t marginRight = 9;
    // Drawn from column 0 of row y, not from x.
    const char* before = "";
};

void apply(Screen& screen, const Start& start)
{
    screen.draw(start.y, start.before);
    screen.buffer.setX(start.x);
    screen.buffer.setY(start.y);
    screen.buffer.wraparound = start.wraparound;
    screen.buffer.insertMode = start.insertMode;
    screen.buffer.marginMode = start.marginMode;
    screen.buffer.setMarginLeft(start.marginLeft);
    screen.buffer.setMarginRight(start.marginRight);
}

struct Expected {
    std::vector<std::string> rows;
    std::int64_t x;
    std::int64_t y;
    const char* wrapped = "000";
    std::int64_t lastX = -1; // -1: nothing written, lastBufferStorage untouched
};

} // namespace

TEST(CharacterInsertion, SingleCells)
{
    struct Case {
        const char* name;
        Start start;
        const char* printed;
        Expected expected;
    };
    // In the second case A fills column 9 and leaves x at 10; B then wraps to column 0 of row 1,
    // flags that row and leaves x at 1. With margins 2 to 5, B goes to column 2 instead. Insert
    // mode inside margins pushes f out at column 5 while g to j stay. In the "abcdefgh#" case the
    // wide half would move to column 9 with no column left for its spacer, so a blank takes its
    // place.
    const Case cases[] = {
        {"last column leaves pending wrap", {.x = 9}, "A",
            {{".........A", "..........", ".........."}, 10, 0, "000", 9}},
        {"next character wraps to a continuation row", {.x = 9}, "AB",
            {{".........A", "B.........", ".........."}, 1, 1, "010", 0}},
        {"wrap on the bottom row scrolls", {.x = 9, .y = 2}, "AB",
            {{"..........", ".........A", "B........."}, 1, 2, "001", 0}},
        {"without auto-wrap the last column is overwritten", {.x = 9, .wraparound = false}, "AB",
            {{".........B", "..........", ".........."}, 10, 0, "000", 9}},
        {"without auto-wrap a wide character that does not fit is dropped", {.x = 9, .wraparound = false}, "A#",
            {{".........A", "..........", ".........."}, 10, 0, "000", 9}},
        {"wide character fills the last two columns", {.x = 8}, "#",
            {{"........?_", "..........", ".........."}, 10, 0, "000", 8}},
        {"wide character at the last column wraps whole", {.x = 9}, "#",
            {{"..........", "?_........", ".........."}, 2, 1, "010", 0}},
        {"margins bound the line and the wrap", {.x = 5, .marginMode = true, .marginLeft = 2, .marginRight = 5}, "AB",
            {{".....A....", "..B.......", ".........."}, 3, 1, "010", 2}},
        {"margins are ignored without margin mode", {.x = 5, .marginLeft = 2, .marginRight = 5}, "AB",
            {{".....AB...", "..........", ".........."}, 7, 0, "000", 6}},
        {"insert mode shifts the rest of the line", {.x = 2, .insertMode = true, .before = "abcdefghij"}, "X",
            {{"abXcdefghi", "..........", ".........."}, 3, 0, "000", 2}},
        {"insert mode stays inside the margins",
            {.x = 2, .insertMode = true, .marginMode = true, .marginRight = 5, .before = "abcdefghij"}, "X",
            {{"abXcdeghij", "..........", ".........."}, 3, 0, "000", 2}},
        {"insert mode shifts by the width", {.x = 1, .insertMode = true, .before = "abcdef"}, "#",
            {{"a?_bcdef..", "..........", ".........."}, 3, 0, "000", 1}},
        {"insert mode blanks a wide character pushed into the last column",
            {.x = 0, .insertMode = true, .before = "abcdefgh#"}, "X",
            {{"Xabcdefgh.", "..........", ".........."}, 1, 0, "000", 0}},
        {"printing over a spacer leaves the wide half", {.x = 1, .before = "#"}, "A",
            {{"?A........", "..........", ".........."}, 2, 0, "000", 1}},
    };
    for (const Case& c : cases) {
        Screen screen;
        apply(screen, c.start);
        screen.print(c.printed);
        EXPECT_EQ(screen.rows(), c.expected.rows) << c.name;
        EXPECT_EQ(screen.buffer.x(), c.expected.x) << c.name;
        EXPECT_EQ(screen.buffer.y(), c.expected.y) << c.name;
        EXPECT_EQ(screen.wrappedFlags(), c.expected.wrapped) << c.name;
        const Buffer::LastBufferStorage last = c.expected.lastX < 0
            ? Buffer::LastBufferStorage{}
            : Buffer::LastBufferStorage{screen.buffer.yBase() + c.expected.y, c.expected.lastX, 10, 3};
        EXPECT_EQ(screen.buffer.lastBufferStorage, last) << c.name;
    }
}

TEST(CharacterInsertion, AsciiRuns)
{
    struct Case {
        const char* name;
        Start start;
        const char* bytes;
        std::int64_t consumed;
        Expected expected;
    };
    // consumed counts the bytes written; the caller has to deal with the rest. From column 3
    // without auto-wrap, 10 - 3 = 7 of the 13 letters fit. Past the bottom row, ten letters fill
    // row 2, the scroll lifts them to row 1, and klm follows below with its wrapped flag set.
    // Where nothing is consumed, the cursor and lastBufferStorage stay as they were.
    const Case cases[] = {
        {"a long run wraps line by line", {}, "abcdefghijklmnopqrstuvwxy", 25,
            {{"abcdefghij", "klmnopqrst", "uvwxy....."}, 5, 2, "011", 4}},
        {"a run past the bottom row scrolls", {.y = 2}, "abcdefghijklm", 13,
            {{"..........", "abcdefghij", "klm......."}, 3, 2, "001", 2}},
        {"without auto-wrap the run stops at the right limit", {.x = 3, .wraparound = false}, "abcdefghijklm", 7,
            {{"...abcdefg", "..........", ".........."}, 10, 0, "000", 9}},
        {"without auto-wrap nothing fits in pending wrap", {.x = 10, .wraparound = false}, "abc", 0,
            {{"..........", "..........", ".........."}, 10, 0, "000", -1}},
        {"pending wrap wraps first", {.x = 10}, "abc", 3,
            {{"..........", "abc.......", ".........."}, 3, 1, "010", 2}},
        {"margins", {.x = 2, .marginMode = true, .marginLeft = 2, .marginRight = 5}, "abcdef", 6,
            {{"..abcd....", "..ef......", ".........."}, 4, 1, "010", 3}},
        {"insert mode leaves the run to the caller", {.x = 2, .insertMode = true, .before = "xyz"}, "abc", 0,
            {{"xyz.......", "..........", ".........."}, 2, 0, "000", -1}},
        {"an empty run", {.x = 4}, "", 0, {{"..........", "..........", ".........."}, 4, 0, "000", -1}},
    };
    for (const Case& c : cases) {
        Screen screen;
        apply(screen, c.start);
        const std::string bytes = c.bytes;
        const auto consumed = screen.buffer.insertAsciiRun(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), Attribute::defaultAttribute);
        EXPECT_EQ(consumed, c.consumed) << c.name;
        EXPECT_EQ(screen.rows(), c.expected.rows) << c.name;
        EXPECT_EQ(screen.buffer.x(), c.expected.x) << c.name;
        EXPECT_EQ(screen.buffer.y(), c.expected.y) << c.name;
        EXPECT_EQ(screen.wrappedFlags(), c.expected.wrapped) << c.name;
        const Buffer::LastBufferStorage last = c.expected.lastX < 0
            ? Buffer::LastBufferStorage{}
            : Buffer::LastBufferStorage{screen.buffer.yBase() + c.expected.y, c.expected.lastX, 10, 3};
        EXPECT_EQ(screen.buffer.lastBufferStorage, last) << c.name;
    }
}

// One attribute applies to the whole run, and writing it has to change the line's generation,
// which is why the old value is read before the run.
TEST(CharacterInsertion, AsciiCellsCarryTheRunAttribute)
{
    Screen screen;
    const Attribute bold(Attribute::Color::ansi256(2), Attribute::Color(), CharacterStyle::bold);
    const std::uint8_t bytes[] = {'h', 'i'};
    const auto generation = screen.buffer.lines().read(0).generation();
    screen.buffer.insertAsciiRun(bytes, bold);
    EXPECT_EQ(screen.buffer.getChar(1, 0), (CharData{.code = 'i', .width = 1, .attribute = bold}));
    EXPECT_NE(screen.buffer.lines().read(0).generation(), generation);
}

TEST(CharacterInsertion, WrapMarksTheScreenRowNotTheScrollback)
{
    Screen screen;
    screen.buffer.setY(2);
    screen.print(std::string(25, 'x')); // scrolls twice: two lines of scrollback
    ASSERT_EQ(screen.buffer.yBase(), 2);
    for (std::int64_t i = 0; i < screen.buffer.lines().count(); ++i)
        screen.buffer.lines()[i].isWrapped = false;
    screen.buffer.setX(9);
    screen.buffer.setY(0);
    screen.print("AB");
    EXPECT_EQ(screen.wrappedFlags(), "010");
    EXPECT_FALSE(screen.buffer.lines().read(1).isWrapped);
    EXPECT_EQ(screen.buffer.lines().read(3)[0].code, 'B');
    EXPECT_EQ(screen.buffer.lastBufferStorage.y, 3);
}

TEST(CharacterInsertion, BlanksBesidePrintedCellsUseItsBackground)
{
    // Spacers and insert-mode blanks are erase cells of the printed cell's background, never the
    // buffer's own inverted attribute.
    const Attribute printed(Attribute::Color::ansi256(1), Attribute::Color::ansi256(4),
        {CharacterStyle::bold, CharacterStyle::underline}, UnderlineStyle::curly, Attribute::Color::ansi256(3));
    // Of the printed attribute only background 4 carries over; its foreground, bold, underline and
    // underline colour do not.
    Attribute blank = Attribute::defaultAttribute;
    blank.setBg(Attribute::Color::ansi256(4));

    Screen screen;
    screen.draw(0, "abcdef");
    screen.buffer.insertCharacter(CharData{.code = 0x4E2D, .width = 2, .attribute = printed});
    EXPECT_EQ(screen.buffer.getChar(1, 0), (CharData{.code = 0, .width = 0, .attribute = blank}));

    screen.buffer.insertMode = true;
    screen.buffer.setX(4);
    screen.buffer.insertCharacter(CharData{.code = 0x4E2D, .width = 2, .attribute = printed});
    EXPECT_EQ(picture(screen.buffer.lines().read(0)), "?_cd?_ef..");
    EXPECT_EQ(screen.buffer.getChar(5, 0).attribute, blank);

    // A wide character pushed into the last column is blanked the same way.
    Screen edge;
    // h ends in column 7 and the wide character takes 8 and 9, so one insertion at column 0 pushes
    // its first half into column 9.
    edge.draw(0, "abcdefgh#");
    edge.buffer.insertMode = true;
    edge.buffer.insertCharacter(CharData{.code = 'X', .width = 1, .attribute = printed});
    EXPECT_EQ(edge.buffer.getChar(9, 0), (CharData{.code = 0, .width = 1, .attribute = blank}));
    // Confirms which attribute the buffer itself held while the blanks above took the printed
    // background.
    EXPECT_EQ(edge.buffer.curAttr, Attribute::defaultInvertedAttribute);
}
