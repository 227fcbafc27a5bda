// What EditorTextView draws of a diff besides its text: tints behind changed lines and changed
// stretches, the bands between lines (removed lines, separators for collapsed unchanged lines,
// hunk and file headers) and the sticky header naming the file and hunk being read.
#include "EditorUI/TextView/EditorTextView.h"

#include "EditorEngine/Themes/EditorColor.h"

#include <QScrollBar>

#include <cmath>

namespace EditorUI {

using namespace EditorEngine;
using namespace EditorDomain;

namespace {

// The last component of a path, and the folder before it.
std::pair<QString, QString> splitPath(const QString& path)
{
    // "src/ui/a.cpp" gives "a.cpp" and "src/ui"; a path without a slash is all name, with an empty
    // folder.
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? std::pair { path, QString() } : std::pair { path.mid(slash + 1), path.left(slash) };
}

// Joins several lambdas into one callable, so std::visit picks the one that takes the alternative
// held. With no catch-all lambda, an alternative added to a variant stops the visits below from
// compiling until it is handled.
template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};

} // namespace

QString EditorTextView::separatorLabel(qint64 hidden)
{
    return QStringLiteral("\u22EF %1 unchanged line%2 \u00B7 Expand").arg(hidden).arg(hidden == 1 ? QString() : QStringLiteral("s"));
}

// Builds the header as coloured pieces that read as one line when joined: src/a.cpp with 3 added
// and 2 removed gives "a.cpp  src/  +3 −2". The band and the sticky header both use it, so the two
// show the same text. Zero counts and an empty folder or note leave no piece.
QList<EditorDisplayItem::Span> EditorTextView::fileHeaderSpans(const GapItemLayout::FileHeader& header, const EditorTheme& theme)
{
    const QColor base = theme.textForeground();
    const QColor dim = EditorColor(base).withAlpha(0.5).resolved();
    const auto [name, folder] = splitPath(header.path);
    QList<EditorDisplayItem::Span> spans { { name, base } };
    if (!folder.isEmpty())
        spans.append({ QStringLiteral("  ") + folder + u'/', dim });
    if (header.added > 0)
        spans.append({ QStringLiteral("  +") + QString::number(header.added), EditorColor(SystemColor::green).resolved() });
    // One space parts this from an added count; without that count, two spaces part it from the
    // name or folder.
    if (header.removed > 0)
        spans.append({ (header.added < 1 ? QStringLiteral("  ") : QStringLiteral(" ")) + QChar(0x2212) + QString::number(header.removed),
            EditorColor(SystemColor::red).resolved() });
    // Before the note, which a narrow editor cuts first.
    if (header.opensDiff)
        spans.append({ QStringLiteral(" \u00B7 ") + tr("Open diff"), base });
    if (!header.note.isEmpty())
        spans.append({ QStringLiteral("   ") + header.note, dim });
    return spans;
}

void EditorTextView::setDeletionBlocks(const QList<EditorDeletionBlock>& blocks)
{
    deletionBlocks_.clear();
    // A block without lines would make a band of no height, so it is left out here.
    for (const EditorDeletionBlock& block : blocks) {
        if (!block.lines.isEmpty())
            deletionBlocks_.append(block);
    }
    // The cache is keyed by line text and would otherwise keep glyphs for lines that are no longer
    // shown.
    deletedLineGlyphs_.clear();
    rebuildGapItems();
    // Removed lines widen the view like lines of the text, whole.
    for (const EditorDeletionBlock& block : std::as_const(deletionBlocks_)) {
        for (const QString& line : block.lines) {
            // The visual column of the line's end gives its width in characters; a negative result
            // counts as 0. maxLineWidth_ can only grow in this loop.
            const double width = grid_.leadingPadding + grid_.charWidth * double(std::max<qint64>(grid_.visualColumn(line.size(), line), 0)) + 24;
            maxLineWidth_ = std::max(maxLineWidth_, width);
        }
    }
    updateFrameSize();
    updateVisibleLines();
}

void EditorTextView::setWidgetRows(const QList<EditorWidgetRow>& rows)
{
    widgetRows_ = rows;
    // Must come before the two updates below: it hands the new band heights to linesLayout_.
    rebuildGapItems();
    updateFrameSize();
    updateVisibleLines();
}

void EditorTextView::setShowsDeletionBlockText(bool shows)
{
    if (shows == showsDeletionBlockText_)
        return;
    // Hidden text leaves its band at full height, so the rows stay where they are and no rebuild
    // is needed.
    showsDeletionBlockText_ = shows;
    updateVisibleLines();
}

