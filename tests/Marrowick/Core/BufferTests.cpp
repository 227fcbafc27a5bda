/*
 * Checks a Buffer's ring of lines, cursor and region state, tab stops, image count and snapshots
 * through its public interface. A newly built Buffer holds no lines, so the tests that read cells
 * or move lines call fillViewportRows() first and then push further lines to build up scrollback.
 * Ring index 0 is the oldest line; yBase is the index where the screen rows start and yDisp the
 * one where the displayed rows start. lines().read(i) looks at a line without claiming it for
 * writing, while lines()[i] on a non-const buffer is used to change one. The snapshot tests depend
 * on that difference, because they compare line addresses to tell sharing from copying.
 */
#include "Marrowick/Core/Buffer.h"

#include "ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Marrowick;
using namespace Marrowick::Testing;

namespace {

// Turns the flag per column into a rising list of column numbers, so a whole tab layout can be
// compared with one literal.
std::vector<std::int64_t> stops(const Buffer& buffer)
{
    std::vector<std::int64_t> columns;
    for (std::size_t c = 0; c < buffer.tabStops.size(); ++c) {
        if (buffer.tabStops[c])
            columns.push_back(static_cast<std::int64_t>(c));
    }
    return columns;
}

// Writes a letter at the first column of every ring line: 'a' for the oldest.
void nameLines(Buffer& buffer)
{
    // Letters repeat after 26 lines. The rings named here hold at most 10, so a letter identifies
    // exactly one line and shows which lines were dropped or moved.
    for (std::int64_t i = 0; i < buffer.lines().count(); ++i)
        buffer.lines()[i].set(0, letter(static_cast<char>('a' + i % 26)));
}

} // namespace

// The ring's capacity is the row count plus the scrollback limit, 24 + 1000 = 1024, capped at
// 2147483647. A negative limit counts as 0. The largest 64-bit limit must reach the cap as well,
// without the sum overflowing on the way. No limit and a limit of 0 give the same capacity and
// differ only in hasScrollback.
TEST(Buffer, RingLengthFollowsTheScrollbackLimit)
{
    struct Case {
        std::optional<std::int64_t> scrollback;
        bool hasScrollback;
        std::int64_t length;
    };
    const Case cases[] = {
        {std::nullopt, false, 24},
        {0, true, 24},
        {1000, true, 1024},
        {2147483647, true, 2147483647},
        {std::numeric_limits<std::int64_t>::max(), true, 2147483647},
        {-5, true, 24},
    };
    for (const Case& c : cases) {
        Buffer buffer(80, 24, 8, c.scrollback);
        EXPECT_EQ(buffer.hasScrollback, c.hasScrollback);
        EXPECT_EQ(buffer.lines().maxLength(), c.length);
        EXPECT_EQ(buffer.getCorrectBufferLength(24), c.length);
        // The capacity says nothing about content: no line exists until the buffer is filled.
        EXPECT_EQ(buffer.lines().count(), 0);
    }
}

TEST(Buffer, CreationAndFill)
{
    Buffer buffer(80, 24, 8, 100);
    // The bottom row and the right margin are inclusive indexes, hence 23 for 24 rows and 79 for
    // 80 columns.
    EXPECT_EQ(buffer.scrollBottom(), 23);
    EXPECT_EQ(buffer.marginRight(), 79);
    EXPECT_EQ(buffer.curAttr, Attribute::defaultInvertedAttribute);
    EXPECT_EQ(buffer.savedAttr, Attribute::defaultAttribute);
    EXPECT_EQ(buffer.tabStops.size(), 80u);
    EXPECT_EQ(buffer.lastBufferStorage, Buffer::LastBufferStorage{});

    const Attribute blue(Attribute::Color(), Attribute::Color::ansi256(4));
    buffer.fillViewportRows(blue);
    // A second fill finds the rows already there. It must neither add to the 24 lines nor repaint
    // them, so the cells below are still blue.
    buffer.fillViewportRows();
    ASSERT_EQ(buffer.lines().count(), 24);
    const BufferLine& row = buffer.lines().read(23);
    EXPECT_EQ(row.dataSize(), 80);
    EXPECT_EQ(row[5], CharData{.attribute = blue});
    EXPECT_FALSE(row.isWrapped);
    EXPECT_EQ(row.generation(), 0u);

    // Slots with no line yet get one of the buffer's width from the factory.
    buffer.lines().setCount(26);
    EXPECT_EQ(buffer.lines().read(25).dataSize(), 80);
    EXPECT_EQ(buffer.lines().read(25)[0], CharData::nullCell);
}

