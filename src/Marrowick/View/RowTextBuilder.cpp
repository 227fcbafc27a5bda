/*
 * Turns one buffer row into text segments with attribute runs, plus separate lists of shapes and
 * image placeholders. The build walks the columns once: a change of cell width starts a new
 * segment, a change of look starts a new run. A cell drawn as a shape or placeholder leaves a
 * space in the text, so later columns keep their place. Stretches of like cells take bulk paths
 * that must give the same text as the cell-by-cell path. A run is ended with its own attributes
 * before those are replaced, which fixes the order of steps in the loop.
 */
#include "Marrowick/View/RowTextBuilder.h"

#include "Marrowick/Core/Terminal.h"
#include "Marrowick/View/BlockElements.h"
#include "Marrowick/View/TextAttributeCache.h"

#include <algorithm>
#include <optional>

namespace Marrowick {

// The result is half-open and does not depend on which end comes first. With 80 columns, a
// selection from row 2 column 5 to row 4 column 10 gives 5 to 80 on row 2, 0 to 80 on row 3 and 0
// to 10 on row 4.
std::optional<RowTextBuilder::ColumnRange> RowTextBuilder::selectionColumns(const Position& start, const Position& end,
    std::int64_t row, std::int64_t cols, std::int64_t terminalCols, bool wholeRows)
{
    // The end column is normally left out, which would lose the last cell of a whole-row
    // selection. On an 80-column terminal an end at column 79 gains one here, so the range reaches
    // 80. It is applied only to the later end of the selection.
    const auto extension = [terminalCols, wholeRows](std::int64_t col) -> std::int64_t {
        return wholeRows && col == terminalCols - 1 ? 1 : 0;
    };
    std::int64_t first = 0;
    std::int64_t length = 0;
    if (start.row == end.row) {
        // Equal ends select nothing, even for whole rows, because the extension is not reached.
        if (row != start.row || start.col == end.col)
            return std::nullopt;
        if (start.col < end.col) {
            first = start.col;
            length = end.col - start.col + extension(end.col);
        } else {
            first = end.col;
            length = start.col - end.col + extension(start.col);
        }
    } else {
        const Position& top = start.row < end.row ? start : end;
        const Position& bottom = start.row < end.row ? end : start;
        if (row == top.row) {
            first = top.col;
            length = cols - top.col;
        } else if (row > top.row && row < bottom.row) {
            first = 0;
            length = cols;
        } else if (row == bottom.row) {
            first = 0;
            length = bottom.col + extension(bottom.col);
        } else {
            return std::nullopt;
        }
    }
    // Happens when a selection over several rows ends at column 0 of its bottom row.
    if (length == 0)
        return std::nullopt;
    // The row may be narrower than the selection. With cols 40 and a selection from 50 to 60, both
    // bounds become 40 and the row has nothing selected.
    const std::int64_t lower = std::clamp<std::int64_t>(first, 0, std::max<std::int64_t>(cols, 0));
    const std::int64_t upper = std::min(first + length, cols);
    if (lower >= upper)
        return std::nullopt;
    return ColumnRange { lower, upper };
}

namespace {

// Builds one segment's text in place: the open run is the text after `runStart`, and the units go
// into a scratch buffer kept for every segment of the row, copied into the segment's string once.
struct SegmentBuilder {
    bool isOpen = false;
    ViewLineSegment segment;
    std::vector<char16_t> units;
    // Counts UTF-16 units, while runFirst counts characters; the two drift apart as soon as a
    // character takes more than one unit, so they have to be moved together.
    qsizetype runStart = 0;
    std::size_t runFirst = 0;

    void open(std::int64_t column, std::int64_t columnWidth, std::size_t cells)
    {
        isOpen = true;
        segment = ViewLineSegment {};
        segment.column = column;
        segment.columnWidth = columnWidth;
        segment.attributedString.characterStarts.reserve(cells);
        // Rows hold a few runs a segment; growing the list one run at a time would move them.
        segment.attributedString.runs.reserve(8);
        // Clearing keeps the capacity, so later segments of the row reuse the same storage.
        units.clear();
        runStart = 0;
        runFirst = 0;
    }

