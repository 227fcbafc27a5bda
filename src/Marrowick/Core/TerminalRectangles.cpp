// Rectangular area operations (copy, erase, selective erase, fill) and column insertion and
// deletion.
#include "Marrowick/Core/Terminal.h"
#include "Marrowick/Core/ControlParameters.h"
#include "Marrowick/Core/TextFormat.h"

#include "Marrowick/Core/Log.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace Marrowick {

// Rewrites rectangles of the screen and shifts columns inside the scroll region, at the request of
// control sequences whose collected bytes pick the operation. Area operations first turn their
// 1-based, inclusive parameters into a 0-based rectangle and do nothing when it comes out empty.
// Erase and fill then share one cell loop, while copy goes through a temporary block. The column
// operations take no rectangle: they start at the cursor column and cover the rows of the scroll
// region. Rows here are screen rows, so yBase is added to reach a line, and changed rows must be
// reported through extendRefreshRange.
std::optional<Terminal::Rectangle> Terminal::rectangleFromParameters(
    std::span<const std::int64_t> parameters, std::size_t first, std::size_t end) const
{
    end = std::min(end, parameters.size());
    const std::size_t given = end > first ? end - first : 0;
    const auto at = [&](std::size_t k) { return parameters[first + k]; };

    std::int64_t top = given >= 1 ? std::max<std::int64_t>(at(0), 1) : 1;
    std::int64_t left = given >= 2 ? std::max<std::int64_t>(at(1), 1) : 1;
    // Bottom and right are cut to the screen size before the origin offset is added, hence the
    // second clamp in the result. With 24 rows and scrollTop 5, parameters 1;1;24;80 in origin
    // mode give top 6 and bottom 29, returned as rows 5 to 23.
    std::int64_t bottom = std::min(given >= 3 ? at(2) : rows_, rows_);
    std::int64_t right = std::min(given >= 4 ? at(3) : cols_, cols_);
    if (originMode) {
        top += buffer_->scrollTop();
        bottom += buffer_->scrollTop();
        left += buffer_->marginLeft();
        right += buffer_->marginLeft();
    }
    // A bottom or right given as 0 also ends here, since top and left are at least 1.
    if (bottom < top || right < left)
        return std::nullopt;
    return Rectangle {
        .top = std::min(top - 1, rows_ - 1),
        .left = std::min(left - 1, cols_ - 1),
        .bottom = std::min(bottom - 1, rows_ - 1),
        .right = std::min(right - 1, cols_ - 1),
    };
}

// Applies change to the cells in place. Both ends are inclusive and must already lie on the
// screen, as rectangleFromParameters leaves them; nothing is checked here.
template <typename Change>
void Terminal::rewriteRectangle(const Rectangle& area, Change&& change)
{
    Buffer& buffer = *buffer_;
    for (std::int64_t row = area.top; row <= area.bottom; ++row) {
        BufferLine& line = buffer.lines()[buffer.yBase() + row];
        for (std::int64_t col = area.left; col <= area.right; ++col)
            line.update(col, change);
    }
    // The host redraws only rows marked as changed.
    extendRefreshRange(buffer, area.top);
    extendRefreshRange(buffer, area.bottom);
}

void Terminal::copyRectangularArea(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> collect)
{
    if (!collectedIs(collect, '$'))
        return;
    // Source top, left, bottom, right, page; destination top, left, page. Missing or 0: default.
    std::array<std::int64_t, 8> values { 1, 1, rows_, cols_, 1, 1, 1, 1 };
    // Zeros become defaults here because rectangleFromParameters takes a bottom or right of 0
    // literally and would report an empty area.
    for (std::size_t k = 0; k < values.size() && k < parameters.size(); ++k) {
        if (parameters[k] != 0)
            values[k] = parameters[k];
    }
    if (values[4] != 1 || values[7] != 1)
        return;
    const auto source = rectangleFromParameters(std::span<const std::int64_t>(values).first(4), 0, 4);
    if (!source)
        return;
    Buffer& buffer = *buffer_;
    const std::int64_t destinationRow = std::min(values[5] - 1, rows_ - 1);
    const std::int64_t destinationCol = std::min(values[6] - 1, cols_ - 1);
    // The width is cut at the right edge of the screen. On 80 columns, source columns 1 to 40
    // copied to column 61 give min(40, 80 - 60) = 20 columns.
    const std::int64_t width = std::min(source->right - source->left + 1, cols_ - destinationCol);

    // Everything is read before anything is written, so overlapping areas copy correctly.
    std::vector<std::vector<CharData>> block;
    for (std::int64_t row = source->top; row <= source->bottom; ++row) {
        // The source lines are only looked at, so read() is enough; the writable subscript is kept
        // for lines about to change.
        const BufferLine& line = buffer.lines().read(buffer.yBase() + row);
        std::vector<CharData>& cells = block.emplace_back();
        cells.reserve(static_cast<std::size_t>(width));
        for (std::int64_t k = 0; k < width; ++k)
            cells.push_back(line[source->left + k]);
    }
    std::int64_t lastRow = -1;
    // Rows that would land below the screen are dropped, so lastRow stops at the last row written
    // and the refresh range goes no further.
    for (std::size_t k = 0; k < block.size() && destinationRow + static_cast<std::int64_t>(k) < rows_; ++k) {
        lastRow = destinationRow + static_cast<std::int64_t>(k);
        BufferLine& line = buffer.lines()[buffer.yBase() + lastRow];
        for (std::int64_t c = 0; c < width; ++c)
            line.set(destinationCol + c, block[k][static_cast<std::size_t>(c)]);
    }
    if (lastRow >= 0) {
        extendRefreshRange(buffer, destinationRow);
        extendRefreshRange(buffer, lastRow);
    }
}