TEST(Buffer, HugeScrollbackLimitCostsOnlyTheLinesHeld)
{
    // With a limit this large, reserving a slot per possible line would take billions of slots.
    // The bound of 48 is twice the 24 lines held, which leaves room for growth by doubling.
    Buffer buffer(150, 24, 8, 2147483647);
    buffer.fillViewportRows();
    EXPECT_EQ(buffer.lines().maxLength(), 2147483647);
    EXPECT_LE(buffer.lines().allocatedSlots(), 48);
    // Changing one huge limit for another must not allocate for the new capacity either, and the
    // 24 lines stay.
    buffer.setScrollback(2000000000);
    EXPECT_LE(buffer.lines().allocatedSlots(), 48);
    EXPECT_EQ(buffer.lines().count(), 24);
}

// The setters for x, y, yDisp and the scroll region drop a negative value and keep the previous
// one. marginLeft and yBase have no such guard and store what they are given, so callers can read
// a negative number back from those two.
TEST(Buffer, NegativeCursorAndRegionValuesAreIgnored)
{
    Buffer buffer(80, 24, 8, std::nullopt);
    buffer.setX(5);
    buffer.setY(6);
    buffer.setYDisp(7);
    buffer.setScrollTop(2);
    buffer.setScrollBottom(20);
    buffer.setX(-1);
    buffer.setY(-2);
    buffer.setYDisp(-3);
    buffer.setScrollTop(-1);
    buffer.setScrollBottom(-1);
    EXPECT_EQ(std::vector<std::int64_t>({buffer.x(), buffer.y(), buffer.yDisp(), buffer.scrollTop(), buffer.scrollBottom()}),
        std::vector<std::int64_t>({5, 6, 7, 2, 20}));
    buffer.setMarginLeft(-4);
    buffer.setYBase(-9);
    EXPECT_EQ(buffer.marginLeft(), -4);
    EXPECT_EQ(buffer.yBase(), -9);
}

TEST(Buffer, ClearAndSoftReset)
{
    Buffer buffer(80, 24, 8, 100);
    buffer.fillViewportRows();
    buffer.setX(3);
    buffer.setY(4);
    buffer.setYBase(5);
    buffer.setYDisp(5);
    buffer.setScrollTop(2);
    buffer.setScrollBottom(10);
    buffer.setMarginLeft(4);
    buffer.setMarginRight(40);
    buffer.linesTop = 9;
    buffer.savedX = 7;
    buffer.savedOriginMode = true;
    buffer.savedCharset = CharSets::decSpecialGraphics;
    buffer.clearTabStop(8);

    // Clearing empties the ring but keeps its capacity of 24 + 100 = 124. The cursor, offsets,
    // scroll region and margins return to the values for the full screen size.
    buffer.clear();
    EXPECT_EQ(buffer.lines().count(), 0);
    EXPECT_EQ(buffer.lines().maxLength(), 124);
    EXPECT_EQ(std::vector<std::int64_t>({buffer.x(), buffer.y(), buffer.yBase(), buffer.yDisp(), buffer.linesTop,
                  buffer.scrollTop(), buffer.scrollBottom(), buffer.marginLeft(), buffer.marginRight()}),
        std::vector<std::int64_t>({0, 0, 0, 0, 0, 0, 23, 0, 79}));
    EXPECT_EQ(buffer.savedX, 7) << "the saved cursor survives a clear";
    EXPECT_FALSE(buffer.tabStops[8]) << "so do the tab stops";
    // The ring is empty after a clear, so the rows have to be filled in again before the buffer
    // can be used.
    buffer.fillViewportRows();
    EXPECT_EQ(buffer.lines().count(), 24);

    buffer.setMarginLeft(4);
    buffer.setMarginRight(40);
    // The saved state is moved away from its defaults first, and savedX is still 7 from before the
    // clear, so the zeros and defaults below can only come from softReset().
    buffer.savedAttr = Attribute::defaultInvertedAttribute;
    buffer.savedY = 3;
    buffer.savedWraparound = buffer.savedMarginMode = buffer.savedReverseWraparound = true;
    buffer.softReset();
    EXPECT_EQ(buffer.savedAttr, Attribute::defaultAttribute);
    EXPECT_EQ(buffer.savedX, 0);
    EXPECT_EQ(buffer.savedY, 0);
    EXPECT_FALSE(buffer.savedCharset.has_value());
    EXPECT_FALSE(buffer.savedOriginMode || buffer.savedMarginMode || buffer.savedWraparound
        || buffer.savedReverseWraparound);
    EXPECT_EQ(buffer.marginLeft(), 0);
    EXPECT_EQ(buffer.marginRight(), 79);
}

