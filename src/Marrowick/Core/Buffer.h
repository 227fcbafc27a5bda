#pragma once

#include "Marrowick/Core/CharSets.h"

#include "Marrowick/Core/Attribute.h"
#include "Marrowick/Core/BufferLine.h"
#include "Marrowick/Core/CharData.h"
#include "Marrowick/Core/CircularBufferLineList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Marrowick {

// The number of cells a line of a wrapped group contributes to its logical line at width
// `width`: the trimmed length for the group's last line (`next` absent), else the full width,
// or one less when the last column is a blank left over from a wide character that wrapped to
// `next`.
std::int64_t getWrappedLineTrimmedLength(const BufferLine& line, const BufferLine* next, std::int64_t width);

// One screen of a terminal with its history: the line ring (scrollback lines, then the screen
// rows), the cursor, the scroll region, margins, tab stops, the saved cursor state and copies of
// the terminal modes that printing consults.
//
// Rows: an absolute row indexes `lines()` (0 = oldest line held). Screen row r is absolute row
// `yBase() + r`; view row r is absolute row `yDisp() + r`. The cursor (`x()`, `y()`) is a column
// and a screen row; `x()` one past the right limit is the pending-wrap position.
//
// The ring's factory and callbacks refer to this object, so a buffer is neither copied nor
// moved: hold it by pointer. `snapshot()` makes the cheap copy that synchronized output shows.
class Buffer {
public:
    using CharsetMap = CharSets::Table;

    // New lines that narrowing inserts after a group: `start` is the row the first of them takes
    // in the final ring. A record with `isNull` set ends a list.
    struct InsertionSet {
        std::vector<std::shared_ptr<BufferLine>> lines;
        std::int64_t start = 0;
        bool isNull = false;
    };

    // Position of the character written last: absolute row, column, and the buffer's size then.
    struct LastBufferStorage {
        std::int64_t y = 0;
        std::int64_t x = 0;
        std::int64_t cols = 0;
        std::int64_t rows = 0;
        friend bool operator==(const LastBufferStorage&, const LastBufferStorage&) = default;
    };

    // Longest ring a buffer keeps (the largest 32-bit signed value).
    static constexpr std::int64_t maximumRingLength = 2147483647;

    // The ring starts empty; `fillViewportRows` adds the screen rows. The terminal installs
    // `scroll` right after creating the buffer.
    Buffer(std::int64_t cols, std::int64_t rows, std::int64_t tabStopWidth, std::optional<std::int64_t> scrollbackLimit);
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    // A frozen copy for synchronized output: same size, scrollback limit, view and cursor
    // positions, region, margins, tab stops and saved cursor; its ring shares this one's slot
    // blocks and so every line object (no cell is copied, and the cost does not grow with the
    // scrollback). Writes on either side afterwards copy the block and clone the line they
    // touch, so neither sees the other's changes. Its mode copies, current attribute and
    // `lastBufferStorage` are those of a new buffer, and `scroll` is not installed; it counts
    // its lines with images when first asked.
    std::unique_ptr<Buffer> snapshot() const;
    // The same into `copy`, a buffer made by `snapshot()` before (one copy serves one update after
    // another); false, with nothing changed, when its size or scrollback limit differ.
    bool snapshotInto(Buffer& copy) const;

    CircularBufferLineList& lines() { return lines_; }
    const CircularBufferLineList& lines() const { return lines_; }

    std::int64_t cols() const { return cols_; }
    std::int64_t rows() const { return rows_; }

    // Cursor and region setters ignore negative values.
    std::int64_t x() const { return x_; }
    void setX(std::int64_t value) { if (value >= 0) x_ = value; }
    std::int64_t y() const { return y_; }
    void setY(std::int64_t value)
    {
        if (value < 0)
            return;
        if (value != y_)
            wrappedIntoLine_.reset();
        y_ = value;
    }
    // The cursor's line is the one it wrapped into at the right edge and has not left since: a
    // line editor that erases it there is redrawing the rest of the line it writes.
    bool cursorOnLineItWrappedInto() const { return wrappedIntoLine_ == linesTop + yBase_ + y_; }
    std::int64_t yDisp() const { return yDisp_; }
    void setYDisp(std::int64_t value) { if (value >= 0) yDisp_ = value; }
    std::int64_t scrollTop() const { return scrollTop_; }
    void setScrollTop(std::int64_t value) { if (value >= 0) scrollTop_ = value; }
    std::int64_t scrollBottom() const { return scrollBottom_; }
    void setScrollBottom(std::int64_t value) { if (value >= 0) scrollBottom_ = value; }
    // These take any value.
    std::int64_t yBase() const { return yBase_; }
    void setYBase(std::int64_t value) { yBase_ = value; }
    std::int64_t marginLeft() const { return marginLeft_; }
    void setMarginLeft(std::int64_t value) { marginLeft_ = value; }
    std::int64_t marginRight() const { return marginRight_; }
    void setMarginRight(std::int64_t value) { marginRight_ = value; }

