/*
 * Pins down how a BufferLine reads, changes, copies, clears and packs its cells. A line stores
 * only part of its columns and the rest read as a clean cell, so the tests check contents beside
 * writtenCells, capacity and generation. The first tests use small fixed examples. Two longer ones
 * run seeded random changes: one checks that a clear leaves nothing behind, the other applies each
 * change to the line and to WholeLine, a plain vector of cells, and compares what both read as.
 */
#include "Marrowick/Core/BufferLine.h"

#include "ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <span>
#include <vector>

using namespace Marrowick;
using namespace Marrowick::Testing;

namespace {

// A minimal image with a fixed size and a column it remembers. The tests look only at whether an
// image is attached and whether two lines share the same one.
class SizedImage : public TerminalImage {
public:
    std::int64_t pixelWidth() const override { return 10; }
    std::int64_t pixelHeight() const override { return 20; }
    std::int64_t col() const override { return col_; }
    void setCol(std::int64_t col) override { col_ = col; }

private:
    std::int64_t col_ = 0;
};

// Lower case, so filled cells stand out from the upper-case letters the tests move around.
const CharData fillF = letter('f');

} // namespace

TEST(BufferLine, NewLineIsEmpty)
{
    BufferLine line(80);
    EXPECT_EQ(line.dataSize(), 80);
    // An empty line holds no cells: a scrollback of blank lines costs no block memory.
    EXPECT_EQ(line.capacity(), 0);
    EXPECT_EQ(line.writtenCells(), 0);
    EXPECT_EQ(line.cells(), std::vector<CharData>(80, CharData::nullCell));
    EXPECT_EQ(line.trimmedLength(), 0);
    EXPECT_FALSE(line.hasAnyContent());
    EXPECT_EQ(line.generation(), 0u);
    EXPECT_FALSE(line.isWrapped);
    EXPECT_EQ(line.renderMode, BufferLine::RenderLineMode::single);

    // The second argument is the cell each column reads as, and the third sets the wrapped flag.
    BufferLine filled(3, letter('x'), true);
    EXPECT_EQ(picture(filled), "xxx");
    EXPECT_EQ(filled.fillCharacter(), letter('x'));
    EXPECT_TRUE(filled.isWrapped);
}

TEST(BufferLine, OutOfRangeAccessIsClampedAndReported)
{
    // Has to exist before the bad write below, because the messages are compared through it.
    LogCapture log;
    BufferLine line(80);
    // Column 80 is one past the end of 80 columns, so the write is clamped to column 79. It still
    // counts as one change.
    line.set(80, letter('Z'));
    EXPECT_EQ(log.lines, std::vector<std::string>{BufferLine::outOfRangeMessage});
    EXPECT_EQ(line[79], letter('Z'));
    EXPECT_EQ(line.generation(), 1u);
    EXPECT_EQ(line[200], letter('Z'));
    EXPECT_EQ(log.lines.size(), 1u) << "reads outside are silent";

    // An update outside reads the last cell, then reports the write once.
    line.update(100, [](CharData& cell) { cell.width = 2; });
    EXPECT_EQ(line[79].code, 'Z');
    EXPECT_EQ(line[79].width, 2);
    EXPECT_EQ(log.lines.size(), 2u);

    // Bad columns never crash, even on a line without cells.
    BufferLine empty(0);
    // With no columns there is nothing to clamp to: the write is dropped and the read gives the
    // null cell.
    empty.set(0, letter('a'));
    EXPECT_EQ(empty[0], CharData::nullCell);
    EXPECT_EQ(line[-1], line[0]);
}

TEST(BufferLine, ContentTests)
{
    BufferLine line(10);
    CharData coloured;
    coloured.attribute.setBg(Attribute::Color::defaultInvertedColor());
    line.set(3, coloured);
    EXPECT_TRUE(line.hasContent(3)) << "an empty cell with any non-default attribute counts";
    EXPECT_EQ(line.trimmedLength(), 0) << "trimming looks at codes only";
    CharData spacerWithPayload{.code = 0, .width = 0, .payload = TinyAtom{3}};
    line.set(4, spacerWithPayload);
    EXPECT_FALSE(line.hasContent(4)) << "width and payload do not count";
    EXPECT_TRUE(line.hasAnyContent());

    // The last cell with a non-zero code starts at column 6 and is two columns wide, so the
    // trimmed length is 6 + 2 = 8.
    line.set(6, CharData{.code = 0x4E2D, .width = 2});
    EXPECT_EQ(line.trimmedLength(), 8);
    EXPECT_EQ(line.width(6), 2);
}