// Follows ten lines, 'a' to 'j', through a smaller, a larger and an absent limit. The screen
// starts at index 6, so its rows are 'g' to 'j', and these must survive each change.
TEST(Buffer, ScrollbackLimitChanges)
{
    Buffer buffer(10, 4, 8, 6);
    buffer.fillViewportRows();
    for (int i = 0; i < 6; ++i)
        buffer.lines().push(buffer.getBlankLine(Attribute::defaultAttribute));
    buffer.setYBase(6);
    buffer.setYDisp(5);
    buffer.savedY = 2;
    nameLines(buffer);
    // Kept as an address, because the check after the shrink is about the identity of the line and
    // not just equal contents.
    const BufferLine* firstScreenRow = &buffer.lines().read(6);
    ASSERT_EQ(buffer.lines().count(), 10);

    // The capacity becomes 4 + 3 = 7, so the three oldest lines go. Every position counted from
    // the top moves up by three: yBase 6 to 3, yDisp 5 to 2, and savedY from 2 to -1, which is
    // held at 0.
    buffer.setScrollback(3);
    EXPECT_EQ(buffer.lines().maxLength(), 7);
    EXPECT_EQ(buffer.lines().count(), 7);
    EXPECT_EQ(buffer.yBase(), 3);
    EXPECT_EQ(buffer.yDisp(), 2);
    EXPECT_EQ(buffer.savedY, 0) << "never below 0";
    EXPECT_EQ(buffer.lines().read(0)[0].code, 'd') << "the oldest lines went";
    EXPECT_EQ(&buffer.lines().read(3), firstScreenRow) << "the screen rows are the same lines";

    // A larger limit only raises the capacity, to 4 + 50. Lines dropped earlier do not come back
    // and the indexes stay put.
    buffer.setScrollback(50);
    EXPECT_EQ(buffer.lines().maxLength(), 54);
    EXPECT_EQ(buffer.lines().count(), 7);
    EXPECT_EQ(buffer.lines().read(3)[0].code, 'g');

    // Without scrollback only the 4 screen rows fit, so 'd', 'e' and 'f' go too and yBase falls
    // from 3 to 0.
    buffer.setScrollback(std::nullopt);
    EXPECT_FALSE(buffer.hasScrollback);
    EXPECT_EQ(buffer.lines().maxLength(), 4);
    EXPECT_EQ(buffer.yBase(), 0);
    EXPECT_EQ(buffer.lines().read(0)[0].code, 'g');
}