    std::int64_t xDisp = 0;
    std::int64_t xBase = 0;
    std::int64_t linesTop = 0;
    // Entry c is true when column c holds a tab stop; `cols()` entries.
    std::vector<bool> tabStops;
    std::int64_t savedX = 0;
    std::int64_t savedY = 0;
    bool savedOriginMode = false;
    bool savedMarginMode = false;
    bool savedWraparound = false;
    bool savedReverseWraparound = false;
    Attribute savedAttr = Attribute::defaultAttribute;
    std::optional<CharsetMap> savedCharset;
    // True exactly when the buffer keeps history (and reflows on resize).
    bool hasScrollback = false;
    std::optional<std::int64_t> scrollback;
    // Fixed at creation; printing fills spacers and insert-mode blanks with the erase cell of
    // the printed cell's background instead, so they never draw as inverted blocks.
    Attribute curAttr = Attribute::defaultInvertedAttribute;
    // Copies of the terminal's insert, left/right margin and auto-wrap modes.
    bool insertMode = false;
    bool marginMode = false;
    bool wraparound = false;
    // Scrolls the screen up one line for printing; `isWrapped` marks the incoming line as a
    // continuation. Until the terminal installs its own, calling it is an internal fault that is
    // logged and does nothing.
    std::function<void(bool isWrapped)> scroll;
    LastBufferStorage lastBufferStorage;

    // Fills an empty ring with `rows()` blank lines of the attribute; does nothing otherwise.
    void fillViewportRows(const Attribute& attribute = Attribute::defaultAttribute);
    // A new empty ring; cursor, view, region and margins reset. Tab stops, saved cursor, size,
    // scrollback and modes stay.
    void clear();
    // Saved cursor state and margins back to their initial values.
    void softReset();
    // Ring length for that many screen rows: the rows plus the scrollback, capped at
    // `maximumRingLength`; only the rows without scrollback.
    std::int64_t getCorrectBufferLength(std::int64_t rows) const;
    // New scrollback limit; a shorter ring drops the oldest lines and moves yBase, yDisp and
    // savedY up by the number dropped (never below 0).
    void setScrollback(std::optional<std::int64_t> limit);

    // Regular stops every `tabWidth` columns: from column 0 when `from` is -1, else continuing
    // the pattern that reaches `from` (used after the width grew).
    void resetTabStops(std::int64_t from, std::int64_t tabWidth);
    void setTabStop(std::int64_t col);
    void clearTabStop(std::int64_t col);
    // Nearest stop left of the column (-1 = cursor column); 0 when there is none.
    std::int64_t previousTabStop(std::int64_t from = -1) const;
    // Next stop right of the column (-1 = cursor column), at most the right margin (when asked
    // for) or the last column.
    std::int64_t nextTabStop(std::int64_t from = -1, bool withinMargins = false) const;

    std::int64_t linesWithImagesCount() const
    {
        if (imagesUncounted_) [[unlikely]]
            countLinesWithImages();
        return linesWithImagesCount_;
    }
    bool hasLinesWithImages() const { return linesWithImagesCount() > 0; }
    // Detaches the images of the line at an absolute row.
    void clearImages(std::int64_t atLine);
    // Appends an image to the line at an absolute row inside the ring (the list is created when
    // absent); the line gets a new generation and, when it held none, counts among the lines
    // with images.
    void attachImage(std::shared_ptr<TerminalImage> image, std::int64_t atLine);
    // Keeps the images of the line at an absolute row that `keep` accepts; the list becomes
    // absent when none is left. Returns whether the line changed.
    bool filterImages(std::int64_t atLine, const std::function<bool(const std::shared_ptr<TerminalImage>&)>& keep);
    // Sets the count to the number of lines in the ring that carry images (after a reflow).
    void recountLinesWithImages();

