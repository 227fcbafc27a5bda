// Re-wrapping a buffer's text at a new width: wrapped groups are joined for a wider screen and
// split for a narrower one. Cells move inside the lines that already exist (plus the few new
// ones), and the ring is re-laid once at the end.
//
// The screen follows the cursor's line: lines removed or added above it move the cursor with
// them, lines removed or added below it leave it where it is.
#include "Marrowick/Core/Buffer.h"

#include "Marrowick/Core/Log.h"

#include <algorithm>
#include <numeric>

namespace Marrowick {

std::int64_t getWrappedLineTrimmedLength(const BufferLine& line, const BufferLine* next, std::int64_t width)
{
    if (!next)
        return line.trimmedLength();
    // A blank last column before a line that starts with a wide character is the gap that
    // character left when it wrapped; it is not part of the text.
    if (!line.hasContent(width - 1) && line.width(width - 1) == 1 && next->width(0) == 2)
        return width - 1;
    return width;
}

namespace {

using Group = std::vector<BufferLine*>;

std::span<const BufferLine* const> view(const Group& group)
{
    return {group.data(), group.size()};
}

std::vector<std::int64_t> wrappedLengths(std::span<const BufferLine* const> group, std::int64_t width)
{
    std::vector<std::int64_t> lengths(group.size());
    for (std::size_t i = 0; i < group.size(); ++i)
        lengths[i] = getWrappedLineTrimmedLength(*group[i], i + 1 < group.size() ? group[i + 1] : nullptr, width);
    return lengths;
}

// Lengths of the group's text re-wrapped at `newCols`; `sourceLengths` are its lines' wrapped
// trimmed lengths at the old width. A line whose last cell would be a wide character ends one
// cell early so that the character moves whole to the next line.
std::vector<std::int64_t> newLineLengths(std::span<const BufferLine* const> group,
    std::span<const std::int64_t> sourceLengths, std::int64_t newCols)
{
    const std::int64_t needed = std::accumulate(sourceLengths.begin(), sourceLengths.end(), std::int64_t{0});
    std::vector<std::int64_t> lengths;
    std::int64_t sc = 0;
    std::size_t line = 0;
    std::int64_t available = 0;
    while (available < needed) {
        if (needed - available < newCols) {
            lengths.push_back(needed - available);
            break;
        }
        sc += newCols;
        while (line < group.size() && sc > sourceLengths[line]) {
            sc -= sourceLengths[line];
            ++line;
        }
        const bool wide = line < group.size() && (*group[line])[sc - 1].width == 2;
        if (wide)
            --sc;
        const std::int64_t length = wide ? newCols - 1 : newCols;
        lengths.push_back(length);
        available += length;
    }
    return lengths;
}

// Moves the cells of a group up into its first lines at the wider width and clears what
// follows them. Returns how many lines at the end of the group are left without text.
std::int64_t joinGroup(const Group& group, std::int64_t oldCols, std::int64_t newCols)
{
    const std::size_t n = group.size();
    const std::vector<std::int64_t> sourceLengths = wrappedLengths(view(group), oldCols);
    std::size_t dest = 0;
    std::int64_t dc = sourceLengths[0];
    std::size_t src = 1;
    std::int64_t sc = 0;
    while (src < n) {
        if (dest >= n) {
            consistencyFailure("Marrowick: joining wrapped lines ran past the group");
            dest = n - 1;
            dc = std::min(group[dest]->dataSize(), newCols);
            break;
        }
        const std::int64_t sl = sourceLengths[src];
        const std::int64_t count = std::max<std::int64_t>(std::min(sl - sc, newCols - dc), 0);
        group[dest]->copyCells(*group[src], sc, dc, count);
        dc += count;
        if (dc == newCols) {
            ++dest;
            dc = 0;
        }
        sc += count;
        if (sc == sl) {
            ++src;
            sc = 0;
        }
        // A wide character never ends a line: it starts the next one instead.
        if (dc == 0 && dest > 0 && dest < n && group[dest - 1]->width(newCols - 1) == 2) {
            BufferLine& before = *group[dest - 1];
            group[dest]->set(0, before[newCols - 1]);
            dc = 1;
            before.set(newCols - 1, CharData::nullCell);
        }
    }
    dest = std::min(dest, n - 1);
    BufferLine& last = *group[dest];
    last.replaceCells(dc, std::min(last.dataSize(), newCols), CharData::nullCell);

    std::int64_t removable = 0;
    for (std::size_t i = n - 1; i >= 1; --i) {
        if (i > dest || group[i]->trimmedLength() == 0)
            ++removable;
        else
            break;
    }
    return removable;
}

// Moves the cells of a group down, from its end, so that line i holds lengths[i] cells. The
// first `sourceCount` lines hold the text; the rest are new empty lines.
void splitGroup(const Group& group, std::int64_t sourceCount, std::span<const std::int64_t> sourceLengths,
    std::span<const std::int64_t> lengths)
{
    auto d = static_cast<std::int64_t>(lengths.size()) - 1;
    std::int64_t dc = lengths[static_cast<std::size_t>(d)];
    std::int64_t s = sourceCount - 1;
    std::int64_t sc = sourceLengths[static_cast<std::size_t>(s)];
    while (s >= 0) {
        if (d < 0) {
            consistencyFailure("Marrowick: re-wrapping ran out of lines while moving cells");
            return;
        }
        const std::int64_t count = std::min(sc, dc);
        group[static_cast<std::size_t>(d)]->copyCells(*group[static_cast<std::size_t>(s)], sc - count, dc - count, count);
        dc -= count;
        if (dc == 0) {
            --d;
            dc = d >= 0 ? lengths[static_cast<std::size_t>(d)] : 0;
        }
        sc -= count;
        if (sc == 0) {
            --s;
            sc = s >= 0 ? sourceLengths[static_cast<std::size_t>(s)] : 0;
        }
    }
}

} // namespace

std::vector<std::int64_t> Buffer::reflowSmallerGetNewLineLengths(
    std::span<const BufferLine* const> group, std::int64_t oldCols, std::int64_t newCols)
{
    const std::vector<std::int64_t> sourceLengths = wrappedLengths(group, oldCols);
    return newLineLengths(group, sourceLengths, newCols);
}

std::vector<std::pair<std::int64_t, std::int64_t>> Buffer::reflowLargerGetLinesToRemove(
    std::int64_t oldCols, std::int64_t newCols, std::int64_t cursorRow)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> toRemove;
    Group group;
    const std::int64_t count = lines_.count();
    std::int64_t j = 0;
    while (j < count - 1) {
        if (!lines_.read(j + 1).isWrapped) {
            ++j;
            continue;
        }
        std::int64_t end = j + 1;
        while (end < count && lines_.read(end).isWrapped)
            ++end;
        // The cursor's line and the rows below it are where a program draws in place, moving
        // the cursor by rows to redraw or erase what it drew: they keep their breaks.
        if (end > cursorRow)
            break;
        group.clear();
        for (std::int64_t k = j; k < end; ++k)
            group.push_back(&lines_[k]);
        const std::int64_t removable = joinGroup(group, oldCols, newCols);
        if (removable > 0)
            toRemove.emplace_back(end - removable, removable);
        j = end;
    }
    return toRemove;
}