TEST(Buffer, TabStopNavigation)
{
    Buffer buffer(80, 24, 8, std::nullopt);
    EXPECT_EQ(stops(buffer), (std::vector<std::int64_t>{0, 8, 16, 24, 32, 40, 48, 56, 64, 72}));
    buffer.setMarginRight(30);
    buffer.setX(17);
    struct Case {
        bool next;
        std::int64_t from;
        bool withinMargins;
        std::int64_t expected;
    };
    // Both searches look strictly past the starting column, so previous from 8 gives 0. With no
    // stop left, next answers the last column, 79, or the right margin, 30, when confined to the
    // margins: from 24 the next stop is 32, beyond 30. A start already past the margin, such as
    // 31, also gives 30. A start of -1 means the cursor column, 17, which lies between 16 and 24.
    const Case cases[] = {
        {true, 0, false, 8},
        {true, 72, false, 79},
        {true, 79, false, 79},
        {true, 100, false, 79},
        {true, 24, true, 30},
        {true, 31, true, 30},
        {true, -1, false, 24}, // from the cursor column
        {false, 9, false, 8},
        {false, 8, false, 0},
        {false, 0, false, 0},
        {false, 200, false, 72},
        {false, -1, false, 16},
    };
    for (const Case& c : cases) {
        const auto result = c.next ? buffer.nextTabStop(c.from, c.withinMargins) : buffer.previousTabStop(c.from);
        EXPECT_EQ(result, c.expected) << (c.next ? "next" : "previous") << " from " << c.from;
    }

    buffer.setTabStop(3);
    buffer.clearTabStop(8);
    // Columns outside the width are ignored. Setting column 80 must not grow the array, and
    // clearing column 500 must not touch memory beyond it.
    buffer.setTabStop(80);
    buffer.clearTabStop(500);
    EXPECT_EQ(buffer.nextTabStop(0), 3);
    EXPECT_EQ(buffer.nextTabStop(3), 16);
    EXPECT_EQ(buffer.tabStops.size(), 80u);
}

TEST(Buffer, ResetTabStopsContinuesThePattern)
{
    // The width grew from 80 to 100: the old stops stay, the new columns continue every 8.
    Buffer buffer(100, 24, 8, std::nullopt);
    buffer.tabStops.assign(100, false);
    for (int c = 0; c < 80; c += 8)
        buffer.tabStops[static_cast<std::size_t>(c)] = true;
    buffer.tabStops[5] = true;
    // A start of 80 leaves the columns before it alone, including the irregular stop at 5, and
    // adds 80, 88 and 96.
    buffer.resetTabStops(80, 8);
    EXPECT_EQ(stops(buffer), (std::vector<std::int64_t>{0, 5, 8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96}));

    // A shorter array from a narrower past is cut to the width first.
    buffer.tabStops.resize(120, true);
    // A start of -1 rebuilds the whole width. A period of 4 over 100 columns gives 25 stops, 0 to
    // 96, which leaves no place for the old one at 5.
    buffer.resetTabStops(-1, 4);
    EXPECT_EQ(buffer.tabStops.size(), 100u);
    EXPECT_EQ(stops(buffer).size(), 25u);
    buffer.resetTabStops(-1, 0);
    EXPECT_EQ(stops(buffer), std::vector<std::int64_t>{0}) << "no period: no regular stops to repeat";
}

TEST(Buffer, CellAccess)
{
    Buffer buffer(80, 4, 8, 10);
    buffer.fillViewportRows();
    buffer.lines().push(buffer.getBlankLine(Attribute::defaultAttribute));
    // getChar() counts rows from yDisp while getCharAtAbsoluteRow() counts from the top of the
    // ring, so with yDisp at 1, row 1 and absolute row 2 name the same line.
    buffer.setYDisp(1);
    buffer.lines()[2].set(5, letter('q'));
    EXPECT_EQ(buffer.getChar(5, 1).code, 'q');
    EXPECT_EQ(buffer.getCharAtAbsoluteRow(5, 2).code, 'q');
    // A column outside the line yields the null cell on either side; it is not clamped to the
    // nearest column.
    EXPECT_EQ(buffer.getChar(-1, 1), CharData::nullCell);
    EXPECT_EQ(buffer.getChar(80, 1), CharData::nullCell);
    EXPECT_EQ(buffer.getCharAtAbsoluteRow(0, 99), CharData::nullCell);
    EXPECT_EQ(buffer.lines().count(), 5) << "reading outside the ring plants no lines";

    // Without an argument the space carries the inverted default attribute, the value a new buffer
    // has in curAttr.
    EXPECT_EQ(buffer.getWhitespaceCell(), (CharData{.code = ' ', .attribute = Attribute::defaultInvertedAttribute}));
    const Attribute red(Attribute::Color::ansi256(1), Attribute::Color());
    EXPECT_EQ(buffer.getWhitespaceCell(red), (CharData{.code = ' ', .attribute = red}));
    auto blank = buffer.getBlankLine(red, true);
    EXPECT_EQ(blank->dataSize(), 80);
    EXPECT_TRUE(blank->isWrapped);
    EXPECT_EQ(blank->cells(), std::vector<CharData>(80, CharData{.attribute = red}));
}