TEST(BufferLine, ReplaceAndFill)
{
    BufferLine line(80);
    // The end is exclusive and is cut to the width: 10 to 500 on 80 columns fills columns 10 to
    // 79, which is 70 cells.
    line.replaceCells(10, 500, fillF);
    EXPECT_EQ(picture(line), std::string(10, '.') + std::string(70, 'f'));
    const auto generation = line.generation();
    // The whole range lies beyond the line, so no cell may change.
    line.replaceCells(90, 100, letter('g'));
    EXPECT_EQ(picture(line), std::string(10, '.') + std::string(70, 'f'));
    EXPECT_EQ(line.generation(), generation + 1) << "advances even when nothing changed";

    // The last argument here is a count, unlike the end column of replaceCells: start 2 and count
    // 3 cover columns 2 to 4.
    line.fill(letter('x'), 2, 3);
    EXPECT_EQ(picture(line).substr(0, 6), "..xxx.");
}

TEST(BufferLine, InsertAndDeleteCellsWithinTheMargin)
{
    struct Case {
        bool insert;
        std::int64_t col, count, margin;
        const char* expected;
    };
    // Columns from 10 on (K, L) are outside the margin and must never move.
    const Case cases[] = {
        {true, 5, 3, 9, "ABCDEfffFGKL"},
        {true, 5, 5, 9, "ABCDEfffffKL"},
        {true, 5, 9, 9, "ABCDEfffffKL"},
        {true, 12, 3, 9, "ABfffCDEFGKL"}, // a column beyond the margin wraps into the region
        {true, 0, 0, 9, "ABCDEFGHIJKL"},
        {true, 9, 1, 9, "ABCDEFGHIfKL"},
        {false, 2, 3, 9, "ABFGHIJfffKL"},
        {false, 2, 8, 9, "ABffffffffKL"},
        {false, 2, 20, 9, "ABffffffffKL"},
        {false, 9, 1, 9, "ABCDEFGHIfKL"},
        {false, 0, 2, 4, "CDEffFGHIJKL"},
    };
    for (const Case& c : cases) {
        BufferLine line = lineOf("ABCDEFGHIJKL");
        const auto generation = line.generation();
        if (c.insert)
            line.insertCells(c.col, c.count, c.margin, fillF);
        else
            line.deleteCells(c.col, c.count, c.margin, fillF);
        EXPECT_EQ(picture(line), c.expected)
            << (c.insert ? "insert" : "delete") << " at " << c.col << " count " << c.count;
        // Holds even for the insert with count 0, which leaves the cells as they were.
        EXPECT_GT(line.generation(), generation);
    }
}

// Source and target may be the same line, and the result must be as if the source had been read in
// full first. Copying five cells from 0 to 2 one at a time from the left would read cells already
// overwritten and give ABABABAH instead of ABABCDEH.
TEST(BufferLine, CopyCellsHandlesOverlap)
{
    struct Case {
        std::int64_t from, to, count;
        const char* expected;
    };
    const Case cases[] = {
        {0, 2, 5, "ABABCDEH"},
        {2, 0, 5, "CDEFGFGH"},
        {0, 6, 5, "ABCDEFAB"}, // clipped at the end of the line
    };
    for (const Case& c : cases) {
        BufferLine line = lineOf("ABCDEFGH");
        line.copyCells(line, c.from, c.to, c.count);
        EXPECT_EQ(picture(line), c.expected);
    }
    BufferLine target(4);
    target.copyCells(lineOf("xyz"), 1, 0, 2);
    EXPECT_EQ(picture(target), "yz..");
}

TEST(BufferLine, Resize)
{
    BufferLine line = lineOf(std::string(80, 'a'));
    const auto generation = line.generation();
    // Resizing to the present width is no change, so the generation stays.
    line.resize(80, fillF);
    EXPECT_EQ(line.generation(), generation);
    line.resize(100, fillF);
    EXPECT_EQ(picture(line), std::string(80, 'a') + std::string(20, 'f'));
    // The padding reads as the fill cell without being stored.
    EXPECT_EQ(line.capacity(), 80);
    // Narrowing also gives up the block beyond the new width, so the capacity falls from 80 to 40.
    line.resize(40, fillF);
    EXPECT_EQ(picture(line), std::string(40, 'a'));
    EXPECT_EQ(line.capacity(), 40);
    line.resize(0, fillF);
    EXPECT_EQ(line.dataSize(), 0);
    EXPECT_EQ(line.capacity(), 0);
    // Three calls changed the width, to 100, to 40 and to 0, and each adds one.
    EXPECT_EQ(line.generation(), generation + 3);
}

