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
    verticalScrollBar()->setSingleStep(rowPitch);
    scroll_ = new QVariantAnimation(this);
    scroll_->setDuration(scrollMilliseconds);
    scroll_->setEasingCurve(QEasingCurve::Linear);
    connect(scroll_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { verticalScrollBar()->setValue(value.toInt()); });
}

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
    if (itemsChanged || searchingChanged)
        viewport()->update();
}

void CommandPaletteResultsList::rebuildLines()
{
    const CommandPaletteDomain::CommandPaletteItemList& items = state_.items;
    // One pass: group keys in the order of their first entry; runs of one section skip the map.
    QList<QString> order;
    QHash<QString, qsizetype> groupOf;
    std::vector<std::vector<qint32>> groups;
    const QString* lastKey = nullptr;
    qsizetype lastGroup = -1;
    static const QString none;
    for (qint64 i = 0; i < items.size(); ++i) {
        const QString& key = items[i].section ? *items[i].section : none;
        if (!lastKey || key != *lastKey) {
            auto found = groupOf.constFind(key);
            if (found == groupOf.constEnd()) {
                found = groupOf.insert(key, qsizetype(groups.size()));
                order.append(key);
                groups.emplace_back();
            }
            lastGroup = *found;
            lastKey = &key;
        }
        groups[size_t(lastGroup)].push_back(qint32(i));
    }
    lines_.clear();
    lines_.reserve(size_t(items.size()) + groups.size());
    lineOfItem_.assign(size_t(items.size()), -1);
    int top = padding;
    for (size_t g = 0; g < groups.size(); ++g) {
        if (!order[qsizetype(g)].isEmpty()) {
            lines_.push_back({ -1, order[qsizetype(g)], top });
            top += headerHeight;
        }
        for (qint32 index : groups[g]) {
            lineOfItem_[size_t(index)] = qint32(lines_.size());
            lines_.push_back({ index, QString(), top });
            top += rowPitch;
        }
    }
    updateScrollRange();
}

int CommandPaletteResultsList::contentHeight() const
{
    if (lines_.empty())
        return 0;
    const Line& last = lines_.back();
    return last.top + (last.isHeader() ? headerHeight : CommandPaletteRow::height) + padding;
}

void CommandPaletteResultsList::updateScrollRange()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, contentHeight() - viewport()->height()));
}

void CommandPaletteResultsList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    layoutRows();
}

void CommandPaletteResultsList::scrollContentsBy(int, int)
{
    layoutRows();
    viewport()->update();
}

void CommandPaletteResultsList::layoutRows()
{
    const int offset = verticalScrollBar()->value();
    const int viewHeight = viewport()->height();
    // The first line reaching into view, found by its position.
    const auto first = std::upper_bound(lines_.begin(), lines_.end(), offset - CommandPaletteRow::height,
        [](int y, const Line& line) { return y < line.top; });
    qsizetype used = 0;
    for (auto line = first; line != lines_.end() && line->top < offset + viewHeight; ++line) {
        if (line->isHeader())
            continue;
        if (used == pool_.size()) {
            auto* row = new CommandPaletteRow(viewport());
            connect(row, &CommandPaletteRow::clicked, this, &CommandPaletteResultsList::rowClicked);
            pool_.append(row);
        }
        CommandPaletteRow* row = pool_[used++];
        row->setItem(state_.items[line->index], line->index, line->index == state_.selectedIndex);
        row->setGeometry(padding, line->top - offset, viewport()->width() - 2 * padding, CommandPaletteRow::height);
        row->show();
    }
    for (qsizetype i = used; i < pool_.size(); ++i)
        pool_[i]->hide();
}

QList<CommandPaletteRow*> CommandPaletteResultsList::visibleRows() const
{
    QList<CommandPaletteRow*> rows;
    for (CommandPaletteRow* row : pool_) {
        if (!row->isHidden())
            rows.append(row);
    }
    return rows;
}

int CommandPaletteResultsList::scrollTarget() const
{
    return scroll_->state() == QAbstractAnimation::Running ? scrollTarget_ : verticalScrollBar()->value();
}

void CommandPaletteResultsList::scrollToSelection()
{
    const qint64 index = state_.selectedIndex;
    if (index < 0 || index >= qint64(lineOfItem_.size()))
        return;
    const Line& line = lines_[size_t(lineOfItem_[size_t(index)])];
    QScrollBar* bar = verticalScrollBar();
    const int target = std::clamp(line.top + CommandPaletteRow::height / 2 - viewport()->height() / 2, 0, bar->maximum());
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
    const auto first = std::upper_bound(lines_.begin(), lines_.end(), offset - headerHeight, [](int y, const Line& line) { return y < line.top; });
    for (auto line = first; line != lines_.end() && line->top < offset + area.height(); ++line) {
        if (line->isHeader())
            painter.drawText(QRect(padding + 8, line->top - offset + 8, area.width() - 2 * padding - 16, headerHeight - 10),
                Qt::AlignLeft | Qt::AlignBottom, line->section);
    }
}

} // namespace CommandPalette
