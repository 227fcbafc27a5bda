/*
 * Holds a terminal screen with its scrollback in a ring of lines, together with the cursor,
 * margins, tab stops and saved state. The ring reports pushed, recycled and rearranged lines
 * through hooks, which keep a count of the lines that carry images. That count is either adjusted
 * step by step or marked as owed and taken afresh later. Code that replaces the ring must install
 * the hooks again, and the ring's capacity follows from the row count and the scrollback limit.
 */
#include "Marrowick/Core/Buffer.h"

#include "Marrowick/Core/Log.h"

#include <algorithm>

namespace Marrowick {

// The ring's length is computed from hasScrollback and scrollback, so both must be initialised
// before lines_. The placeholder scroll callback reports a failure if it is called before the
// owner sets a real one.
Buffer::Buffer(std::int64_t cols, std::int64_t rows, std::int64_t tabStopWidth,
    std::optional<std::int64_t> scrollbackLimit)
    : hasScrollback(scrollbackLimit.has_value())
    , scrollback(scrollbackLimit)
    , scroll([](bool) { consistencyFailure("This should be set after creating a buffer"); })
    , cols_(cols)
    , rows_(rows)
    , lines_(getCorrectBufferLength(rows))
    , scrollBottom_(rows - 1)
    , marginRight_(cols - 1)
{
    installRingHooks();
    resetTabStops(-1, tabStopWidth);
}

void Buffer::installRingHooks()
{
    // The ring lives inside this buffer, so the hooks can never outlive it.
    lines_.makeEmpty = [this](std::int64_t) { return BufferLine::make(cols_); };
    // The count is of lines with images, not of images, so a pushed or recycled line changes it by
    // one at most.
    lines_.onLinePushed = [this](bool hasImages) {
        if (hasImages)
            adjustLinesWithImages(1);
    };
    lines_.onLineRecycled = [this](bool hadImages) {
        if (hadImages)
            adjustLinesWithImages(-1);
    };
    // Without images there is nothing to recount; with them, count again when next asked.
    lines_.onLinesRearranged = [this] {
        if (linesWithImagesCount_ != 0)
            imagesUncounted_ = true;
    };
}

void Buffer::adjustLinesWithImages(std::int64_t delta)
{
    // A count still owed is taken from the lines as they will be when asked, which already
    // includes this change.
    if (!imagesUncounted_)
        linesWithImagesCount_ += delta;
}

// Settles an owed count; from here on single changes are added to it again.
void Buffer::countLinesWithImages() const
{
    linesWithImagesCount_ = lines_.countLinesWithImages();
    imagesUncounted_ = false;
}

std::unique_ptr<Buffer> Buffer::snapshot() const
{
    // The tab width of 1 is a throwaway, since the stops are overwritten by the copying below.
    auto copy = std::make_unique<Buffer>(cols_, rows_, 1, scrollback);
    snapshotInto(*copy);
    return copy;
}

bool Buffer::snapshotInto(Buffer& copy) const
{
    // A copy of another size or limit is refused before anything in it has changed.
    if (copy.cols_ != cols_ || copy.rows_ != rows_ || copy.scrollback != scrollback)
        return false;
    copy.xDisp = xDisp;
    copy.yDisp_ = yDisp_;
    copy.xBase = xBase;
    copy.linesTop = linesTop;
    copy.yBase_ = yBase_;
    copy.x_ = x_;
    copy.y_ = y_;
    copy.scrollTop_ = scrollTop_;
    copy.scrollBottom_ = scrollBottom_;
    copy.tabStops = tabStops;
    copy.savedX = savedX;
    copy.savedY = savedY;
    copy.savedOriginMode = savedOriginMode;
    copy.savedMarginMode = savedMarginMode;
    copy.savedWraparound = savedWraparound;
    copy.savedReverseWraparound = savedReverseWraparound;
    copy.marginLeft_ = marginLeft_;
    copy.marginRight_ = marginRight_;
    copy.savedAttr = savedAttr;
    copy.savedCharset = savedCharset;

    // The assignment below replaces the ring, so the copy's own capacity is remembered and put
    // back.
    const std::int64_t length = copy.lines_.maxLength();
    copy.lines_ = lines_.sharedCopy();
    copy.lines_.setMaxLength(length);
    // The hooks capture the buffer they serve, so they must be bound to the copy rather than the
    // source.
    copy.installRingHooks();
    copy.linesWithImagesCount_ = 0;
    // Marks the count as owed, so it is taken from the copied lines instead of being carried over.
    copy.imagesUncounted_ = true;
    return true;
}

void Buffer::fillViewportRows(const Attribute& attribute)
{
    // Fills only an empty ring; existing lines are left alone.
    if (lines_.count() > 0)
        return;
    const CharData fill{.code = 0, .width = 1, .attribute = attribute};
    for (std::int64_t row = 0; row < rows_; ++row)
        lines_.push(BufferLine::make(cols_, fill, false));
}

// Empties the screen and scrollback and restores full margins, but keeps the tab stops and the
// saved cursor state.
void Buffer::clear()
{
    yDisp_ = 0;
    linesTop = 0;
    wrappedIntoLine_.reset();
    xBase = 0;
    x_ = 0;
    y_ = 0;
    yBase_ = 0;
    lines_ = CircularBufferLineList(getCorrectBufferLength(rows_));
    // The new ring starts without this buffer's hooks, and without them it could neither make
    // blank lines of the right width nor keep the image count.
    installRingHooks();
    linesWithImagesCount_ = 0;
    imagesUncounted_ = false;
    scrollTop_ = 0;
    scrollBottom_ = rows_ - 1;
    marginLeft_ = 0;
    marginRight_ = cols_ - 1;
}

// Resets the saved cursor state and the left and right margins; the lines, the cursor and the
// scroll region stay as they are.
void Buffer::softReset()
{
    savedAttr = Attribute::defaultAttribute;
    savedY = 0;
    savedX = 0;
    savedCharset.reset();
    marginRight_ = cols_ - 1;
    marginLeft_ = 0;
    savedOriginMode = false;
    savedMarginMode = false;
    savedWraparound = false;
    savedReverseWraparound = false;
}

std::int64_t Buffer::getCorrectBufferLength(std::int64_t rows) const
{
    if (!hasScrollback)
        return rows;
    // A negative limit would leave no room for the screen itself.
    const std::int64_t limit = std::max<std::int64_t>(scrollback.value_or(0), 0);
    // Compares by subtraction so that a huge limit cannot overflow rows + limit. With 24 rows, a
    // limit of 1000 gives 1024 and a negative one gives 24.
    if (limit >= maximumRingLength - std::min(rows, maximumRingLength))
        return maximumRingLength;
    return rows + limit;
}

void Buffer::setScrollback(std::optional<std::int64_t> limit)
{
    scrollback = limit;
    hasScrollback = limit.has_value();
    const std::int64_t length = getCorrectBufferLength(rows_);
    const std::int64_t current = lines_.maxLength();
    if (length == current)
        return;
    // Shrinking discards the oldest lines and moves the row positions down by as many. With 24
    // rows and 1024 lines, a new limit of 100 gives a length of 124, so 900 lines go and a yBase_
    // of 1000 becomes 100.
    if (length < current) {
        const std::int64_t dropped = lines_.count() - length;
        if (dropped > 0) {
            lines_.dropOldest(dropped);
            yBase_ = std::max<std::int64_t>(yBase_ - dropped, 0);
            yDisp_ = std::max<std::int64_t>(yDisp_ - dropped, 0);
            savedY = std::max<std::int64_t>(savedY - dropped, 0);
        }
    }
    lines_.setMaxLength(length);
}

// Passing -1 clears all stops and starts at column 0; another column keeps the existing stops and
// carries the pattern on from the stop at or before it. Widening from 80 to 100 columns with from
// = 80 and width 8 finds 72, then sets 80, 88 and 96.
void Buffer::resetTabStops(std::int64_t from, std::int64_t tabWidth)
{
    std::int64_t first = 0;
    if (from == -1) {
        tabStops.assign(static_cast<std::size_t>(std::max<std::int64_t>(cols_, 0)), false);
    } else {
        tabStops.resize(static_cast<std::size_t>(std::max<std::int64_t>(cols_, 0)), false);
        if (cols_ <= 0)
            return;
        const std::int64_t col = std::clamp<std::int64_t>(from, 0, cols_ - 1);
        first = tabStops[static_cast<std::size_t>(col)] ? from : previousTabStop(col);
    }
    if (first < 0 || first >= cols_)
        return;
    if (tabWidth < 1) {
        // No period to repeat: only the first stop.
        tabStops[static_cast<std::size_t>(first)] = true;
        return;
    }
    for (std::int64_t col = first; col < cols_; col += tabWidth)
        tabStops[static_cast<std::size_t>(col)] = true;
}

void Buffer::setTabStop(std::int64_t col)
{
    if (col >= 0 && col < static_cast<std::int64_t>(tabStops.size()))
        tabStops[static_cast<std::size_t>(col)] = true;
}

void Buffer::clearTabStop(std::int64_t col)
{
    if (col >= 0 && col < static_cast<std::int64_t>(tabStops.size()))
        tabStops[static_cast<std::size_t>(col)] = false;
}

// Looks strictly to the left, with -1 meaning the cursor column. With stops every 8 columns, 16
// gives 8 and 5 gives 0; where no stop is found the result is 0.
std::int64_t Buffer::previousTabStop(std::int64_t from) const
{
    const std::int64_t col = from == -1 ? x_ : from;
    std::int64_t result = col < 0 ? col : 0;
    for (std::int64_t i = std::min<std::int64_t>(col, static_cast<std::int64_t>(tabStops.size())) - 1; i >= 0; --i) {
        if (tabStops[static_cast<std::size_t>(i)]) {
            result = i;
            break;
        }
    }
    return std::min(result, cols_ - 1);
}

// Looks strictly to the right and settles for the limit when no stop comes before it. In 80
// columns with stops every 8, 8 gives 16 and 75 gives 79.
std::int64_t Buffer::nextTabStop(std::int64_t from, bool withinMargins) const
{
    const std::int64_t col = from == -1 ? x_ : from;
    const std::int64_t limit = withinMargins ? marginRight_ : cols_ - 1;
    const auto size = static_cast<std::int64_t>(tabStops.size());
    std::int64_t i = col + 1;
    while (i < limit && !(i >= 0 && i < size && tabStops[static_cast<std::size_t>(i)]))
        ++i;
    return std::min(i, limit);
}

void Buffer::clearImages(std::int64_t atLine)
{
    // Checked through read first, so a line without images is not opened for writing and its
    // generation does not advance.
    if (!lines_.read(atLine).images)
        return;
    BufferLine& line = lines_[atLine];
    line.images.reset();
    line.advanceGeneration();
    adjustLinesWithImages(-1);
}

void Buffer::attachImage(std::shared_ptr<TerminalImage> image, std::int64_t atLine)
{
    if (atLine < 0 || atLine >= lines_.count())
        return;
    BufferLine& line = lines_[atLine];
    // Only the first image on a line raises the count.
    if (!line.images) {
        line.images.emplace();
        adjustLinesWithImages(1);
    }
    line.images->push_back(std::move(image));
    line.advanceGeneration();
}

bool Buffer::filterImages(std::int64_t atLine, const std::function<bool(const std::shared_ptr<TerminalImage>&)>& keep)
{
    const BufferLine& current = lines_.read(atLine);
    // Returns early when every image is kept. Otherwise keep runs again on the images below, so it
    // must give the same answer both times.
    if (!current.images || std::all_of(current.images->begin(), current.images->end(), keep))
        return false;
    BufferLine& line = lines_[atLine];
    std::erase_if(*line.images, [&](const auto& image) { return !keep(image); });
    // An emptied list is removed altogether, because a line counts as having images when the list
    // exists.
    if (line.images->empty()) {
        line.images.reset();
        adjustLinesWithImages(-1);
    }
    line.advanceGeneration();
    return true;
}

void Buffer::recountLinesWithImages()
{
    countLinesWithImages();
}

std::shared_ptr<BufferLine> Buffer::getBlankLine(const Attribute& attribute, bool isWrapped) const
{
    return BufferLine::make(cols_, CharData{.code = 0, .width = 1, .attribute = attribute}, isWrapped);
}

// Holds a real space, unlike the code 0 of a blank line, and falls back to the inverted default
// attribute when none is given.
CharData Buffer::getWhitespaceCell(std::optional<Attribute> attribute) const
{
    return CharData{.code = ' ', .width = 1, .attribute = attribute.value_or(Attribute::defaultInvertedAttribute)};
}

CharData Buffer::getChar(std::int64_t col, std::int64_t row) const
{
    return getCharAtAbsoluteRow(col, yDisp_ + row);
}

CharData Buffer::getCharAtAbsoluteRow(std::int64_t col, std::int64_t absoluteRow) const
{
    // Rows outside the ring hold no cells; reading them must not plant lines there.
    if (absoluteRow < 0 || absoluteRow >= lines_.count())
        return CharData::nullCell;
    const BufferLine& line = lines_.read(absoluteRow);
    // Tests the line's own length, which need not equal the buffer's column count.
    if (col < 0 || col >= line.dataSize())
        return CharData::nullCell;
    return line[col];
}

} // namespace Marrowick