// copyFrom takes over the width, the cells and the wrapped flag, while render mode, prompt mark
// and images stay those of the target. A block of 80 cells serves for copies of 40 and then 60
// columns, so the capacity does not shrink with the width; the copy of 100 needs a larger block.
TEST(BufferLine, CopyFromReusesALargeEnoughBlock)
{
    BufferLine target = lineOf(std::string(80, 'x'));
    target.renderMode = BufferLine::RenderLineMode::doubleWidth;
    target.promptMark = true;
    target.images = BufferLine::Images{std::make_shared<SizedImage>()};
    BufferLine source = lineOf(std::string(40, 's'));
    source.isWrapped = true;

    target.copyFrom(source);
    EXPECT_EQ(target.dataSize(), 40);
    EXPECT_EQ(target.capacity(), 80);
    EXPECT_EQ(picture(target), std::string(40, 's'));
    EXPECT_TRUE(target.isWrapped);
    EXPECT_EQ(target.renderMode, BufferLine::RenderLineMode::doubleWidth);
    EXPECT_TRUE(target.promptMark);
    EXPECT_TRUE(target.images.has_value());

    target.copyFrom(lineOf(std::string(60, 't')));
    EXPECT_EQ(target.capacity(), 80);
    EXPECT_EQ(picture(target), std::string(60, 't'));

    target.copyFrom(lineOf(std::string(100, 'b')));
    EXPECT_EQ(target.capacity(), 100);
    EXPECT_EQ(picture(target), std::string(100, 'b'));
}

// Unlike copyFrom, the constructor also takes over the render mode, the prompt mark and the list
// of images. The generation is not copied: the new line starts from 0.
TEST(BufferLine, CopyingConstructorMakesAnIndependentLine)
{
    BufferLine original = lineOf("abc");
    original.isWrapped = true;
    original.promptMark = true;
    original.renderMode = BufferLine::RenderLineMode::doubledTop;
    auto image = std::make_shared<SizedImage>();
    original.images = BufferLine::Images{image};

    BufferLine copy(original);
    EXPECT_EQ(copy.generation(), 0u);
    EXPECT_EQ(picture(copy), "abc");
    EXPECT_TRUE(copy.isWrapped && copy.promptMark);
    EXPECT_EQ(copy.renderMode, BufferLine::RenderLineMode::doubledTop);
    ASSERT_TRUE(copy.images);
    EXPECT_EQ(copy.images->front(), image) << "images are shared, the list is not";

    // Changes both the cells and the image list of the copy, so that storage shared with the
    // original would show up in the checks below.
    copy.set(0, letter('z'));
    copy.images->clear();
    EXPECT_EQ(picture(original), "abc");
    EXPECT_EQ(original.images->size(), 1u);
}

TEST(BufferLine, ClearEmptiesTheBlockAndDropsImages)
{
    BufferLine line = lineOf("abcd");
    line.isWrapped = true;
    line.promptMark = true;
    line.images = BufferLine::Images{std::make_shared<SizedImage>()};
    const auto generation = line.generation();
    // Each column becomes an empty cell in the given attribute. The wrapped flag and the prompt
    // mark outlive the clear, and the generation goes up by two for this one call.
    line.clear(Attribute::defaultInvertedAttribute);
    EXPECT_EQ(line.cells(), std::vector<CharData>(4, CharData{.attribute = Attribute::defaultInvertedAttribute}));
    EXPECT_FALSE(line.images.has_value());
    EXPECT_TRUE(line.isWrapped);
    EXPECT_TRUE(line.promptMark);
    EXPECT_EQ(line.generation(), generation + 2);
}