    // A new line of `cols()` empty cells with the attribute and the wrapped flag.
    std::shared_ptr<BufferLine> getBlankLine(const Attribute& attribute, bool isWrapped = false) const;
    // A space cell with the attribute (`Attribute::defaultInvertedAttribute` when absent).
    CharData getWhitespaceCell(std::optional<Attribute> attribute = std::nullopt) const;
    // The cell at a column of a view row; CharData::nullCell outside the line.
    CharData getChar(std::int64_t col, std::int64_t row) const;
    // The cell at a column of an absolute row; CharData::nullCell outside the line or the ring.
    CharData getCharAtAbsoluteRow(std::int64_t col, std::int64_t absoluteRow) const;

    // Prints one cell (width 1 or 2) at the cursor: wraps or stays in pending wrap at the right
    // limit, shifts in insert mode, writes the spacer after a wide character.
    void insertCharacter(const CharData& cell);
    // Prints a run of printable ASCII bytes at the cursor, whole stretches per line. Returns the
    // number of bytes consumed: 0 in insert mode; fewer than given when auto-wrap is off and the
    // cursor reached the right limit (the caller prints the rest cell by cell).
    std::int64_t insertAsciiRun(std::span<const std::uint8_t> bytes, const Attribute& attribute);

    // Brings the buffer to a new size (at least 2 columns and 1 row). Rows move between the
    // screen and the scrollback so that the cursor stays on its line; margins, region, cursor,
    // saved column and tab stops follow. A buffer with scrollback re-wraps its text above the
    // cursor's line at the new width; the cursor's line and the rows below it, which the
    // program draws in place relative to the cursor, keep their breaks and are cut when
    // narrowed. One without scrollback keeps longer lines as they are.
    void resize(std::int64_t cols, std::int64_t rows);

    // The lengths a wrapped group's lines take when re-wrapped from `oldCols` to `newCols`
    // (narrower): full lines, one cell shorter where a wide character would be split.
    static std::vector<std::int64_t> reflowSmallerGetNewLineLengths(
        std::span<const BufferLine* const> group, std::int64_t oldCols, std::int64_t newCols);

private:
    // Printing's rules (the right limit, wrapping) live there.
    friend class BufferWriter;

    void installRingHooks();
    // Settles a count left open by `snapshot()`.
    void countLinesWithImages() const;
    // A line gained (+1) or lost (-1) its images.
    void adjustLinesWithImages(std::int64_t delta);

    // Resize steps; `cols_` and `rows_` still hold the old size while they run.
    void resizeRows(std::int64_t newCols, std::int64_t newRows);
    void reflowLarger(std::int64_t oldCols, std::int64_t newCols, std::int64_t newRows);
    void reflowSmaller(std::int64_t oldCols, std::int64_t newCols, std::int64_t newRows);
    // Joins every group above the cursor's line into its first lines and lists the emptied
    // lines as (row, count) pairs in row order.
    std::vector<std::pair<std::int64_t, std::int64_t>> reflowLargerGetLinesToRemove(
        std::int64_t oldCols, std::int64_t newCols, std::int64_t cursorRow);
    // Lays out the ring once: the old lines with each record's lines after its group, the
    // `dropAtBottom` newest lines of that order removed, the oldest falling out when it is full.
    void reflowSmallerInsertLines(
        const std::vector<InsertionSet>& toInsert, std::int64_t countToInsert, std::int64_t dropAtBottom);
    void ensureScreenFits(std::int64_t newCols, std::int64_t newRows);
    std::int64_t rightLimit() const { return marginMode ? marginRight_ : cols_ - 1; }
    std::int64_t leftReturnColumn() const { return marginMode ? marginLeft_ : 0; }
    void wrapCursor();

    std::int64_t cols_;
    std::int64_t rows_;
    CircularBufferLineList lines_;
    std::int64_t yDisp_ = 0;
    std::int64_t x_ = 0;
    std::int64_t y_ = 0;
    std::int64_t yBase_ = 0;
    // The line the cursor last wrapped into, counted from the first line the buffer ever held;
    // forgotten once the cursor moves to another row.
    std::optional<std::int64_t> wrappedIntoLine_;
    mutable std::int64_t linesWithImagesCount_ = 0;
    // A snapshot counts its lines with images when first asked: counting visits every line,
    // which taking the snapshot must not.
    mutable bool imagesUncounted_ = false;
    std::int64_t scrollBottom_;
    std::int64_t scrollTop_ = 0;
    std::int64_t marginLeft_ = 0;
    std::int64_t marginRight_;
};

} // namespace Marrowick
