// Resize with random contents and sizes: the buffer's invariants after every resize, and the
// text of every wrapped group surviving a narrowing followed by a widening.
#include "Marrowick/Core/Buffer.h"

#include "ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace Marrowick;
using namespace Marrowick::Testing;

namespace {

std::int64_t pick(std::mt19937_64& rng, std::int64_t low, std::int64_t high)
{
    return std::uniform_int_distribution<std::int64_t>(low, high)(rng);
}

bool chance(std::mt19937_64& rng, double probability)
{
    return std::bernoulli_distribution(probability)(rng);
}

// A buffer written the way a program's output reaches it: paragraphs printed with auto-wrap
// (so wide characters wrap whole), each ended by a new line; the screen scrolls as the
// terminal's full-screen scroll does.
class PrintedBuffer {
public:
    PrintedBuffer(std::int64_t cols, std::int64_t rows, std::optional<std::int64_t> scrollback)
        : buffer(std::make_unique<Buffer>(cols, rows, 8, scrollback))
    {
        Buffer* b = buffer.get();
        buffer->scroll = [b](bool isWrapped) {
            auto& lines = b->lines();
            if (lines.count() == lines.maxLength()) {
                lines.recycle(Attribute::defaultAttribute);
            } else {
                lines.push(b->getBlankLine(Attribute::defaultAttribute));
                b->setYBase(b->yBase() + 1);
                b->setYDisp(b->yBase());
            }
            lines[lines.count() - 1].isWrapped = isWrapped;
        };
        buffer->fillViewportRows();
        buffer->wraparound = true;
    }

    void printParagraph(std::mt19937_64& rng, std::int64_t length)
    {
        static const Attribute red(Attribute::Color::ansi256(1), Attribute::Color());
        for (std::int64_t i = 0; i < length; ++i) {
            const Attribute attribute = chance(rng, 0.2) ? red : Attribute::defaultAttribute;
            if (chance(rng, 0.15))
                buffer->insertCharacter(CharData{.code = static_cast<std::int32_t>(0x4E00 + pick(rng, 0, 50)), .width = 2, .attribute = attribute});
            else
                buffer->insertCharacter(CharData{.code = static_cast<std::int32_t>('a' + pick(rng, 0, 25)), .width = 1, .attribute = attribute});
        }
        newLine();
    }

    void newLine()
    {
        buffer->setX(0);
        if (buffer->y() < buffer->rows() - 1)
            buffer->setY(buffer->y() + 1);
        else
            buffer->scroll(false);
    }