// Turns widgetRows_ and deletionBlocks_ into the stack of bands above each row, and tells
// linesLayout_ how much height each stack takes. A stack runs from top to bottom: separator, file
// headers with the removed blocks that belong before them, hunk header, then one remaining removed
// block. Needs the current foldMap_ and line height, since anchors are turned into rows here.
void EditorTextView::rebuildGapItems()
{
    const double lh = linesLayout_.lineHeight;
    // Row of an anchor line; past the last line, after the last row.
    const auto rowOf = [this](qint64 anchor) { return anchor > foldMap_.documentLineCount ? foldMap_.rowCount() : foldMap_.row(std::max<qint64>(anchor, 1)); };
    // One of each kind per row, a later one replacing an earlier; but every file header, in
    // order: a file shown without lines (too large, binary) shares its row with the next file's.
    QMap<qint64, QList<GapItemLayout>> fileHeaders;
    QMap<qint64, GapItemLayout> separators;
    QMap<qint64, GapItemLayout> headers;
    QMap<qint64, QList<GapItemLayout>> deletions;
    for (const EditorWidgetRow& row : std::as_const(widgetRows_)) {
        const qint64 r = rowOf(row.anchorLine);
        std::visit(Overloaded {
                       [&](const EditorWidgetRow::FileHeader& h) { fileHeaders[r].append({ h, 0, lh }); },
                       [&](const EditorWidgetRow::Gap& g) { separators.insert(r, { GapItemLayout::Separator { g.hiddenLines, g.expand }, 0, lh }); },
                       [&](const EditorWidgetRow::HunkHeader& h) { headers.insert(r, { h, 0, lh }); },
                   },
            row.kind);
    }
    // Blocks on the same row keep the order they were given in, which the removedBefore counts
    // below rely on. Three lines at a height of 20 make a band of 60.
    for (const EditorDeletionBlock& block : std::as_const(deletionBlocks_))
        deletions[rowOf(block.anchorLine)].append({ GapItemLayout::Deletions { block.lines }, 0, double(block.lines.size()) * lh });

    // A separator in a file header's row is the file above's last gap (a file's own gaps are
    // never at its first row): it goes above the header, with the file it belongs to.
    QSet<qint64> rows;
    // A row may have several kinds of band; the set makes sure it gets one group. Two loops are
    // needed because the maps hold two value types.
    for (const auto* map : { &separators, &headers }) {
        for (auto it = map->keyBegin(); it != map->keyEnd(); ++it)
            rows.insert(*it);
    }
    for (const auto* map : { &fileHeaders, &deletions }) {
        for (auto it = map->keyBegin(); it != map->keyEnd(); ++it)
            rows.insert(*it);
    }
    QMap<qint64, QList<GapItemLayout>> groups;
    QList<std::pair<qint64, double>> blocks;
    for (const qint64 r : rows) {
        QList<GapItemLayout> group;
        double top = 0;
        // Puts an item under those already placed, with its top counted from the top of the group.
        // At a line height of 20, a separator, a header and a three-line block get tops 0, 20 and
        // 40, and the group ends 100 high.
        const auto place = [&](GapItemLayout item) {
            item.top = top;
            top += item.height;
            group.append(item);
        };
        if (const auto found = separators.constFind(r); found != separators.constEnd())
            place(*found);
        // Removed lines of the file before a header (after its last line, or all of a file
        // without lines) go above that header, so the next file starts after them as on the other
        // side of a side-by-side review; a file without lines shows them under a hunk header, as
        // the other side shows its lines.
        QList<GapItemLayout> removed = deletions.value(r);
        bool afterFileHeader = false;
        for (const GapItemLayout& item : fileHeaders.value(r)) {
            // removedBefore is how many blocks to take from the front of the list before this
            // header. It may exceed what is there; the loop then ends with the list.
            for (qint64 k = std::get<GapItemLayout::FileHeader>(item.kind).removedBefore; k > 0 && !removed.isEmpty(); --k) {
                // True when a file header was the last thing placed, so this block belongs to a
                // file without lines. The exchange clears the flag, so a second block of that file
                // gets no further hunk header.
                if (std::exchange(afterFileHeader, false))
                    place({ GapItemLayout::Header {}, 0, lh });
                place(removed.takeFirst());
            }
            place(item);
            afterFileHeader = true;
        }
        // The row's own hunk header wins. A blank one stands in when the row has a file header and
        // removed lines are still to come.
        if (const auto found = headers.constFind(r); found != headers.constEnd())
            place(*found);
        else if (afterFileHeader && !removed.isEmpty())
            place({ GapItemLayout::Header {}, 0, lh });
        // Of the rest, one block a row: the later one counts.
        if (!removed.isEmpty())
            place(removed.last());
        groups.insert(r, group);
        // By now top is the sum of the item heights, the room to keep free above the row.
        blocks.append({ r, top });
    }
    // Both must change together: forEachGapItem reads the items here and asks linesLayout_ for the
    // height of the same row.
    gapItemsByRow_ = std::move(groups);
    linesLayout_.setBlocks(blocks);
}