void Terminal::eraseRectangularArea(std::span<const std::int64_t> parameters)
{
    const auto area = rectangleFromParameters(parameters, 0, parameters.size());
    if (!area)
        return;
    // The blank carries the whole current attribute, not just the background that eraseCell gives
    // the column operations.
    const CharData blank { .code = ' ', .width = 1, .attribute = curAttr };
    rewriteRectangle(*area, [&](CharData& cell) { cell = blank; });
}

void Terminal::rewriteRectangleCells(std::span<const std::int64_t> parameters)
{
    const auto area = rectangleFromParameters(parameters, 0, parameters.size());
    if (!area)
        return;
    // Only a character and a width are passed, no attribute, whereas eraseRectangularArea replaces
    // the whole cell.
    rewriteRectangle(*area, [](CharData& cell) { cell.set(' ', 1); });
}

void Terminal::fillRectangularArea(std::span<const std::int64_t> parameters)
{
    // The fill character comes first, so the rectangle starts at index 1: 42;2;3;4;5 puts '*' in
    // columns 3 to 5 of rows 2 to 4.
    const auto area = rectangleFromParameters(parameters, 1, parameters.size());
    if (!area)
        return;
    const std::int64_t character = parameters.empty() ? 0 : parameters[0];
    const CharData fill {
        .code = static_cast<std::int32_t>(CharData::isValidScalar(character) ? character : ' '),
        .width = 1,
        .attribute = curAttr,
    };
    rewriteRectangle(*area, [&](CharData& cell) { cell = fill; });
}

void Terminal::insertColumns(std::span<const std::int64_t> parameters)
{
    Buffer& buffer = *buffer_;
    const std::int64_t x = buffer.x();
    const std::int64_t edge = rightLimit();
    if ((marginMode && x < buffer.marginLeft()) || x > edge)
        return;
    // At most the columns from the cursor to edge can be inserted: with x 10 and edge 79 that is
    // 70.
    const std::int64_t count = std::min(countParameter(parameters), edge - x + 1);
    // The current background, as an erase leaves it: an inverted blank would draw as a block.
    const CharData blank = eraseCell();
    for (std::int64_t row = buffer.scrollTop(); row <= buffer.scrollBottom(); ++row) {
        BufferLine& line = buffer.lines()[buffer.yBase() + row];
        line.insertCells(x, count, edge, blank);
        // Once its cells have shifted, the row no longer continues the text of the row above.
        line.isWrapped = false;
        line.advanceGeneration();
    }
    extendRefreshRange(buffer, buffer.scrollTop());
    extendRefreshRange(buffer, buffer.scrollBottom());
}

void Terminal::deleteColumns(std::span<const std::int64_t> parameters)
{
    Buffer& buffer = *buffer_;
    const std::int64_t x = buffer.x();
    const std::int64_t y = buffer.y();
    // An x equal to cols is the pending-wrap position, which has no column under it to delete.
    if (y < buffer.scrollTop() || y > buffer.scrollBottom() || x == buffer.cols())
        return;
    if (marginMode && (x < buffer.marginLeft() || x > buffer.marginRight()))
        return;
    const std::int64_t right = rightLimit();
    // The modulo keeps from within 0 to right, so the limit on count is at least 1. With x 10 and
    // right 79, from is 10 and the limit 70.
    const std::int64_t from = x % (right + 1);
    const std::int64_t count = std::min(countParameter(parameters), right - from + 1);
    // Same attribute as eraseCell, but with a space as the character where eraseCell has code 0.
    const CharData blank { .code = ' ', .width = 1, .attribute = eraseCell().attribute };
    for (std::int64_t row = buffer.scrollTop(); row <= buffer.scrollBottom(); ++row) {
        BufferLine& line = buffer.lines()[buffer.yBase() + row];
        line.deleteCells(from, count, right, blank);
        line.isWrapped = false;
        line.advanceGeneration();
    }
    extendRefreshRange(buffer, buffer.scrollTop());
    extendRefreshRange(buffer, buffer.scrollBottom());
}

void Terminal::csiX(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> collect)
{
    if (collectedIs(collect, '$')) {
        fillRectangularArea(parameters);
        return;
    }
    log("Not implemented CSI x with collect: collect=" + listText(collect) + " and pars=" + listText(parameters));
}

void Terminal::csiZ(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> collect)
{
    // Other collected bytes are ignored without a log entry, unlike in csiX.
    if (collectedIs(collect, '$'))
        eraseRectangularArea(parameters);
    else if (collectedIs(collect, '\''))
        logUnconditionally("TODO: Enable Locator Reporting (DECELR)");
}

void Terminal::csiOpenBrace(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> collect)
{
    if (collectedIs(collect, '$')) {
        rewriteRectangleCells(parameters);
        return;
    }
    log("CSI # { not implemented - XTPUSHSGR with " + listText(parameters));
}

void Terminal::csiCloseBrace(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> collect)
{
    if (collectedIs(collect, '\'')) {
        insertColumns(parameters);
        return;
    }
    log("CSI # } not implemented- XTPOPSGR with " + listText(parameters));
}

} // namespace Marrowick