    std::unique_ptr<Buffer> buffer;
};

// Every invariant a resize must leave behind.
testing::AssertionResult consistent(const Buffer& buffer)
{
    const auto& lines = buffer.lines();
    const std::int64_t rows = buffer.rows();
    const std::int64_t cols = buffer.cols();
    std::ostringstream failure;
    if (lines.count() > lines.maxLength())
        failure << "count " << lines.count() << " above maxLength " << lines.maxLength();
    else if (lines.maxLength() != buffer.getCorrectBufferLength(rows))
        failure << "maxLength " << lines.maxLength() << " for " << rows << " rows";
    else if (lines.count() < rows)
        failure << "count " << lines.count() << " below rows " << rows;
    else if (buffer.yBase() < 0 || buffer.yBase() + rows > lines.count())
        failure << "yBase " << buffer.yBase() << " + rows " << rows << " outside count " << lines.count();
    else if (buffer.yDisp() < 0 || buffer.yDisp() > buffer.yBase())
        failure << "yDisp " << buffer.yDisp() << " outside 0..yBase " << buffer.yBase();
    else if (!(0 <= buffer.scrollTop() && buffer.scrollTop() <= buffer.scrollBottom() && buffer.scrollBottom() <= rows - 1))
        failure << "region " << buffer.scrollTop() << ".." << buffer.scrollBottom();
    else if (!(0 <= buffer.marginLeft() && buffer.marginLeft() <= buffer.marginRight() && buffer.marginRight() <= cols - 1))
        failure << "margins " << buffer.marginLeft() << ".." << buffer.marginRight();
    else if (static_cast<std::int64_t>(buffer.tabStops.size()) != cols)
        failure << buffer.tabStops.size() << " tab stops";
    else if (buffer.x() < 0 || buffer.x() > cols || buffer.y() < 0 || buffer.y() > rows - 1)
        failure << "cursor " << buffer.x() << "," << buffer.y();
    else if (buffer.linesWithImagesCount() != lines.countLinesWithImages())
        failure << "image lines " << buffer.linesWithImagesCount() << " counted, " << lines.countLinesWithImages() << " held";
    if (!failure.str().empty())
        return testing::AssertionFailure() << failure.str();

    for (std::int64_t i = 0; i < lines.count(); ++i) {
        const BufferLine& line = lines.read(i);
        if (line.dataSize() < cols)
            return testing::AssertionFailure() << "row " << i << " has " << line.dataSize() << " cells";
        if (buffer.hasScrollback && line.dataSize() != cols)
            return testing::AssertionFailure() << "row " << i << " has " << line.dataSize() << " cells, not " << cols;
        if (line[line.dataSize() - 1].width == 2)
            return testing::AssertionFailure() << "row " << i << " ends with a wide character";
        if (line.isWrapped && line[0].code == 0 && line[0].width == 0)
            return testing::AssertionFailure() << "row " << i << " starts with a spacer";
    }
    return testing::AssertionSuccess();
}

// A row's text, up to `limit` columns: a cell with the coloured attribute is followed by a
// quote mark; a wide character that the limit cuts in two is left out.
std::string rowText(const BufferLine& line, std::int64_t limit = std::numeric_limits<std::int64_t>::max())
{
    std::string text;
    const auto cells = line.cellSpan();
    for (std::int64_t col = 0; col < std::min<std::int64_t>(limit, static_cast<std::int64_t>(cells.size())); ++col) {
        const CharData& cell = cells[static_cast<std::size_t>(col)];
        if (cell.code == 0 || (cell.width == 2 && col + 1 == limit))
            continue;
        text += cell.code < 0x80 ? static_cast<char>(cell.code) : '#';
        if (cell.attribute != Attribute::defaultAttribute)
            text += '\'';
    }
    return text;
}

// The first row of the wrapped group that holds the cursor.
std::int64_t cursorGroupStart(const Buffer& buffer)
{
    std::int64_t start = buffer.yBase() + buffer.y();
    while (start > 0 && buffer.lines().read(start).isWrapped)
        --start;
    return start;
}

// The text of each wrapped group above the one holding the cursor, in order; groups without
// text are left out.
std::vector<std::string> groupTexts(const Buffer& buffer)
{
    const auto& lines = buffer.lines();
    const std::int64_t live = cursorGroupStart(buffer);
    std::vector<std::string> texts;
    std::int64_t start = 0;
    while (start < live) {
        std::int64_t end = start + 1;
        while (end < live && lines.read(end).isWrapped)
            ++end;
        std::string text;
        for (std::int64_t i = start; i < end; ++i)
            text += rowText(lines.read(i));
        if (!text.empty())
            texts.push_back(text);
        start = end;
    }
    return texts;
}

// The text of each row from the cursor's group down (up to `limit` columns), where programs
// draw in place; blank rows at the bottom are left out (they come and go with the rows above).
std::vector<std::string> liveRows(const Buffer& buffer, std::int64_t limit = std::numeric_limits<std::int64_t>::max())
{
    std::vector<std::string> rows;
    for (std::int64_t i = cursorGroupStart(buffer); i < buffer.lines().count(); ++i)
        rows.push_back(rowText(buffer.lines().read(i), limit));
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();
    return rows;
}

} // namespace