// A clear stores again only the cells written since the last one: every way of writing a line
// must count, or a recycled scrollback line would show what it held before.
TEST(BufferLine, ClearEmptiesEveryCellHoweverTheLineWasWritten)
{
    // The fixed seed makes a failing round come back on the next run.
    std::mt19937 random(17);
    const Attribute attributes[] = { Attribute::defaultAttribute, Attribute::defaultInvertedAttribute };
    const auto anyAttribute = [&] { return attributes[random() % 2]; };
    // Gives 0 to n - 1. n must be positive, which holds here because neither line gets narrower
    // than 20 columns.
    const auto below = [&](std::int64_t n) { return static_cast<std::int64_t>(random() % static_cast<std::uint32_t>(n)); };
    BufferLine line(40);
    BufferLine other = lineOf("0123456789012345678901234567890123456789");
    const std::vector<std::uint8_t> bytes(12, 'z');
    Attribute attribute = Attribute::defaultAttribute;
    for (int round = 0; round < 4000; ++round) {
        for (std::int64_t step = 0, steps = 1 + below(3); step < steps; ++step) {
            const std::int64_t width = line.dataSize();
            // Runs from -2 to width + 1, so writes beyond both ends are tried as well; a clamped
            // write must count as written too.
            const std::int64_t col = below(width + 4) - 2;
            switch (random() % 14) {
            case 0: line.set(col, letter('s')); break;
            case 1: line.setCell(col, 'c', 1, anyAttribute()); break;
            case 2: line.setBlank(col, 1, Attribute::defaultInvertedAttribute); break;
            case 3: line.setAsciiCells(col, std::span(bytes).first(static_cast<std::size_t>(below(12))), anyAttribute()); break;
            case 4: line.fill(letter('f'), col, below(10)); break;
            case 5: line.replaceCells(col, col + below(10), letter('r')); break;
            // The margin is the last column or one of the two before it, so some cells can lie
            // outside the shifted region.
            case 6: line.insertCells(col, below(5), width - 1 - below(3), letter('i')); break;
            case 7: line.deleteCells(col, below(5), width - 1 - below(3), letter('d')); break;
            case 8: line.copyCells(other, below(30), col, below(10)); break;
            case 9: line.copyFrom(other); break;
            case 10: line.becomeCopyOf(other); break;
            case 11: line.resize(20 + below(40), letter('w')); break;
            case 12: line.fill(letter('a')); break;
            // Changes the width of the source, so later copies bring lines of other widths into
            // the one under test.
            default: other.resize(20 + below(40), letter('o')); break;
            }
        }
        // Mostly the attribute of the clear before, as a stream of plain output has.
        if (random() % 4 == 0)
            attribute = anyAttribute();
        line.clear(attribute);
        ASSERT_EQ(line.cells(), std::vector<CharData>(static_cast<std::size_t>(line.dataSize()), CharData { .attribute = attribute }))
            << "round " << round;
        // A copy of a cleared line is as clean as the line, and clears the same.
        BufferLine copy(line);
        copy.set(below(copy.dataSize()), letter('x'));
        copy.clear(attribute);
        ASSERT_EQ(copy.cells(), line.cells()) << "round " << round;
    }
}

// What a line reads as, kept the plain way: every column stored. A line holds only the cells
// written since its last clear, and no sequence of changes may make it read differently.
struct WholeLine {
    std::vector<CharData> cells;

    std::int64_t size() const { return static_cast<std::int64_t>(cells.size()); }
    // Does no range check, so callers clamp the column first.
    CharData& at(std::int64_t col) { return cells[static_cast<std::size_t>(col)]; }
    void fill(std::int64_t begin, std::int64_t end, const CharData& cell)
    {
        for (std::int64_t c = begin; c < end; ++c)
            at(c) = cell;
    }
    // Follows the line's own rule: a column outside goes to the nearest end, and a line without
    // columns ignores the write.
    void set(std::int64_t col, const CharData& cell)
    {
        if (size() > 0)
            at(std::clamp<std::int64_t>(col, 0, size() - 1)) = cell;
    }
    // Acts as if each byte were written on its own with its column clamped, so bytes beyond an end
    // pile up in the end cell and the last one stays.
    void setAscii(std::int64_t col, const std::vector<std::uint8_t>& bytes, const Attribute& attribute)
    {
        const auto count = static_cast<std::int64_t>(bytes.size());
        const auto cell = [&](std::int64_t index) {
            return CharData { .code = bytes[static_cast<std::size_t>(index)], .width = 1, .attribute = attribute };
        };
        if (count == 0 || size() == 0)
            return;
        // Matters when the whole run ends before column 0: with col -3 and two bytes, byte 1 is
        // what column 0 keeps. If the run reaches further, the loop below overwrites this cell.
        if (col < 0)
            at(0) = cell(std::min(-col, count) - 1);
        for (std::int64_t c = std::max<std::int64_t>(col, 0); c < std::min(col + count, size()); ++c)
            at(c) = cell(c - col);
        // With 60 columns, col 58 and five bytes, the loop puts bytes 0 and 1 in columns 58 and
        // 59, then byte 4 replaces byte 1 in column 59.
        if (col + count > size())
            at(size() - 1) = cell(count - 1);
    }
    // Models insertCells and deleteCells in one method. The right margin is inclusive and clamped
    // to the line; end is one past it, and cells from end on are not touched.
    void shift(bool insert, std::int64_t col, std::int64_t count, std::int64_t rightMargin, const CharData& cell)
    {
        if (size() == 0)
            return;
        const std::int64_t end = std::clamp<std::int64_t>(rightMargin, 0, size() - 1) + 1;
        // An insert wraps its column into the region, negative ones too: with end 60, column -3
        // becomes 57. A delete clamps instead, so -3 becomes 0.
        const std::int64_t from = insert ? ((col % end) + end) % end : std::clamp<std::int64_t>(col, 0, end - 1);
        // Limits the count to the cells between the column and the margin, which keeps the
        // rotation below inside part.
        count = std::min(std::max<std::int64_t>(count, 0), end - from);
        std::vector<CharData> part(cells.begin() + from, cells.begin() + end);
        // Rotating through reverse iterators brings the last count cells to the front; the forward
        // rotation takes the first count cells to the back. Either way these are the cells to be
        // lost, and the fill after the copy overwrites them.
        if (insert)
            std::rotate(part.rbegin(), part.rbegin() + count, part.rend());
        else
            std::rotate(part.begin(), part.begin() + count, part.end());
        std::copy(part.begin(), part.end(), cells.begin() + from);
        if (insert)
            fill(from, from + count, cell);
        else
            fill(end - count, end, cell);
    }
    // A negative width counts as 0, and added columns take the given cell.
    void resize(std::int64_t cols, const CharData& cell) { cells.resize(static_cast<std::size_t>(std::max<std::int64_t>(cols, 0)), cell); }
};

