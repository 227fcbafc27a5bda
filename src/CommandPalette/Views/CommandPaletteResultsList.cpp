/*
 * Shows a state's entries as a scrolled list and passes a press on a row on as rowClicked.
 * setState is the way in: new items are first grouped into blocks_, which also sets the scroll
 * range, then the rows in view are laid out, and a changed selection starts the scroll animation
 * last. The animation and the user's scrolling both act through the vertical bar's value, whose
 * change leads to scrollContentsBy and a fresh layoutRows. Headings and the empty message are
 * painted on the viewport, while entries are child widgets of it. Rows can be laid out only while
 * blocks_ and rowOfItem_ match state_.items.
 */
#include "CommandPalette/Views/CommandPaletteResultsList.h"

#include "CommandPalette/Views/CommandPaletteIcons.h"
#include "CommandPalette/Views/CommandPaletteRow.h"
#include "Shell/ShellTheme.h"

#include <QHash>
#include <QPainter>
#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>

namespace CommandPalette {

namespace {

constexpr int rowPitch = CommandPaletteRow::height + CommandPaletteResultsList::rowSpacing;

// Goes by shared storage, not by contents: an equal list held in storage of its own counts as
// changed and is grouped again.
bool sameItems(const CommandPaletteDomain::CommandPaletteItemList& a, const CommandPaletteDomain::CommandPaletteItemList& b)
{
    return a.sharesStorageWith(b);
}

} // namespace

CommandPaletteResultsList::CommandPaletteResultsList(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("commandPalette.results"));
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(listHeight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    // One step of the bar moves the list by one row and its gap.
    verticalScrollBar()->setSingleStep(rowPitch);
    scroll_ = new QVariantAnimation(this);
    scroll_->setDuration(scrollMilliseconds);
    scroll_->setEasingCurve(QEasingCurve::Linear);
    // Each step goes through the bar, so animated scrolling lays out rows by the same path as
    // scrolling by hand.
    connect(scroll_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { verticalScrollBar()->setValue(value.toInt()); });
}

// The three differences are taken before state_ is overwritten. state_ must be new before
// rebuildLines, which reads it and may move the bar, and so lay out rows, when the range shrinks.
// New items with the same selected index leave the scroll position alone, apart from that
// clamping.
void CommandPaletteResultsList::setState(const CommandPaletteDomain::CommandPaletteState& state)
{
    const bool itemsChanged = !sameItems(state.items, state_.items);
    const bool selectionChanged = state.selectedIndex != state_.selectedIndex;
    const bool searchingChanged = state.isSearching != state_.isSearching;
    state_ = state;
    if (itemsChanged)
        rebuildLines();
    if (itemsChanged || selectionChanged)
        layoutRows();
    if (selectionChanged)
        scrollToSelection();
    // Headings and the empty message belong to the viewport's own painting; a change of selection
    // alone repaints just the rows.
    if (itemsChanged || searchingChanged)
        viewport()->update();
}

void CommandPaletteResultsList::rebuildLines()
{
    const CommandPaletteDomain::CommandPaletteItemList& items = state_.items;
    blocks_.clear();
    rowOfItem_.clear();
    // A lasting empty string, so that sectionOf can return a reference for entries without a
    // section and lastKey can point at it.
    static const QString none;
    const auto sectionOf = [&](qint64 i) -> const QString& { return items[i].section ? *items[i].section : none; };
    // Neighbouring entries often share one string's data, and then the pointer test spares
    // comparing the characters.
    const auto same = [](const QString& a, const QString& b) { return a.constData() == b.constData() || a == b; };
    if (items.isEmpty()) {
        updateScrollRange();
        return;
    }
    // Usually every entry is in one section: one block, nothing kept per entry.
    const QString& firstSection = sectionOf(0);
    qint64 i = 1;
    while (i < items.size() && same(sectionOf(i), firstSection))
        ++i;
    if (i == items.size()) {
        blocks_.push_back({ firstSection, padding, 0, items.size(), {} });
        updateScrollRange();
        return;
    }
    // One pass: sections in the order of their first entry; runs of one section skip the map.
    QHash<QString, qint32> blockOf;
    const QString* lastKey = nullptr;
    qint32 lastBlock = -1;
    rowOfItem_.resize(size_t(items.size()));
    // Sections A, B, A give block A with items 0 and 2 and block B with item 1; rowOfItem_ becomes
    // (0,0), (1,0), (0,1). Entries of one section are thus drawn together even when they are apart
    // in the items.
    for (i = 0; i < items.size(); ++i) {
        const QString& key = sectionOf(i);
        if (!lastKey || !same(key, *lastKey)) {
            auto found = blockOf.constFind(key);
            if (found == blockOf.constEnd()) {
                found = blockOf.insert(key, qint32(blocks_.size()));
                blocks_.push_back({ key, 0, 0, 0, {} });
            }
            lastBlock = *found;
            lastKey = &key;
        }
        Block& block = blocks_[size_t(lastBlock)];
        rowOfItem_[size_t(i)] = { lastBlock, qint32(block.items.size()) };
        block.items.push_back(qint32(i));
    }
    // Tops can be set only now that the counts are known. With a padding of 8 and a heading of 22,
    // the first block's rows start at 30, and with two rows the next block starts at 30 plus two
    // pitches.
    int top = padding;
    for (Block& block : blocks_) {
        block.count = qint64(block.items.size());
        block.top = top;
        top = block.rowsTop() + int(block.count) * rowPitch;
    }
    updateScrollRange();
}

std::vector<CommandPaletteResultsList::Line> CommandPaletteResultsList::lines() const
{
    std::vector<Line> lines;
    for (const Block& block : blocks_) {
        if (!block.section.isEmpty())
            lines.push_back({ -1, block.section, block.top });
        for (qint64 row = 0; row < block.count; ++row)
            lines.push_back({ block.item(row), QString(), block.rowsTop() + int(row) * rowPitch });
    }
    return lines;
}

// The index must be within the items and blocks_ must not be empty; scrollToSelection checks both
// before it calls.
int CommandPaletteResultsList::rowTop(qint64 index) const
{
    if (rowOfItem_.empty())
        return blocks_.front().rowsTop() + int(index - blocks_.front().firstItem) * rowPitch;
    const auto [block, row] = rowOfItem_[size_t(index)];
    return blocks_[size_t(block)].rowsTop() + row * rowPitch;
}

int CommandPaletteResultsList::contentHeight() const
{
    if (blocks_.empty())
        return 0;
    // A block is made only for an entry, so count is at least 1. The last row adds its height
    // without the gap below it, then the bottom padding.
    const Block& last = blocks_.back();
    return last.rowsTop() + int(last.count - 1) * rowPitch + CommandPaletteRow::height + padding;
}

void CommandPaletteResultsList::updateScrollRange()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // Content shorter than the viewport gives a range of 0 to 0, so the list can't scroll.
    bar->setRange(0, std::max(0, contentHeight() - viewport()->height()));
}