TEST(Buffer, ImageBookkeeping)
{
    Buffer buffer(10, 2, 8, 1);
    buffer.fillViewportRows();
    auto withImage = buffer.getBlankLine(Attribute::defaultAttribute);
    withImage->images = BufferLine::Images{std::make_shared<FakeImage>()};
    buffer.lines().push(withImage);
    // The test gives up its own reference, so it is no longer a co-owner of the line when
    // clearImages() changes it.
    withImage.reset();
    EXPECT_EQ(buffer.linesWithImagesCount(), 1);
    EXPECT_TRUE(buffer.hasLinesWithImages());

    const auto generation = buffer.lines().read(0).generation();
    buffer.clearImages(0);
    EXPECT_EQ(buffer.linesWithImagesCount(), 1) << "a line without images changes nothing";
    EXPECT_EQ(buffer.lines().read(0).generation(), generation);

    // Removing images is a visible change to the line, so its generation rises from 0 to 1 along
    // with the drop in the count.
    buffer.clearImages(2);
    EXPECT_EQ(buffer.linesWithImagesCount(), 0);
    EXPECT_FALSE(buffer.lines().read(2).images.has_value());
    EXPECT_EQ(buffer.lines().read(2).generation(), 1u);

    // Writing the images field directly bypasses the count, so a recount is needed. The list is
    // empty, yet the line counts as one with images because the optional is set.
    buffer.lines()[0].images = BufferLine::Images{};
    buffer.recountLinesWithImages();
    EXPECT_EQ(buffer.linesWithImagesCount(), 1);
    buffer.lines().recycle(Attribute::defaultAttribute);
    EXPECT_EQ(buffer.linesWithImagesCount(), 0) << "the recycled line took its images away";
}

TEST(Buffer, ScrollBeforeInstallationIsLoggedAndHarmless)
{
    // Both helpers are declared before the buffer, so they are alive when scroll() reports its
    // failed check and outlive the buffer.
    RecoverableConsistencyFailures recoverable;
    LogCapture log;
    Buffer buffer(10, 2, 8, std::nullopt);
    buffer.fillViewportRows();
    buffer.scroll(true);
    EXPECT_EQ(log.lines, std::vector<std::string>{"This should be set after creating a buffer"});
    EXPECT_EQ(buffer.lines().count(), 2);
}

// Holds a full ring of 4 + 4 lines named 'a' to 'h'. The screen is 'e' to 'h', while yDisp is one
// line further up, at 'd'.
class BufferSnapshot : public ::testing::Test {
protected:
    void SetUp() override
    {
        live.fillViewportRows();
        for (int i = 0; i < 4; ++i)
            live.lines().push(live.getBlankLine(Attribute::defaultAttribute));
        live.setYBase(4);
        live.setYDisp(3);
        nameLines(live);
    }

    Buffer live{6, 4, 8, 4};
};