// A group ends where its row begins: a row at 100 with a group 40 high gives 60. Past the last row
// there is no row to hang from, so the group starts at the bottom of the last row, or at 0 in an
// empty document.
double EditorTextView::gapGroupTop(qint64 row, double height) const
{
    if (row >= linesLayout_.lineCount)
        return linesLayout_.lineCount > 0 ? linesLayout_.rowTop(linesLayout_.lineCount - 1) + linesLayout_.lineHeight : 0;
    return linesLayout_.rowTop(row) - height;
}

double EditorTextView::textLeft() const { return std::round(gutterWidth_ + 10); }

double EditorTextView::textWidth() const
{
    // The wider of the longest line and the viewport, less the gutter and the gap of 10, held to 0
    // through 8192. A longest line of 600, a viewport of 800 and a gutter of 40 give 750.
    const double bounds = std::max(maxLineWidth_, double(viewport()->width()));
    return std::clamp(bounds - (gutterWidth_ + 10), 0.0, 8192.0);
}

// Calls visit for the bands in row order, top to bottom within a row, with the band's top in
// content coordinates. Drawing, hit testing and the sticky header share this walk, so a click
// lands on the band that was drawn there.
void EditorTextView::forEachGapItem(const std::function<void(qint64, const GapItemLayout&, double)>& visit) const
{
    for (auto it = gapItemsByRow_.constBegin(); it != gapItemsByRow_.constEnd(); ++it) {
        // A row for which the layout holds no block has no place to draw and is passed over.
        const auto height = linesLayout_.blockHeight(it.key());
        if (!height)
            continue;
        const double groupTop = gapGroupTop(it.key(), *height);
        for (const GapItemLayout& item : *it)
            visit(it.key(), item, groupTop + item.top);
    }
}

// Takes y in content coordinates and returns nothing when no separator is there. A band at 60 with
// height 20 covers 60 up to but not including 80, so a y on the border belongs to the lower band.
std::optional<HalfOpenRange> EditorTextView::gapExpandRange(double y) const
{
    std::optional<HalfOpenRange> expand;
    forEachGapItem([&](qint64, const GapItemLayout& item, double top) {
        const auto* separator = std::get_if<GapItemLayout::Separator>(&item.kind);
        // The walk cannot be stopped early, so the first hit is kept by testing expand.
        if (!expand && separator && top <= y && y < top + item.height)
            expand = separator->expand;
    });
    return expand;
}

std::optional<QString> EditorTextView::fileDiffToOpen(double y) const
{
    std::optional<QString> path;
    forEachGapItem([&](qint64, const GapItemLayout& item, double top) {
        const auto* header = std::get_if<GapItemLayout::FileHeader>(&item.kind);
        // The whole band counts as the target, not just the words "Open diff"; headers that lack
        // opensDiff do not respond.
        if (!path && header && header->opensDiff && top <= y && y < top + item.height)
            path = header->path;
    });
    return path;
}

void EditorTextView::appendDiffDecorations(qint64 firstRow, qint64 lastRow)
{
    if (lineDecorations_.isEmpty())
        return;
    using Layer = EditorDisplayItem::Layer;
    // The tint must reach the right edge of the view when scrolled sideways: a viewport of 800
    // scrolled by 200 needs at least 1000.
    const double width = std::max(double(viewport()->width()) + scrollOffset().x(), maxLineWidth_);
    const double lh = linesLayout_.lineHeight;
    for (qint64 r = firstRow; r <= lastRow; ++r) {
        // Decorations are keyed by document line, while the loop runs over rows, which differ once
        // lines are folded.
        const qint64 line = foldMap_.line(r);
        const auto found = lineDecorations_.constFind(line);
        if (found == lineDecorations_.constEnd())
            continue;
        const bool deletion = found->kind == EditorDiffDecorationKind::deletion;
        const double y = linesLayout_.rowTop(r);
        displayList_.items.append(
            { Layer::diffDecoration, QRectF(0, y, width, lh), deletion ? theme_->diffRemovedLineBackground() : theme_->diffInsertedLineBackground(), line, {} });
        if (found->inlineRanges.empty())
            continue;
        const QString text = document_->lineText(line);
        const qint64 length = text.size();
        for (const EditorColumnRange& range : found->inlineRanges) {
            // Cuts the range to the line. In a line of 10, 8 to 15 becomes 8 to 10, while 12 to 15
            // becomes 10 to 10 and is dropped as empty.
            const qint64 s = std::max<qint64>(0, std::min(length, range.start));
            const qint64 e = std::min(length, range.end);
            if (s >= e)
                continue;
            const double x = grid_.x(grid_.visualColumn(s, text));
            const double right = grid_.x(grid_.visualColumn(e, text));
            // At least 2 wide, so a very narrow change can still be seen.
            displayList_.items.append({ Layer::diffDecoration, QRectF(x, y, std::max(2.0, right - x), lh),
                deletion ? theme_->diffRemovedTextBackground() : theme_->diffInsertedTextBackground(), line, {} });
        }
    }
}

