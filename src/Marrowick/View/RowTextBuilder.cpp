#include "Marrowick/View/RowTextBuilder.h"

#include "Marrowick/Core/Terminal.h"
#include "Marrowick/View/BlockElements.h"
#include "Marrowick/View/TextAttributeCache.h"

#include <algorithm>

namespace Marrowick {

std::optional<RowTextBuilder::ColumnRange> RowTextBuilder::selectionColumns(const Position& start, const Position& end,
    std::int64_t row, std::int64_t cols, std::int64_t terminalCols, bool wholeRows)
{
    const auto extension = [terminalCols, wholeRows](std::int64_t col) -> std::int64_t {
        return wholeRows && col == terminalCols - 1 ? 1 : 0;
    };
    std::int64_t first = 0;
    std::int64_t length = 0;
    if (start.row == end.row) {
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
    if (length == 0)
        return std::nullopt;
    const std::int64_t lower = std::clamp<std::int64_t>(first, 0, std::max<std::int64_t>(cols, 0));
    const std::int64_t upper = std::min(first + length, cols);
    if (lower >= upper)
        return std::nullopt;
    return ColumnRange { lower, upper };
}

namespace {

// Builds one segment's text: characters wait in `pending` until the attribute run ends.
struct SegmentBuilder {
    bool isOpen = false;
    ViewLineSegment segment;
    QString pending;
    std::vector<qsizetype> pendingStarts; // offsets into `pending`

    void appendPending(const std::shared_ptr<const TextAttributes>& attributes)
    {
        if (!pending.isEmpty() && attributes) {
            auto& text = segment.attributedString;
            const qsizetype start = text.string.size();
            for (const qsizetype offset : pendingStarts)
                text.characterStarts.push_back(start + offset);
            text.runs.push_back(ViewLineSegment::Run { start, pending.size(),
                text.characters() - static_cast<std::int64_t>(pendingStarts.size()),
                static_cast<std::int64_t>(pendingStarts.size()), attributes });
            text.string += pending;
            segment.characterCount += 1;
        }
        pending.clear();
        pendingStarts.clear();
    }

    // A space that stands in for a cell drawn as a shape: a piece of its own.
    void appendStandIn(const std::shared_ptr<const TextAttributes>& attributes)
    {
        auto& text = segment.attributedString;
        const qsizetype start = text.string.size();
        text.characterStarts.push_back(start);
        text.string += QLatin1Char(' ');
        text.runs.push_back(ViewLineSegment::Run { start, 1, text.characters() - 1, 1, attributes });
        segment.characterCount += 1;
    }
};

void appendCellText(QString& text, std::int32_t code, const Terminal& terminal)
{
    if (code > 0x400000) {
        const std::string cluster = terminal.stringForCharacterCode(code);
        if (!cluster.empty()) {
            text += QString::fromUtf8(cluster.data(), static_cast<qsizetype>(cluster.size()));
            return;
        }
    } else if (code != 0 && CharData::isValidScalar(code)) {
        const char32_t scalar = static_cast<char32_t>(code);
        if (scalar < 0x10000) {
            text += QChar(static_cast<char16_t>(scalar));
        } else {
            const auto units = QChar::fromUcs4(scalar);
            text += QStringView(units.chars, 2);
        }
        return;
    }
    text += QLatin1Char(' ');
}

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
    std::optional<ColumnRange> selected;
    if (context.selection)
        selected = selectionColumns(context.selection->first, context.selection->second, row, cols,
            context.terminal.cols(), context.selectionCoversWholeRows);

    // The hovered link's columns on this row, when it has any.
    std::optional<ColumnRange> hovered;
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
    std::shared_ptr<const TextAttributes> runAttributes;
    struct CellState {
        Attribute attribute;
        bool highlight = false;
        bool selected = false;
    };
    std::optional<CellState> previous;
    std::optional<KittyPlaceholderCell> previousPlaceholder;
    Attribute previousPlaceholderAttribute;
    // Equal attributes give the same cached entry, so a run looks it up once.
    std::optional<std::pair<Attribute, bool>> lookedUpKey;
    std::shared_ptr<const TextAttributes> lookedUp;
    std::shared_ptr<const TextAttributes> selectedFrom;
    std::shared_ptr<const TextAttributes> selectedCopy;

    const auto closeSegment = [&] {
        if (!open.isOpen)
            return;
        open.appendPending(runAttributes);
        if (open.segment.characterCount >= 1)
            layout.segments.push_back(std::move(open.segment));
        open = SegmentBuilder {};
    };

    for (std::int64_t x = 0; x < cols;) {
        const CharData& cell = line[x];
        const std::int64_t w = cell.width < 2 ? 1 : cell.width;

        const bool overHovered = hovered && hovered->lowerBound < x + w && x < hovered->upperBound;
        const bool highlight = highlights(context.linkHighlightMode, context.commandActive, overHovered, cell.hasPayload());

        if (!lookedUpKey || lookedUpKey->first != cell.attribute || lookedUpKey->second != highlight) {
            lookedUpKey = std::pair { cell.attribute, highlight };
            lookedUp = context.attributes.attributes(cell.attribute, highlight);
        }

        if (!open.isOpen || open.segment.columnWidth != w) {
            closeSegment();
            open.isOpen = true;
            open.segment.column = x;
            open.segment.columnWidth = w;
        }

        const bool isSelected = selected && selected->lowerBound < x + w && x < selected->upperBound;
        if (!previous || previous->attribute != cell.attribute || previous->highlight != highlight
            || previous->selected != isSelected)
            open.appendPending(runAttributes);
        previous = CellState { cell.attribute, highlight, isSelected };

        if (isSelected) {
            if (selectedFrom != lookedUp) {
                auto copy = std::make_shared<TextAttributes>(*lookedUp);
                copy->selectionBackground = context.selectedTextBackgroundColor;
                copy->foreground = context.selectedTextColor;
                selectedCopy = std::move(copy);
                selectedFrom = lookedUp;
            }
            runAttributes = selectedCopy;
        } else {
            runAttributes = lookedUp;
        }

        const std::int32_t code = cell.code;
        if (context.customBlockGlyphs && code >= 0x2500 && code <= 0x259F) {
            const auto codePoint = static_cast<std::uint32_t>(code);
            std::span<const BlockElementRect> blockRects;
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
        previousPlaceholder.reset();
        open.pendingStarts.push_back(open.pending.size());
        appendCellText(open.pending, code, context.terminal);
        x += w;
    }
    closeSegment();
    layout.images = line.images;
    return layout;
}

} // namespace Marrowick