// Each step may pack the line, makes one random change to the line and to the model, then compares
// all the ways of reading. The step number and the name of the change in the messages tell where
// the two parted.
TEST(BufferLine, ReadsAsAWhollyStoredLineThroughAnyChanges)
{
    std::mt19937 random(29);
    const Attribute attributes[] = { Attribute::defaultAttribute, Attribute::defaultInvertedAttribute,
        Attribute(Attribute::Color::ansi256(3), Attribute::Color::trueColor(1, 2, 3)) };
    const auto anyAttribute = [&] { return attributes[random() % 3]; };
    // Returns 0 for n of 0 or less, because a resize can leave the line without columns and a
    // modulo by zero is undefined.
    const auto below = [&](std::int64_t n) { return n <= 0 ? 0 : static_cast<std::int64_t>(random() % static_cast<std::uint32_t>(n)); };
    const auto anyCell = [&] {
        const char letters[] = "abcxyz";
        if (random() % 40 == 0)
            return CharData { .code = 'p', .width = 1, .payload = TinyAtom { 5 }, .attribute = anyAttribute() };
        // About a quarter of these cells have code 0 but an attribute of their own, so an empty
        // cell is not always a clean one.
        return random() % 4 == 0 ? CharData { .code = 0, .width = 1, .attribute = anyAttribute() }
                                 : letter(letters[random() % 6], anyAttribute());
    };
    // Cells as printing writes them: a wide character, its spacer, a cluster, a Latin letter.
    const CharData printed[] = { { .code = 0x4E2D, .width = 2 }, { .code = 0, .width = 0 },
        { .code = CharData::firstClusterCode + 9, .width = 1 }, { .code = 0xE9, .width = 1 }, letter('w') };

    BufferLine line(60);
    WholeLine model { std::vector<CharData>(60, CharData::nullCell) };
    BufferLine other = lineOf("0123456789012345678901234567890123456789");
    // The source mixes written and unwritten columns: the bytes cover columns 3 to 22, and the
    // other columns of its 40 read as the inverted cell of the clear.
    other.clear(Attribute::defaultInvertedAttribute);
    other.setAsciiCells(3, std::vector<std::uint8_t>(20, 'o'), Attribute::defaultAttribute);
    // Taken once, because from here on other is packed and copied from but its contents are not
    // changed.
    const WholeLine otherModel { other.cells() };
    // Lines pack whenever the scrollback takes them; every change must read a packed line right.
    BufferLine::Spares spares;
    BufferLine::Spares otherSpares;
    int packedPlain = 0;
    int packedWide = 0;

    for (int step = 0; step < 30000; ++step) {
        const std::int64_t width = line.dataSize();
        // Runs from -3 to width + 2, so both ends are overshot.
        const std::int64_t col = below(width + 6) - 3;
        const CharData cell = anyCell();
        std::string done;
        if (random() % 3 == 0) {
            line.pack(spares);
            // pack may leave the line as it is, so only lines that really became packed are
            // counted.
            if (line.isPacked()) {
                // Wide here means that some cell has a width other than 1 or a code above 255. The
                // model is asked, so the packed cells are not read before the change under test.
                const bool wide = std::any_of(model.cells.begin(), model.cells.end(), [](const CharData& c) { return c.width != 1 || c.code > 255; });
                ++(wide ? packedWide : packedPlain);
            }
        }
        if (random() % 8 == 0)
            other.pack(otherSpares);
        // The value 14 has no label of its own and falls to the update in the default branch.
        switch (random() % 17) {
        case 0:
        case 1:
            line.set(col, cell);
            model.set(col, cell);
            done = "set";
            break;
        case 2: {
            const std::vector<std::uint8_t> bytes(static_cast<std::size_t>(below(30)), static_cast<std::uint8_t>('A' + below(26)));
            const Attribute attribute = anyAttribute();
            line.setAsciiCells(col, bytes, attribute);
            model.setAscii(col, bytes, attribute);
            done = "ascii";
            break;
        }
        case 3:
            line.setBlank(col, 1, cell.attribute);
            // A blank keeps the background of the attribute but takes the foreground of the
            // default one.
            model.set(col, CharData { .code = 0, .width = 1, .attribute = Attribute(Attribute::defaultAttribute.fg(), cell.attribute.bg()) });
            done = "blank";
            break;
        case 4: {
            // Runs from -2 to 27; a negative count must fill nothing.
            const std::int64_t count = below(30) - 2;
            line.fill(cell, col, count);
            const std::int64_t begin = std::clamp<std::int64_t>(col, 0, width);
            // The end is counted from the unclamped column, so a start before the line shortens
            // the fill: col -3 with count 5 fills columns 0 and 1.
            model.fill(begin, std::clamp<std::int64_t>(col + std::max<std::int64_t>(count, 0), begin, width), cell);
            done = "fill part";
            break;
        }
        case 5: {
            // Most often to the end of the line, as an erase is.
            const std::int64_t end = random() % 2 ? width + below(3) : col + below(30);
            line.replaceCells(col, end, cell);
            // An end at or before the start leaves the loop in fill with nothing to do.
            model.fill(std::max<std::int64_t>(col, 0), std::min(end, width), cell);
            done = "replace";
            break;
        }
        case 6:
        case 7: {
            const bool insert = random() % 2;
            const std::int64_t count = below(8);
            const std::int64_t margin = width - 1 - below(4);
            if (insert)
                line.insertCells(col, count, margin, cell);
            else
                line.deleteCells(col, count, margin, cell);
            model.shift(insert, col, count, margin, cell);
            done = insert ? "insert" : "delete";
            break;
        }
        case 8: {
            const std::int64_t from = below(45);
            const std::int64_t to = below(width + 2);
            const std::int64_t count = below(25);
            const bool self = random() % 2;
            // A copy of the model taken before the loop, so an overlapping copy within the line
            // reads the old cells, not those just written.
            const WholeLine source = self ? model : otherModel;
            line.copyCells(self ? line : other, from, to, count);
            // A start beyond the source, such as 44 in a line of 40 columns, makes the limit
            // negative, and nothing is copied.
            for (std::int64_t k = 0; k < std::min({ count, source.size() - from, width - to }); ++k)
                model.at(to + k) = source.cells[static_cast<std::size_t>(from + k)];
            done = "copy cells";
            break;
        }
        case 9:
            // Both ways of copying must leave the same width and cells, so one model serves for
            // either.
            if (random() % 2)
                line.copyFrom(other);
            else
                line.becomeCopyOf(other);
            model = otherModel;
            done = "copy line";
            break;
        case 10: {
            // Now and then the width drops to 0, so the other changes are also tried on a line
            // without columns.
            const std::int64_t cols = random() % 20 == 0 ? 0 : 20 + below(60);
            line.resize(cols, cell);
            model.resize(cols, cell);
            done = "resize";
            break;
        }
        case 11:
            line.fill(cell);
            model.fill(0, width, cell);
            done = "fill";
            break;
        case 12: {
            const Attribute attribute = anyAttribute();
            // Both forms of clear must read the same afterwards, with spares passed in or not.
            if (random() % 2)
                line.clear(attribute, spares);
            else
                line.clear(attribute);
            model.fill(0, width, CharData { .attribute = attribute });
            done = "clear";
            break;
        }
        case 15:
        case 16: {
            // A run in one attribute, as a line of output is printed.
            const Attribute attribute = random() % 2 ? Attribute::defaultAttribute : anyAttribute();
            // Starts at column 0 if col is negative and stops at the width, so no write here is
            // clamped. The cells are drawn independently: a wide character may lack its spacer or
            // stand in the last column.
            for (std::int64_t c = std::max<std::int64_t>(col, 0), end = std::min(width, c + below(20)); c < end; ++c) {
                CharData written = printed[random() % std::size(printed)];
                written.attribute = attribute;
                line.setCell(c, written.code, written.width, attribute);
                model.set(c, written);
            }
            done = "print";
            break;
        }
        case 13: {
            // A copy reads the same and goes its own way.
            BufferLine copy(line);
            // The write goes to the copy, so the check below, made on a fresh copy of the line,
            // fails if the two share cells.
            copy.set(0, letter('q'));
            ASSERT_EQ(BufferLine(line).cells(), model.cells) << "step " << step;
            done = "copy";
            break;
        }
        default: {
            const std::int64_t at = below(width);
            line.update(at, [](CharData& c) { c.width = 2; });
            // On a line without columns update has no cell to change, and the model has none to
            // index.
            if (width > 0)
                model.at(at).width = 2;
            done = "update";
            break;
        }
        }
        // Every read, of a packed line as of any other.
        const auto mayPack = [&] {
            if (random() % 2)
                line.pack(spares);
        };
        mayPack();
        ASSERT_EQ(line.dataSize(), model.size()) << "step " << step << " " << done;
        ASSERT_EQ(line.cells(), model.cells) << "step " << step << " " << done;
        ASSERT_LE(line.writtenCells(), line.dataSize());
        // Looks from the right for the first non-zero code and adds that cell's width. The result
        // can exceed the line: a wide character in column 59 of 60 gives 61.
        std::int64_t trimmed = 0;
        for (std::int64_t c = model.size() - 1; c >= 0 && trimmed == 0; --c) {
            if (model.at(c).code != 0)
                trimmed = c + model.at(c).width;
        }
        mayPack();
        ASSERT_EQ(line.trimmedLength(), trimmed) << "step " << step << " " << done;
        // Width and payload are left out, as in hasContent: only a code or a non-default attribute
        // makes content.
        const bool content = std::any_of(model.cells.begin(), model.cells.end(),
            [](const CharData& c) { return c.code != 0 || c.attribute != Attribute::defaultAttribute; });
        mayPack();
        ASSERT_EQ(line.hasAnyContent(), content) << "step " << step << " " << done;
        // front and back need at least one cell. Reads at -1 and at the width must give the first
        // and the last cell.
        if (model.size() > 0) {
            mayPack();
            ASSERT_EQ(line[-1], model.cells.front());
            mayPack();
            ASSERT_EQ(line[model.size()], model.cells.back());
        }
        mayPack();
        // The span has to cover the full width, including columns the line does not store.
        const auto view = line.cellSpan();
        ASSERT_EQ(std::vector<CharData>(view.begin(), view.end()), model.cells) << "step " << step << " " << done;
        // A second line written column by column from the model gives the text to expect, so the
        // result must not depend on how the cells came to be there.
        BufferLine expected(model.size());
        for (std::int64_t c = 0; c < model.size(); ++c)
            expected.set(c, model.at(c));
        mayPack();
        ASSERT_EQ(line.text(true, 0, -1, true), expected.text(true, 0, -1, true)) << "step " << step << " " << done;
    }
    // The changes above must have packed lines of both kinds often enough to prove anything.
    EXPECT_GT(packedPlain, 200);
    EXPECT_GT(packedWide, 200);
}