void CommandPaletteResultsList::resizeEvent(QResizeEvent* event)
{
    // The range depends on the viewport's height and the rows on its width, which also changes
    // when the scroll bar appears or goes.
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    layoutRows();
}

// The distances are not used: layoutRows places rows from the bar's value, and the headings are
// painted again at the new offset.
void CommandPaletteResultsList::scrollContentsBy(int, int)
{
    layoutRows();
    viewport()->update();
}

void CommandPaletteResultsList::layoutRows()
{
    const int offset = verticalScrollBar()->value();
    const int viewHeight = viewport()->height();
    qsizetype used = 0;
    for (const Block& block : blocks_) {
        const int rowsTop = block.rowsTop();
        // Blocks lie top to bottom, so nothing after this one can be in view either.
        if (rowsTop >= offset + viewHeight)
            break;
        // The rows of this block reaching into view, found by their pitch.
        const qint64 firstRow = std::max<qint64>(0, (offset - CommandPaletteRow::height - rowsTop) / rowPitch);
        for (qint64 row = firstRow; row < block.count; ++row) {
            const int top = rowsTop + int(row) * rowPitch;
            if (top >= offset + viewHeight)
                break;
            // The division can start one row early. Scrolled three pitches past rowsTop it gives
            // row 2, which ends 2 points above the offset and is passed over here.
            if (top + CommandPaletteRow::height <= offset)
                continue;
            // The pool grows to the most rows seen at once and doesn't shrink. The signal is
            // connected here, once per widget; connecting at each reuse would repeat every click.
            if (used == pool_.size()) {
                auto* widget = new CommandPaletteRow(viewport());
                connect(widget, &CommandPaletteRow::clicked, this, &CommandPaletteResultsList::rowClicked);
                pool_.append(widget);
            }
            const qint64 index = block.item(row);
            CommandPaletteRow* widget = pool_[used++];
            widget->setItem(state_.items[index], index, index == state_.selectedIndex);
            widget->setGeometry(padding, top - offset, viewport()->width() - 2 * padding, CommandPaletteRow::height);
            widget->show();
        }
    }
    // Widgets left over from a fuller view would otherwise stay on screen with old entries.
    for (qsizetype i = used; i < pool_.size(); ++i)
        pool_[i]->hide();
}