void Buffer::reflowLarger(std::int64_t oldCols, std::int64_t newCols, std::int64_t newRows)
{
    const std::int64_t cursorRow = yBase_ + y_;
    const auto toRemove = reflowLargerGetLinesToRemove(oldCols, newCols, cursorRow);
    if (toRemove.empty())
        return;

    // The rows that stay, in order, moved up over the removed ones in one pass.
    const std::int64_t count = lines_.count();
    std::int64_t kept = 0;
    std::int64_t removed = 0;
    std::size_t next = 0;
    for (std::int64_t i = 0; i < count;) {
        if (next < toRemove.size() && toRemove[next].first == i) {
            removed += toRemove[next].second;
            i += toRemove[next].second;
            ++next;
            continue;
        }
        if (kept != i)
            lines_.set(kept, lines_.shared(i));
        ++kept;
        ++i;
    }
    lines_.setCount(kept);

    // Every removed line lies above the cursor, whose line moves up with them.
    for (std::int64_t r = 0; r < removed; ++r) {
        if (yBase_ == 0) {
            if (y_ > 0)
                --y_;
        } else {
            if (yDisp_ == yBase_)
                --yDisp_;
            --yBase_;
        }
    }
    // Rows freed at the bottom of the screen once the scrollback is used up become blank lines.
    while (lines_.count() < yBase_ + newRows)
        lines_.push(BufferLine::make(newCols));
    savedY = std::max<std::int64_t>(0, savedY - removed);
}