    // Ends the open run with these attributes; without attributes its text is dropped.
    void appendPending(const std::shared_ptr<const TextAttributes>& attributes)
    {
        auto& text = segment.attributedString;
        const auto end = static_cast<qsizetype>(units.size());
        // An empty run adds nothing, so callers may end a run without checking whether one has
        // begun.
        if (end > runStart) {
            if (attributes) {
                const auto characters = text.characterStarts.size() - runFirst;
                text.runs.push_back(ViewLineSegment::Run { runStart, end - runStart, static_cast<std::int64_t>(runFirst),
                    static_cast<std::int64_t>(characters), attributes });
                segment.characterCount += 1;
            } else {
                // Units and character starts are cut back together; otherwise the starts left over
                // would point past the end of the text.
                units.resize(static_cast<std::size_t>(runStart));
                text.characterStarts.resize(runFirst);
            }
        }
        runStart = static_cast<qsizetype>(units.size());
        runFirst = text.characterStarts.size();
    }

    // A space that stands in for a cell drawn as a shape: a piece of its own.
    void appendStandIn(const std::shared_ptr<const TextAttributes>& attributes)
    {
        // The open run must have been ended before this: runStart jumps past the space below, so
        // text still pending would be left in no run.
        auto& text = segment.attributedString;
        const auto start = static_cast<qsizetype>(units.size());
        text.characterStarts.push_back(start);
        units.push_back(u' ');
        text.runs.push_back(ViewLineSegment::Run { start, 1, text.characters() - 1, 1, attributes });
        segment.characterCount += 1;
        runStart = start + 1;
        runFirst = text.characterStarts.size();
    }

    // One cell's text, a character of the open run.
    void appendCell(std::int32_t code, const Terminal& terminal)
    {
        // Recorded before any unit is added, so a cluster of several units still counts as one
        // character.
        segment.attributedString.characterStarts.push_back(static_cast<qsizetype>(units.size()));
        // Most cells hold one scalar below the surrogates, or nothing.
        if (static_cast<std::uint32_t>(code) < 0xD800) [[likely]] {
            units.push_back(code == 0 ? u' ' : static_cast<char16_t>(code));
            return;
        }
        appendOtherText(code, terminal);
    }

    // Takes clusters, scalars from the surrogate range upward and invalid codes. A cluster the
    // terminal has no text for, or a code that is no valid scalar, becomes a space, so its cell
    // still holds a place in the text.
    void appendOtherText(std::int32_t code, const Terminal& terminal)
    {
        if (code > 0x400000) {
            const std::string cluster = terminal.stringForCharacterCode(code);
            if (!cluster.empty()) {
                const QString text = QString::fromUtf8(cluster.data(), static_cast<qsizetype>(cluster.size()));
                units.insert(units.end(), text.utf16(), text.utf16() + text.size());
                return;
            }
        } else if (code != 0 && CharData::isValidScalar(code)) {
            const char32_t scalar = static_cast<char32_t>(code);
            if (scalar < 0x10000) {
                units.push_back(static_cast<char16_t>(scalar));
            } else {
                // One character, two units: U+1F600 is stored as 0xD83D and 0xDE00.
                units.push_back(QChar::highSurrogate(scalar));
                units.push_back(QChar::lowSurrogate(scalar));
            }
            return;
        }
        units.push_back(u' ');
    }

    // Cells of the open run that each hold one scalar below the surrogates (or nothing, a space),
    // read from `cells` until `end` or the first that does not match: written straight into the
    // text. The column after the last one taken.
    template <typename Matches>
    std::int64_t appendPlainCells(const CharData* cells, std::int64_t x, std::int64_t end, std::int64_t step, Matches&& matches)
    {
        // Without room for one whole cell nothing is taken. This also covers an end before x,
        // which would turn the count below into a huge unsigned number.
        if (x + step > end)
            return x;
        auto& starts = segment.attributedString.characterStarts;
        // The most cells that can fit: from 3 to 10 in steps of 2 that is 3, at columns 3, 5 and
        // 7, and 9 is returned for the caller to go on from. Both lists grow to this size once, so
        // the raw pointers below stay valid through the loop.
        const auto count = static_cast<std::size_t>((end - x) / step);
        const std::size_t startsBefore = starts.size();
        const std::size_t unitsBefore = units.size();
        starts.resize(startsBefore + count);
        units.resize(unitsBefore + count);
        qsizetype* start = starts.data() + startsBefore;
        char16_t* unit = units.data() + unitsBefore;
        for (; x + step <= end; x += step) {
            const CharData& cell = cells[x];
            const auto code = static_cast<std::uint32_t>(cell.code);
            if (code >= 0xD800 || !matches(cell))
                break;
            *start++ = static_cast<qsizetype>(unit - units.data());
            *unit++ = code == 0 ? u' ' : static_cast<char16_t>(code);
        }
        // Cuts off the places reserved for cells that were not taken when the loop stopped early;
        // left in, they would count as characters of the text.
        starts.resize(static_cast<std::size_t>(start - starts.data()));
        units.resize(static_cast<std::size_t>(unit - units.data()));
        return x;
    }