QList<CommandPaletteRow*> CommandPaletteResultsList::visibleRows() const
{
    QList<CommandPaletteRow*> rows;
    for (CommandPaletteRow* row : pool_) {
        // layoutRows hands out the pool from its start, so the rows come top to bottom. isHidden
        // tells whether the row itself was hidden, whether or not its window is shown.
        if (!row->isHidden())
            rows.append(row);
    }
    return rows;
}

int CommandPaletteResultsList::scrollTarget() const
{
    // While the animation runs the bar's value is only a point on the way; when it is at rest
    // scrollTarget_ may be out of date, as after scrolling by hand.
    return scroll_->state() == QAbstractAnimation::Running ? scrollTarget_ : verticalScrollBar()->value();
}

void CommandPaletteResultsList::scrollToSelection()
{
    const qint64 index = state_.selectedIndex;
    if (index < 0 || index >= state_.items.size() || blocks_.empty())
        return;
    QScrollBar* bar = verticalScrollBar();
    // Brings the row's middle to the viewport's middle, as far as the range allows: in a viewport
    // 300 high a row with its middle at 500 gives 350, and one near the top gives 0.
    const int target = std::clamp(rowTop(index) + CommandPaletteRow::height / 2 - viewport()->height() / 2, 0, bar->maximum());
    // Stopped first, or an animation still running would carry on to the earlier target even when
    // the bar already stands at the new one.
    scroll_->stop();
    scrollTarget_ = target;
    if (bar->value() == target)
        return;
    scroll_->setStartValue(bar->value());
    scroll_->setEndValue(target);
    scroll_->start();
}

void CommandPaletteResultsList::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area = viewport()->rect();
    if (state_.items.isEmpty()) {
        const QColor secondary = Shell::ShellTheme::secondaryText().resolved(this);
        QFont title = font();
        title.setPixelSize(12);
        title.setWeight(QFont::DemiBold);
        if (state_.isSearching) {
            painter.setFont(title);
            painter.setPen(secondary);
            painter.drawText(area, Qt::AlignCenter, tr("Searching…"));
            return;
        }
        // Around the centre line the icon spans -38 to -17, the title -12 to 6 and the hint 10 to
        // 26, so a change to one height has to move its neighbours.
        const QRectF iconRect(area.center().x() - 10.5, area.center().y() - 38, 21, 21);
        Shell::drawTemplateImage(painter, iconRect, CommandPaletteIcons::systemSymbol(QStringLiteral("sparkle.magnifyingglass")).image, secondary);
        painter.setFont(title);
        painter.setPen(secondary);
        painter.drawText(QRect(area.left(), area.center().y() - 12, area.width(), 18), Qt::AlignCenter, tr("No results"));
        QFont hint = font();
        hint.setPixelSize(10);
        painter.setFont(hint);
        painter.drawText(QRect(area.left(), area.center().y() + 10, area.width(), 16), Qt::AlignCenter,
            tr("Try a different query or switch palette mode."));
        return;
    }
    // The headings; the rows are widgets of their own.
    const int offset = verticalScrollBar()->value();
    QFont header = font();
    header.setPixelSize(10);
    header.setWeight(QFont::DemiBold);
    header.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    painter.setFont(header);
    painter.setPen(Shell::ShellTheme::secondaryText().resolved(this));
    for (const Block& block : blocks_) {
        if (block.top >= offset + area.height())
            break;
        // A heading partly scrolled off is still drawn. Its text box runs from 8 to 20 within the
        // 22 points, which leaves 2 above the first row.
        if (!block.section.isEmpty() && block.top + headerHeight > offset)
            painter.drawText(QRect(padding + 8, block.top - offset + 8, area.width() - 2 * padding - 16, headerHeight - 10),
                Qt::AlignLeft | Qt::AlignBottom, block.section);
    }
}

} // namespace CommandPalette