// Builds a line's glyphs on first use and shares them between equal lines. Display items hold the
// shared pointer, so their glyphs outlive a clearing of the cache.
std::shared_ptr<const EditorLineGlyphs> EditorTextView::deletedLineGlyphs(const QString& line)
{
    auto found = deletedLineGlyphs_.constFind(line);
    if (found == deletedLineGlyphs_.constEnd())
        found = deletedLineGlyphs_.insert(line, std::make_shared<const EditorLineGlyphs>(lineBuilder_->build(line, {})));
    return *found;
}

void EditorTextView::appendGapRows(const QRectF& viewport)
{
    using Layer = EditorDisplayItem::Layer;
    const double lh = linesLayout_.lineHeight;
    const double width = std::max(viewport.right(), maxLineWidth_);
    const double left = textLeft();
    const double textSpan = textWidth();
    const QColor foreground = theme_->textForeground();
    forEachGapItem([&](qint64 row, const GapItemLayout& item, double t) {
        // Bands out of view, or just touching its edge, add nothing to the display list.
        if (!(t + item.height > viewport.top() && viewport.bottom() > t))
            return;
        const QRectF band(0, t, width, item.height);
        const QRectF textRect(left, std::round(t + topPadding_), textSpan, lh);
        std::visit(Overloaded {
                       [&](const GapItemLayout::Separator& separator) {
                           displayList_.items.append({ Layer::gapBackground, band, EditorColor(foreground).withAlpha(0.05).resolved(), row, {} });
                           displayList_.items.append({ Layer::gapText, textRect, foreground, row, separatorLabel(separator.hidden) });
                       },
                       [&](const GapItemLayout::Header& header) {
                           displayList_.items.append({ Layer::gapBackground, band, EditorColor(foreground).withAlpha(0.07).resolved(), row, {} });
                           // The blank headers made in rebuildGapItems have no context and show as
                           // a bare band.
                           if (!header.context.isEmpty()) {
                               EditorDisplayItem text { Layer::gapText, textRect, EditorColor(foreground).withAlpha(0.55).resolved(), row, header.context };
                               text.italic = true;
                               displayList_.items.append(text);
                           }
                       },
                       [&](const GapItemLayout::FileHeader& header) {
                           displayList_.items.append({ Layer::gapBackground, band, EditorColor(foreground).withAlpha(0.12).resolved(), row, {} });
                           EditorDisplayItem text { Layer::gapText, textRect, foreground, row, {} };
                           text.spans = fileHeaderSpans(header, *theme_);
                           // The label holds the joined text of the spans, so both say the same.
                           for (const auto& span : std::as_const(text.spans))
                               text.label += span.text;
                           displayList_.items.append(text);
                       },
                       [&](const GapItemLayout::Deletions& deletions) {
                           // Left blank, the band still keeps its height.
                           if (!showsDeletionBlockText_ || deletions.lines.isEmpty())
                               return;
                           displayList_.items.append({ Layer::gapBackground, band, theme_->diffDeletionBlockBackground(), row, {} });
                           const qint64 count = deletions.lines.size();
                           const qint64 first = std::max<qint64>(0, qint64(std::floor((viewport.top() - t) / lh)));
                           const qint64 last = std::min<qint64>(count - 1, qint64(std::floor((viewport.bottom() - t) / lh)));
                           for (qint64 k = first; k <= last; ++k) {
                               EditorDisplayItem text { Layer::gapText, QRectF(left, std::round(t + double(k) * lh + topPadding_), textSpan, lh), foreground,
                                   row, deletions.lines[k] };
                               text.glyphs = deletedLineGlyphs(deletions.lines[k]);
                               displayList_.items.append(text);
                           }
                       },
                   },
            item.kind);
    });
    appendStickyHeader(viewport);
}