TEST(BufferReflowRandom, EveryResizeKeepsTheBufferConsistent)
{
    RecoverableConsistencyFailures recoverable;
    auto image = std::make_shared<FakeImage>();
    for (std::uint64_t seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937_64 rng(seed);
        const std::int64_t cols = pick(rng, 2, 30);
        const std::int64_t rows = pick(rng, 1, 10);
        std::optional<std::int64_t> scrollback;
        switch (pick(rng, 0, 3)) {
        case 0: break; // the alternate buffer
        case 1: scrollback = 0; break;
        case 2: scrollback = pick(rng, 1, 8); break; // fills up and drops lines
        default: scrollback = 1000; break;
        }
        PrintedBuffer printed(cols, rows, scrollback);
        Buffer& buffer = *printed.buffer;
        for (std::int64_t p = pick(rng, 0, 25); p > 0; --p)
            printed.printParagraph(rng, chance(rng, 0.2) ? 0 : pick(rng, 0, 3 * cols));
        for (std::int64_t i = 0; i < buffer.lines().count(); ++i) {
            if (chance(rng, 0.1))
                buffer.lines()[i].images = BufferLine::Images{image};
        }
        buffer.recountLinesWithImages();

        LogCapture log;
        for (int step = 0; step < 8; ++step) {
            buffer.setX(pick(rng, 0, buffer.cols()));
            buffer.setY(pick(rng, 0, buffer.rows() - 1));
            buffer.setYDisp(chance(rng, 0.3) ? pick(rng, 0, buffer.yBase()) : buffer.yBase());
            buffer.savedX = pick(rng, 0, buffer.cols() - 1);
            buffer.savedY = pick(rng, 0, buffer.rows() - 1);
            const BufferLine* cursorLine = &buffer.lines().read(buffer.yBase() + buffer.y());
            const std::int64_t newCols = pick(rng, 2, 40);
            const std::int64_t newRows = pick(rng, 1, 14);
            SCOPED_TRACE(std::to_string(buffer.cols()) + "x" + std::to_string(buffer.rows()) + " -> "
                + std::to_string(newCols) + "x" + std::to_string(newRows));

            buffer.resize(newCols, newRows);

            ASSERT_TRUE(consistent(buffer));
            ASSERT_EQ(&buffer.lines().read(buffer.yBase() + buffer.y()), cursorLine) << "the cursor left its line";
            ASSERT_TRUE(log.lines.empty()) << log.lines.front();
        }
    }
}

// Text above the cursor's line is re-wrapped and comes back whole; from the cursor's line down
// every row stays a row (cut to the narrower width), so a program that moves the cursor by rows
// to redraw what it drew finds it where it left it.
TEST(BufferReflowRandom, NarrowingThenWideningRestoresTheTextAboveTheCursorAndKeepsTheRowsBelow)
{
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937_64 rng(seed);
        const std::int64_t cols = pick(rng, 6, 40);
        const std::int64_t rows = pick(rng, 12, 24);
        PrintedBuffer printed(cols, rows, 5000);
        Buffer& buffer = *printed.buffer;
        for (std::int64_t p = pick(rng, 0, 60); p > 0; --p)
            printed.printParagraph(rng, chance(rng, 0.15) ? 0 : pick(rng, 0, 4 * cols));

        // Much narrower with the cursor after the output, as at a shell prompt; or at most half
        // as narrow with the cursor moved up into the last lines of output.
        std::int64_t narrowCols = pick(rng, 2, cols - 1);
        if (chance(rng, 0.5)) {
            narrowCols = pick(rng, std::max<std::int64_t>(2, cols / 2 + 1), cols - 1);
            buffer.setY(std::max<std::int64_t>(0, buffer.y() - pick(rng, 0, 3)));
        }
        buffer.setX(pick(rng, 0, cols - 1));
        const std::vector<std::string> before = groupTexts(buffer);
        const std::vector<std::string> liveCut = liveRows(buffer, narrowCols);
        SCOPED_TRACE(std::to_string(cols) + " -> " + std::to_string(narrowCols) + " -> " + std::to_string(cols));

        buffer.resize(narrowCols, rows);
        ASSERT_TRUE(consistent(buffer));
        EXPECT_EQ(groupTexts(buffer), before) << "narrowed";
        EXPECT_EQ(liveRows(buffer), liveCut) << "narrowed";
        buffer.resize(cols, rows);
        ASSERT_TRUE(consistent(buffer));
        EXPECT_EQ(groupTexts(buffer), before) << "widened back";
        EXPECT_EQ(liveRows(buffer), liveCut) << "widened back";
    }
}