// Plain output leaves each line holding only its text, so a long scrollback of short lines costs
// a fraction of its width; and recycling a line keeps its block.
TEST(BufferLine, AWrittenLineHoldsItsTextAndAClearKeepsTheBlock)
{
    BufferLine line(200);
    // Writes 79 of 200 columns. The capacity may exceed the text a little, but must stay well
    // below the full width.
    line.setAsciiCells(0, std::vector<std::uint8_t>(79, 'a'), Attribute::defaultAttribute);
    EXPECT_EQ(line.writtenCells(), 79);
    EXPECT_LT(line.capacity(), 100);
    // The erased columns already read as the null cell, so there is nothing to record.
    line.replaceCells(79, 200, CharData::nullCell);
    EXPECT_EQ(line.writtenCells(), 79) << "an erase of the rest stores nothing";
    const std::int64_t capacity = line.capacity();
    line.clear(Attribute::defaultAttribute);
    EXPECT_EQ(line.writtenCells(), 0);
    line.setAsciiCells(0, std::vector<std::uint8_t>(70, 'b'), Attribute::defaultAttribute);
    EXPECT_EQ(line.capacity(), capacity) << "the next text goes into the same block";
    // Cell by cell, as wide text is written, a fresh line grows to little more than its text.
    BufferLine wide(200);
    // Writes columns 0, 2 and so on to 58, leaving the odd columns between them unwritten. The
    // last write makes 59 columns, and the block may have grown to at most 80.
    for (std::int64_t col = 0; col < 60; col += 2)
        wide.setCell(col, 0x4E2D, 2, Attribute::defaultAttribute);
    EXPECT_LE(wide.capacity(), 80);
    EXPECT_EQ(wide[58].code, 0x4E2D);
    EXPECT_EQ(wide[59], CharData::nullCell) << "a skipped column reads as the clean cell";
    // Copying from a line that holds no cells gives its clean cells.
    BufferLine blank(20, letter('k'));
    // Columns 2 to 4 take the fill cell 'k', replacing the characters at 2 and 4. Columns 1 and 5
    // were not written, so each gives a zero byte in the text.
    wide.copyCells(blank, 5, 2, 3);
    EXPECT_EQ(wide.text(false, 0, 6), std::string("\xe4\xb8\xad") + '\0' + "kkk" + '\0');
}