    // The finished segment, when it holds anything.
    std::optional<ViewLineSegment> close(const std::shared_ptr<const TextAttributes>& attributes)
    {
        // Lets the caller close before the first segment is opened, and after a row without
        // columns.
        if (!isOpen)
            return std::nullopt;
        // The moved-from segment is not used again until open puts a fresh one in its place.
        isOpen = false;
        appendPending(attributes);
        if (segment.characterCount < 1)
            return std::nullopt;
        segment.attributedString.string
            = QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
        return std::move(segment);
    }
};

// The hover modes go by the hovered range, whether or not the cell carries a payload; the other
// two go by the payload alone, wherever the pointer is.
bool highlights(LinkHighlightMode mode, bool commandActive, bool overHovered, bool hasPayload)
{
    switch (mode) {
    case LinkHighlightMode::hover:
        return overHovered;
    case LinkHighlightMode::hoverWithModifier:
        return commandActive && overHovered;
    case LinkHighlightMode::always:
        return hasPayload;
    case LinkHighlightMode::alwaysWithModifier:
        return hasPayload && commandActive;
    }
    return false;
}

} // namespace

RowTextLayout RowTextBuilder::build(const Context& context, std::int64_t row, const BufferLine& line, std::int64_t cols)
{
    RowTextLayout layout;
    layout.segments.reserve(4);
    std::optional<ColumnRange> selected;
    if (context.selection)
        selected = selectionColumns(context.selection->first, context.selection->second, row, cols,
            context.terminal.cols(), context.selectionCoversWholeRows);

    // The hovered link's columns on this row, when it has any.
    std::optional<ColumnRange> hovered;
    // The first entry for this row decides; an empty range there means that nothing is hovered.
    if (context.linkHighlightRange) {
        for (const LinkMatch::RowRange& entry : *context.linkHighlightRange) {
            if (entry.row == row) {
                if (entry.range.lowerBound < entry.range.upperBound)
                    hovered = entry.range;
                break;
            }
        }
    }

    SegmentBuilder open;
    open.units.reserve(static_cast<std::size_t>(std::max<std::int64_t>(cols, 0)));
    std::shared_ptr<const TextAttributes> runAttributes;
    struct CellState {
        Attribute attribute;
        bool highlight = false;
        bool selected = false;
    };
    // The look of the last cell handled one at a time. It survives a change of segment, which does
    // no harm because a new segment starts with an empty run.
    std::optional<CellState> previous;
    // The placeholder directly to the left, if there is one; any other cell clears it.
    std::optional<KittyPlaceholderCell> previousPlaceholder;
    Attribute previousPlaceholderAttribute;
    // Equal attributes give the same cached entry, so a run looks it up once.
    std::optional<std::pair<Attribute, bool>> lookedUpKey;
    // Points at the cache's own entry, and is read only until the next lookup replaces it.
    const std::shared_ptr<const TextAttributes>* lookedUp = nullptr;
    // The entry that selectedCopy was made from. While it stays the same, selected cells share one
    // copy, which saves an allocation per cell and keeps the pointer comparison for runAttributes
    // equal.
    std::shared_ptr<const TextAttributes> selectedFrom;
    std::shared_ptr<const TextAttributes> selectedCopy;

    // Ends the last run with runAttributes as they stand, so it has to be called before they
    // change to the next cell's.
    const auto closeSegment = [&] {
        if (auto segment = open.close(runAttributes))
            layout.segments.push_back(std::move(*segment));
    };

    // Columns from `cleanFrom` on all read the line's clean cell; within them only the hovered
    // link's and the selection's edges change what a cell looks like.
    const BufferLine::CellView cells = line.cellSpan();
    const auto cleanFrom = static_cast<std::int64_t>(cells.written().size());
    const std::int64_t cleanTo = std::min(static_cast<std::int64_t>(cells.size()), cols);
    // The nearest bound strictly after x, or cleanTo. With a link over 5 to 9 and a selection over
    // 7 to 20, column 0 gives 5 and column 5 gives 7.
    const auto nextEdge = [&](std::int64_t x) {
        std::int64_t edge = cleanTo;
        for (const auto& range : { hovered, selected }) {
            if (!range)
                continue;
            for (const std::int64_t bound : { range->lowerBound, range->upperBound }) {
                if (bound > x)
                    edge = std::min(edge, bound);
            }
        }
        return edge;
    };

    // No step in the loop head: each path moves x itself, by one cell or over a whole stretch.
    for (std::int64_t x = 0; x < cols;) {
        const CharData& cell = x < cleanFrom ? cells.written()[static_cast<std::size_t>(x)] : line[x];
        // Widths below 2 count as one column, so x moves forward on every pass.
        const std::int64_t w = cell.width < 2 ? 1 : cell.width;

        // An overlap test, so a wide cell is highlighted whole when the range touches either half:
        // a cell over columns 4 and 5 matches a link that starts at 5.
        const bool overHovered = hovered && hovered->lowerBound < x + w && x < hovered->upperBound;
        const bool highlight = highlights(context.linkHighlightMode, context.commandActive, overHovered, cell.hasPayload());

        if (!lookedUpKey || lookedUpKey->first != cell.attribute || lookedUpKey->second != highlight) {
            lookedUpKey = std::pair { cell.attribute, highlight };
            lookedUp = &context.attributes.attributes(cell.attribute, highlight);
        }

        // A segment has a single column width, so narrow and wide cells cannot share one.
        if (!open.isOpen || open.segment.columnWidth != w) {
            closeSegment();
            // The cell count is rounded up: 5 columns left at width 2 reserve 3.
            open.open(x, w, static_cast<std::size_t>((cols - x + w - 1) / w));
        }

        const bool isSelected = selected && selected->lowerBound < x + w && x < selected->upperBound;
        // Must come before runAttributes is replaced below, as the pending text still belongs to
        // the old look.
        if (!previous || previous->attribute != cell.attribute || previous->highlight != highlight
            || previous->selected != isSelected)
            open.appendPending(runAttributes);
        previous = CellState { cell.attribute, highlight, isSelected };

        const std::shared_ptr<const TextAttributes>* cellAttributes = lookedUp;
        if (isSelected) {
            if (selectedFrom != *lookedUp) {
                auto copy = std::make_shared<TextAttributes>(**lookedUp);
                copy->selectionBackground = context.selectedTextBackgroundColor;
                copy->foreground = context.selectedTextColor;
                selectedCopy = std::move(copy);
                selectedFrom = *lookedUp;
            }
            cellAttributes = &selectedCopy;
        }
        // Copied only when it changes: a copy per cell would cost more than the cell.
        if (runAttributes != *cellAttributes)
            runAttributes = *cellAttributes;
        const std::int32_t code = cell.code;
        if (context.customBlockGlyphs && code >= 0x2500 && code <= 0x259F) {
            const auto codePoint = static_cast<std::uint32_t>(code);
            std::span<const BlockElementRect> blockRects;
            // Only block elements need rectangles; one without any falls through and is drawn as
            // ordinary text, while the box drawing codes below 0x2580 are all taken as shapes.
            if (codePoint >= 0x2580) {
                if (const auto rects = blockElementRects(codePoint))
                    blockRects = *rects;
            }
            if (codePoint < 0x2580 || !blockRects.empty()) {
                open.appendPending(runAttributes);
                // Concealed cells keep their place but show nothing.
                const QColor foreground = runAttributes->invisible ? QColor(0, 0, 0, 0) : runAttributes->foreground;
                if (!blockRects.empty()) {
                    layout.blockElements.push_back(BlockElementRenderItem { x, w, codePoint,
                        std::vector<BlockElementRect>(blockRects.begin(), blockRects.end()), foreground });
                } else {
                    layout.boxDrawings.push_back(BoxDrawingRenderItem { x, w, codePoint, foreground });
                }
                open.appendStandIn(runAttributes);
                previousPlaceholder.reset();
                x += w;
                continue;
            }
        }

        // A kitty placeholder: only the placeholder scalar itself, or a cluster that begins with
        // it, is looked at further.
        if (code == KittyPlaceholderCell::placeholder || code > 0x400000) {
            const std::string grapheme = code == KittyPlaceholderCell::placeholder ? std::string("\xF4\x8E\xBB\xAE")
                                                                                   : context.terminal.stringForCharacterCode(code);
            std::optional<KittyPlaceholderCell> resolved;
            if (grapheme.starts_with("\xF4\x8E\xBB\xAE")) {
                // In the kitty protocol a placeholder may leave out marks that follow from its
                // left neighbour when their colours agree, so the neighbour goes in with its
                // foreground and underline colours. When nothing is resolved the cell is added as
                // text.
                resolved = KittyPlaceholderCell::resolve(grapheme, cell.attribute, row, x, previousPlaceholder,
                    previousPlaceholder ? std::optional(previousPlaceholderAttribute.fg()) : std::nullopt,
                    previousPlaceholder ? previousPlaceholderAttribute.underlineColor() : std::nullopt);
            }
            if (resolved) {
                open.appendPending(runAttributes);
                layout.kittyPlaceholders.push_back(*resolved);
                open.appendStandIn(runAttributes);
                previousPlaceholder = resolved;
                previousPlaceholderAttribute = cell.attribute;
                x += w;
                continue;
            }
        }
        // Ordinary text breaks the chain of placeholders. The bulk paths below need no reset of
        // their own, since they take only more ordinary text.
        previousPlaceholder.reset();
        open.appendCell(code, context.terminal);
        x += w;
        // The written cells after this one that look just as it does, up to the next edge, add
        // only their text; so do the clean cells after the written ones.
        if (x < cleanFrom) {
            // Measured from the cell just added, not from x, so that an edge exactly at x is seen:
            // after a cell at column 9 with a selection starting at 10, the edge is 10 and nothing
            // is taken in bulk.
            const std::int64_t edge = std::min(nextEdge(x - w), cleanFrom);
            const Attribute attribute = cell.attribute;
            const bool payload = cell.hasPayload();
            const bool customGlyphs = context.customBlockGlyphs;
            // The test repeats what the main loop looks at for a cell: attribute, payload, width
            // and custom glyphs. Clusters and placeholders are already stopped by the code limit.
            // Anything new that changes how a cell looks has to be tested here too, or it would be
            // passed over.
            x = open.appendPlainCells(cells.written().data(), x, edge, w, [&](const CharData& next) {
                return next.attribute == attribute && next.hasPayload() == payload && (next.width < 2 ? 1 : next.width) == w
                    && !(customGlyphs && next.code >= 0x2500 && next.code <= 0x259F);
            });
        } else if (x > cleanFrom && x < cleanTo && w == 1) {
            // The cell just added was clean: so is every one up to the edge.
            const std::int64_t edge = nextEdge(x - 1);
            // Not negative: the edge is either a bound past x - 1 or cleanTo, which lies beyond x.
            // The branch needs x strictly past cleanFrom because at cleanFrom itself the cell just
            // added was a written one.
            const std::int64_t count = edge - x;
            if (static_cast<std::uint32_t>(code) < 0xD800) {
                auto& starts = open.segment.attributedString.characterStarts;
                starts.reserve(starts.size() + static_cast<std::size_t>(count));
                // Each cell adds one unit, so the starts run on by one: with 12 units present they
                // are 12, 13, 14. This has to precede the insert below, which changes the size
                // they are counted from.
                for (std::int64_t i = 0; i < count; ++i)
                    starts.push_back(static_cast<qsizetype>(open.units.size() + static_cast<std::size_t>(i)));
                open.units.insert(open.units.end(), static_cast<std::size_t>(count), code == 0 ? u' ' : static_cast<char16_t>(code));
                x = edge;
            } else {
                // A code from the surrogate range upward may take several units, so these cells
                // are added one by one.
                for (; x < edge; ++x)
                    open.appendCell(code, context.terminal);
            }
        }
    }
    // The last segment has no following cell to close it.
    closeSegment();
    layout.images = line.images;
    return layout;
}

} // namespace Marrowick