void Buffer::reflowSmaller(std::int64_t oldCols, std::int64_t newCols, std::int64_t newRows)
{
    const std::int64_t cursorRow = yBase_ + y_;
    const std::int64_t maxLength = lines_.maxLength();
    std::vector<InsertionSet> toInsert;
    std::int64_t countToInsert = 0;
    // Newest lines of the final order to remove; they are taken off only once the new lines
    // are in, so that a continuation line never lands after a line it does not continue.
    std::int64_t dropAtBottom = 0;
    Group group;

    for (std::int64_t j = lines_.count() - 1; j >= 0; --j) {
        {
            const BufferLine& line = lines_.read(j);
            if (!line.isWrapped && line.trimmedLength() <= newCols)
                continue;
        }
        const std::int64_t end = j + 1;
        while (lines_.read(j).isWrapped && j > 0)
            --j;
        const std::int64_t length = end - j;
        // The cursor's line and the rows below it keep their breaks (see reflowLarger).
        if (end > cursorRow)
            continue;

        group.clear();
        for (std::int64_t k = j; k < end; ++k)
            group.push_back(&lines_[k]);
        const std::vector<std::int64_t> sourceLengths = wrappedLengths(view(group), oldCols);
        const std::vector<std::int64_t> lengths = newLineLengths(view(group), sourceLengths, newCols);
        // A group without a cell of text (a blank continuation at the start of the ring).
        if (lengths.empty())
            continue;
        const auto add = static_cast<std::int64_t>(lengths.size()) - length;
        if (add < 0) {
            consistencyFailure("Marrowick: re-wrapping found fewer lines than the group holds");
            continue;
        }

        const std::int64_t liveCount = lines_.count() - dropAtBottom;
        const std::int64_t overflow = (yBase_ == 0 && y_ != liveCount - 1) ? y_ - maxLength + add
                                                                          : liveCount - maxLength + add;
        const std::int64_t trimmed = std::max<std::int64_t>(0, overflow);

        if (add > 0) {
            InsertionSet record;
            record.start = end + countToInsert;
            for (std::int64_t k = 0; k < add; ++k) {
                auto line = BufferLine::make(oldCols, std::nullopt, true);
                group.push_back(line.get());
                record.lines.push_back(std::move(line));
            }
            toInsert.push_back(std::move(record));
            countToInsert += add;
        }

        splitGroup(group, length, sourceLengths, lengths);
        // The column a wide character left empty at the end of a line.
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            if (lengths[i] < newCols)
                group[i]->set(lengths[i], CharData::nullCell);
        }

        auto roomToScroll = [&] {
            return yBase_ < std::min(maxLength, lines_.count() - dropAtBottom + countToInsert) - newRows;
        };
        // The row at the bottom of the final order, when it is a blank old line below every
        // group that gets new lines (rows from the lowest such group's end on keep their order).
        auto bottomIsBlank = [&] {
            const std::int64_t bottom = lines_.count() - 1 - dropAtBottom;
            return bottom > cursorRow && bottom >= toInsert.front().start
                && lines_.read(bottom).trimmedLength() == 0;
        };
        // The group is above the cursor: its line moves down with the new lines.
        for (std::int64_t a = add - trimmed; a > 0; --a) {
            const bool cursorCanMoveDown = yBase_ == 0 && y_ < newRows - 1;
            if (cursorCanMoveDown && bottomIsBlank()) {
                ++y_;
                ++dropAtBottom;
            } else if (roomToScroll()) {
                if (yDisp_ == yBase_)
                    ++yDisp_;
                ++yBase_;
            } else if (cursorCanMoveDown) {
                ++y_;
                ++dropAtBottom;
            }
            // Otherwise the ring is full: the oldest line falls out, which moves the
            // cursor's line back up by the row it was pushed down.
        }
        savedY = std::min(savedY + add, yBase_ + newRows - 1);
    }
    reflowSmallerInsertLines(toInsert, countToInsert, dropAtBottom);
}

void Buffer::reflowSmallerInsertLines(
    const std::vector<InsertionSet>& toInsert, std::int64_t countToInsert, std::int64_t dropAtBottom)
{
    if (toInsert.empty() && dropAtBottom == 0)
        return;
    const std::int64_t oldCount = lines_.count();
    std::vector<std::shared_ptr<BufferLine>> old(static_cast<std::size_t>(oldCount));
    for (std::int64_t i = 0; i < oldCount; ++i)
        old[static_cast<std::size_t>(i)] = lines_.shared(i);

    const std::int64_t kept
        = std::clamp<std::int64_t>(oldCount + countToInsert - dropAtBottom, 0, lines_.maxLength());
    lines_.setCount(kept);

    // Walk the final order from the bottom: the newest `dropAtBottom` entries are skipped, the
    // rest fill the rows upwards, and what does not fit at the top falls out.
    std::int64_t row = kept - 1;
    std::int64_t skip = dropAtBottom;
    auto place = [&](std::shared_ptr<BufferLine> line) {
        if (skip > 0)
            --skip;
        else if (row >= 0)
            lines_.set(row--, std::move(line));
    };
    std::int64_t o = oldCount - 1;
    std::int64_t inserted = 0;
    std::size_t next = 0;
    while (row >= 0) {
        if (next < toInsert.size() && !toInsert[next].isNull && toInsert[next].start > o + inserted) {
            const auto& lines = toInsert[next].lines;
            for (auto it = lines.rbegin(); it != lines.rend(); ++it)
                place(*it);
            inserted += static_cast<std::int64_t>(lines.size());
            ++next;
        } else if (o >= 0) {
            place(std::move(old[static_cast<std::size_t>(o)]));
            --o;
        } else {
            break;
        }
    }
}

} // namespace Marrowick