TEST_F(BufferSnapshot, CopiesStateAndSharesEveryLine)
{
    live.setX(2);
    live.setY(3);
    live.setScrollTop(1);
    live.setScrollBottom(2);
    live.setMarginLeft(1);
    live.setMarginRight(4);
    live.xDisp = 1;
    live.xBase = 2;
    live.linesTop = 3;
    live.savedX = 4;
    live.savedY = 1;
    live.savedWraparound = true;
    live.savedAttr = Attribute::defaultInvertedAttribute;
    live.savedCharset = CharSets::unitedKingdom;
    live.clearTabStop(0);
    live.insertMode = live.marginMode = live.wraparound = true;
    live.lastBufferStorage = {1, 2, 3, 4};
    live.lines()[7].images = BufferLine::Images{};

    const auto copy = live.snapshot();
    EXPECT_EQ(std::vector<std::int64_t>({copy->x(), copy->y(), copy->yBase(), copy->yDisp(), copy->scrollTop(),
                  copy->scrollBottom(), copy->marginLeft(), copy->marginRight(), copy->xDisp, copy->xBase,
                  copy->linesTop, copy->savedX, copy->savedY, copy->cols(), copy->rows()}),
        std::vector<std::int64_t>({2, 3, 4, 3, 1, 2, 1, 4, 1, 2, 3, 4, 1, 6, 4}));
    EXPECT_TRUE(copy->savedWraparound);
    EXPECT_EQ(copy->savedAttr, Attribute::defaultInvertedAttribute);
    EXPECT_EQ(copy->savedCharset, live.savedCharset);
    EXPECT_EQ(copy->tabStops, live.tabStops);
    EXPECT_EQ(copy->scrollback, 4);
    EXPECT_EQ(copy->linesWithImagesCount(), 1);
    // Mode copies and the last printed position are a new buffer's.
    EXPECT_FALSE(copy->insertMode || copy->marginMode || copy->wraparound);
    EXPECT_EQ(copy->lastBufferStorage, Buffer::LastBufferStorage{});

    ASSERT_EQ(copy->lines().count(), 8);
    EXPECT_EQ(copy->lines().maxLength(), 8);
    for (std::int64_t i = 0; i < 8; ++i)
        EXPECT_EQ(&copy->lines().read(i), &live.lines().read(i)) << "no cell is copied for line " << i;
}

TEST_F(BufferSnapshot, LaterWritesStayOnTheirSide)
{
    const auto copy = live.snapshot();
    live.wraparound = true;
    live.setX(0);
    live.setY(1);
    const std::uint8_t text[] = {'x', 'y'};
    live.insertAsciiRun(text, Attribute::defaultAttribute);
    live.insertCharacter(letter('z'));
    live.clearImages(2);

    EXPECT_EQ(picture(live.lines().read(5)), "xyz...");
    EXPECT_EQ(picture(copy->lines().read(5)), "f.....") << "the frozen copy keeps its contents";
    // The first write to a shared line gives the live buffer a line of its own, and the snapshot
    // keeps the old object.
    EXPECT_NE(&live.lines().read(5), &copy->lines().read(5));
    for (std::int64_t i : {0, 4, 6, 7})
        EXPECT_EQ(&live.lines().read(i), &copy->lines().read(i)) << "line " << i << " was not written";

    // Scrolling the live ring recycles its oldest line: the copy still has it as it was.
    live.lines().recycle(Attribute::defaultInvertedAttribute);
    EXPECT_EQ(copy->lines().read(0)[0].code, 'a');
    // The recycled slot reappears at the end of the ring as a blank line in the given attribute,
    // and every other live line moves down by one index.
    EXPECT_EQ(live.lines().read(7)[0].attribute, Attribute::defaultInvertedAttribute);

    // Reading the live buffer through its const interface clones nothing.
    const Buffer& reader = live;
    // After the recycle, live index 3 is what the copy has at index 4, 'e'. The const reference
    // selects the read-only subscript; the address check that follows shows that the line is still
    // shared.
    EXPECT_EQ(reader.lines()[3][0].code, 'e');
    EXPECT_EQ(reader.getChar(0, 0).code, 'e');
    EXPECT_EQ(&live.lines().read(3), &copy->lines().read(4));
}

TEST_F(BufferSnapshot, ImagesRemovedLiveRemainInTheCopy)
{
    // The images are set directly on the line, so the count has to be refreshed before the
    // snapshot takes it over.
    live.lines()[6].images = BufferLine::Images{std::make_shared<FakeImage>()};
    live.recountLinesWithImages();
    const auto copy = live.snapshot();
    live.clearImages(6);
    EXPECT_EQ(live.linesWithImagesCount(), 0);
    EXPECT_TRUE(copy->lines().read(6).images.has_value());
    EXPECT_EQ(copy->linesWithImagesCount(), 1);
}