// The end column is exclusive and -1 stands for the end of the line. An empty cell gives a zero
// byte, and the skip flag drops only the spacer behind a wide character, so the empty column 4
// still shows up. Trimming stops after the cell in column 5, which makes a start at 7 or a
// reversed range come out empty.
TEST(BufferLine, Text)
{
    const CharData wide{.code = 0x4E2D, .width = 2};
    const CharData spacer{.code = 0, .width = 0};
    BufferLine line(8);
    line.set(0, letter('a'));
    line.set(1, wide);
    line.set(2, spacer);
    line.set(3, letter('b'));
    // With no provider given, this code comes out as a space.
    line.set(5, CharData{.code = 0x400001});

    const std::string han = "\xE4\xB8\xAD";
    const std::string nul(1, '\0');
    struct Case {
        bool trim;
        std::int64_t start, end;
        bool skip;
        std::string expected;
    };
    const Case cases[] = {
        {false, 0, -1, false, "a" + han + nul + "b" + nul + " " + nul + nul},
        {true, 0, -1, false, "a" + han + nul + "b" + nul + " "},
        {true, 0, -1, true, "a" + han + "b" + nul + " "},
        {false, 2, 4, true, "b"}, // starting on the spacer emits nothing for it
        {false, 1, 2, true, han},
        {true, 7, -1, false, ""},
        {false, 3, 2, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(line.text(c.trim, c.start, c.end, c.skip), c.expected) << c.start << ".." << c.end;

    // Supplies the text for the one cluster code and leaves other cells to scalarText, so only
    // that cell differs from the default output.
    auto provider = [](const CharData& cell) { return cell.code == 0x400001 ? std::string("<cluster>") : cell.scalarText(); };
    EXPECT_EQ(line.text(true, 3, -1, true, provider), "b" + nul + "<cluster>");
    EXPECT_EQ(line.debugDescription(), "a" + han + nul + "b" + nul + " " + nul + nul);

    // A wide character that ends the written text keeps its spacer inside the trimmed range.
    BufferLine trailing(20);
    trailing.set(10, wide);
    trailing.set(11, spacer);
    // The trimmed range is 10 + 2 = 12 columns: ten unwritten ones with a zero byte each, three
    // bytes for the character and one zero byte for the spacer, 14 in all.
    EXPECT_EQ(trailing.text(true).size(), 10 + han.size() + 1);
}

TEST(BufferLine, SetBlankKeepsOnlyTheBackground)
{
    using Color = Attribute::Color;
    const Attribute attributes[] = {
        Attribute::defaultAttribute,
        Attribute::defaultInvertedAttribute,
        Attribute(Color::ansi256(196), Color::ansi256(21), CharacterStyle::bold, UnderlineStyle::curly, Color::ansi256(3)),
        Attribute(Color::trueColor(1, 2, 3), Color::trueColor(250, 128, 7), CharacterStyle::inverse, UnderlineStyle::dashed,
            Color::trueColor(9, 8, 7)),
        Attribute(Color::defaultInvertedColor(), Color::defaultColor(), CharacterStyle::italic),
    };
    for (const Attribute& attribute : attributes) {
        // Column 0 is the first, 3 holds the special cell set below, 7 is the last, and 99 is
        // clamped to 7.
        for (const std::int64_t col : {0, 3, 7, 99}) {
            for (const std::int8_t width : {0, 1}) {
                BufferLine line(8, letter('x', attribute));
                // A cell with a width and a payload of its own, so anything setBlank failed to
                // reset at column 3 would show in the comparison.
                line.set(3, CharData{.code = 'q', .width = 2, .payload = TinyAtom{7}, .attribute = attribute});
                // Read after the set above, so the later check counts the blank alone.
                const auto generation = line.generation();
                LogCapture log; // the column beyond the line is reported
                line.setBlank(col, width, attribute);
                // Built from the default attribute plus the background, so a foreground, style or
                // underline left over makes the comparison fail.
                Attribute expected = Attribute::defaultAttribute;
                expected.setBg(attribute.bg());
                EXPECT_EQ(line[std::min<std::int64_t>(col, 7)], (CharData{.code = 0, .width = width, .attribute = expected}));
                EXPECT_EQ(line.generation(), generation + 1);
                // Looks at column 1 if column 0 was blanked and at column 0 otherwise, so the cell
                // checked is not the one just written.
                EXPECT_EQ(line[col == 0 ? 1 : 0], letter('x', attribute)) << "other cells stay";
            }
        }
    }
}