// Pins the header of the part being read to the top of the view. The one chosen is the last header
// whose top is at or above the viewport's top; with headers at 0, 200 and 500 and the view at 300,
// that is the one at 200.
void EditorTextView::appendStickyHeader(const QRectF& viewport)
{
    struct Candidate {
        double y;
        QString text;
        bool file;
        // Points into gapItemsByRow_, so it is valid until the items are rebuilt; it stays null
        // for a hunk header.
        const GapItemLayout::FileHeader* header = nullptr;
    };
    QList<Candidate> candidates;
    forEachGapItem([&](qint64, const GapItemLayout& item, double top) {
        if (const auto* file = std::get_if<GapItemLayout::FileHeader>(&item.kind))
            candidates.append({ top, splitPath(file->path).first, true, file });
        else if (const auto* header = std::get_if<GapItemLayout::Header>(&item.kind))
            candidates.append({ top, header->context, false });
    });
    // Headers with equal tops keep the order of the walk.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.y < b.y; });
    qsizetype chosen = -1;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        // Half a unit of slack lets a header count as reached despite small fractions in the
        // scroll position. The list is sorted, so the last match is the nearest above.
        if (candidates[i].y <= viewport.top() + 0.5)
            chosen = i;
    }
    // The view is above the first header, or there is none: nothing is pinned and the remembered
    // name is cleared.
    if (chosen < 0) {
        setActiveStickyHeader(QString());
        return;
    }
    QString text = candidates[chosen].text;
    if (!candidates[chosen].file) {
        // A hunk is named after the file it belongs to.
        for (qsizetype i = chosen - 1; i >= 0; --i) {
            if (candidates[i].file) {
                // Joins the nearest file name above with the hunk's context; a blank hunk header
                // gives the file name alone. With no file above, the context stands by itself.
                text = text.isEmpty() ? candidates[i].text : candidates[i].text + QStringLiteral(" \u00B7 ") + text;
                break;
            }
        }
    }
    const double lh = linesLayout_.lineHeight;
    // With the view at 300, a line height of 20 and the next header at 312, the pinned one moves
    // up to 292 so the two do not overlap.
    double headerY = viewport.top();
    // The next header pushes this one up and out.
    if (chosen + 1 < candidates.size() && viewport.top() + lh > candidates[chosen + 1].y)
        headerY = candidates[chosen + 1].y - lh;
    const double width = std::max(viewport.right(), maxLineWidth_);
    const QColor foreground = theme_->textForeground();
    const QColor background = theme_->editorBackground();
    // An opaque mix, 16% of the way from background to text colour. A translucent tint like those
    // of the bands would let the lines scrolling underneath show through.
    const QColor blended = QColor::fromRgbF(background.redF() + (foreground.redF() - background.redF()) * 0.16f,
        background.greenF() + (foreground.greenF() - background.greenF()) * 0.16f, background.blueF() + (foreground.blueF() - background.blueF()) * 0.16f);
    using Layer = EditorDisplayItem::Layer;
    displayList_.items.append({ Layer::stickyHeaderBackground, QRectF(0, headerY, width, lh), blended, 0, {} });
    displayList_.items.append({ Layer::stickyHeaderSeparator, QRectF(0, headerY + lh - 0.5, width, 0.5), EditorColor(foreground).withAlpha(0.25).resolved(), 0, {} });
    EditorDisplayItem label { Layer::stickyHeaderText, QRectF(textLeft(), std::round(headerY + topPadding_), textWidth(), lh), foreground, 0, text };
    // A file's header pinned over itself, or over its first lines, says all the header says: its
    // counts and why it is collapsed stay in sight.
    if (const GapItemLayout::FileHeader* header = candidates[chosen].header) {
        label.spans = fileHeaderSpans(*header, *theme_);
        // The plain name set above gives way to the joined spans; otherwise it would stand in the
        // label twice.
        label.label.clear();
        for (const auto& span : std::as_const(label.spans))
            label.label += span.text;
    }
    displayList_.items.append(label);
    // Reports the short name, not the label with its counts. It comes last, after the header
    // pointer has been used, because it may run a callback.
    setActiveStickyHeader(text);
}

// Runs whenever the sticky header is laid out, so unchanged text returns early and the callback
// hears of changes alone. The new text is stored before the call, so a nested call with the same
// text ends at once.
void EditorTextView::setActiveStickyHeader(const QString& text)
{
    if (text == activeStickyHeader_)
        return;
    activeStickyHeader_ = text;
    if (onStickyHeaderChange)
        onStickyHeaderChange(text);
}

} // namespace EditorUI
