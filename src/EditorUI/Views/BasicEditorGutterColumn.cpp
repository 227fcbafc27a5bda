/*
 * Paints line numbers, breakpoint and diagnostic marks and fold chevrons beside a text, and turns
 * clicks on chevrons into fold requests. setContent takes in the rows, marks, theme and size, then
 * subscribes to the scroll source, whose offsets reach applyOffset. Painting, hit testing and
 * invalidation share the same row geometry: a row's index gives its origin and its line number
 * gives its height. In viewport mode the widget is as tall as the visible part and rows are
 * shifted up by the stored offset; otherwise it has the full content height and the offset stays
 * 0.
 */
#include "EditorUI/Views/BasicEditorGutterColumn.h"

#include "EditorEngine/Themes/EditorMetrics.h"
#include "EditorEngine/Themes/SystemColor.h"

#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace EditorUI {

using EditorDomain::EditorGutterLane;
using EditorDomain::GutterItem;

namespace {

// Until a theme arrives.
BasicEditorGutterColumn::Colors fallbackColors()
{
    using EditorEngine::SystemColor;
    const auto scheme = EditorEngine::ApplicationColorScheme::current();
    const QColor secondary = EditorEngine::systemColorValue(SystemColor::secondaryLabel, scheme);
    const QColor red = EditorEngine::systemColorValue(SystemColor::red, scheme);
    // Filled by position, so the order must match colorsOf: background, line number, breakpoint,
    // fold indicator, error, warning.
    return { Qt::transparent, secondary, red, secondary, red, EditorEngine::systemColorValue(SystemColor::orange, scheme) };
}

BasicEditorGutterColumn::Colors colorsOf(const EditorEngine::EditorThemeRef& theme)
{
    if (!theme)
        return fallbackColors();
    return { theme->gutterBackground(), theme->lineNumberColor(), theme->breakpointColor(), theme->foldingIndicatorColor(),
        theme->diagnosticErrorColor(), theme->diagnosticWarningColor() };
}

// Returns a pointer into the given list, valid while that list is unchanged. The first match wins
// when a lane holds several items, and a null list counts as empty.
const GutterItem* firstInLane(const QList<GutterItem>* items, EditorGutterLane lane)
{
    if (!items)
        return nullptr;
    for (const GutterItem& item : *items) {
        if (item.lane == lane)
            return &item;
    }
    return nullptr;
}

// Kinds other than circle, icon and badge carry no colour that is looked at here and count as not
// an error, so a diagnostic of such a kind is painted in the warning colour.
bool isErrorColored(const GutterItem& item)
{
    if (const auto* circle = std::get_if<GutterItem::FilledCircle>(&item.kind))
        return circle->color == GutterItem::ColorName::error;
    if (const auto* icon = std::get_if<GutterItem::Icon>(&item.kind))
        return icon->color == GutterItem::ColorName::error;
    if (const auto* badge = std::get_if<GutterItem::TextBadge>(&item.kind))
        return badge->color == GutterItem::ColorName::error;
    return false;
}

// A fold mark comes either as a fold indicator with its own flag or as an icon, where the
// right-pointing chevron's name means folded.
bool isFolded(const GutterItem& item)
{
    if (const auto* fold = std::get_if<GutterItem::FoldIndicator>(&item.kind))
        return fold->isFolded;
    if (const auto* icon = std::get_if<GutterItem::Icon>(&item.kind))
        return icon->name == QStringLiteral("chevron.right");
    return false;
}

QFont numberFont()
{
    // 10 at the default size of 11, in step with the text beside it.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // A scale of 1.5 gives 15 pixels. The floor of 1 matters because Qt rejects a pixel size of
    // zero.
    font.setPixelSize(std::max(1, int(std::lround(10 * BasicEditorGutterLayout::numberScale()))));
    return font;
}

} // namespace

BasicEditorGutterColumn::BasicEditorGutterColumn(QWidget* parent) : QWidget(parent), colors_(fallbackColors())
{
    setObjectName(QStringLiteral("editor.gutter"));
    // Without tracking, move events arrive only while a button is held, and chevrons would not
    // appear on hover.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

BasicEditorGutterColumn::~BasicEditorGutterColumn()
{
    detachSource();
}

void BasicEditorGutterColumn::detachSource()
{
    // The raw pointer alone cannot tell whether the source still exists. The guarded object
    // pointer goes null when the source is destroyed, and then there is nothing to unsubscribe
    // from.
    if (source_ && sourceObject_)
        source_->removeOffsetObserver();
    source_ = nullptr;
    sourceObject_.clear();
}

double BasicEditorGutterColumn::lineHeight(qint64 line) const
{
    const double base = EditorEngine::EditorMetrics::lineHeight();
    if (line - 1 >= 0 && line - 1 < rowHeights_.size())
        return std::max(base, rowHeights_[line - 1]);
    return base;
}

void BasicEditorGutterColumn::setContent(const Content& content, BasicEditorGutterViewportOffsetSource* source)
{
    // Reads the source's live offset in preference to the one stored in the content, which may be
    // older. It is evaluated again at the end, after the sizes have changed.
    const auto offset = [&] { return source ? source->verticalOffset() : content.viewportOffset; };
    drawsViewportOnly_ = content.drawsViewportOnly;
    followsSource_ = source != nullptr;
    applyOffset(offset());

    // Listed heights add up; without them every row is a line tall.
    double sum = content.rowHeights.isEmpty() ? double(content.lineNumbers.size()) * EditorEngine::EditorMetrics::lineHeight() : 0;
    for (const double h : content.rowHeights)
        sum += h;
    const double newContentHeight = std::max(sum, content.minimumHeight);
    const Colors newColors = colorsOf(content.theme);
    // Shared lists compare at once; only new rows are walked for their largest number.
    const bool rowsChanged = content.lineNumbers != lineNumbers_ || content.rowHeights != rowHeights_;
    const qint64 maxLineNumber = !rowsChanged ? layout_.maxLineNumber : content.lineNumbers.isEmpty() ? 1 : content.lineNumbers.largest();
    const BasicEditorGutterLayout newLayout = BasicEditorGutterLayout::forItems(maxLineNumber, content.itemsByLine);
    const bool changed = rowsChanged || content.itemsByLine != itemsByLine_ || content.width != width_ || newContentHeight != contentHeight_
        || newColors != colors_ || !(newLayout == layout_);

    lineNumbers_ = content.lineNumbers;
    rowHeights_ = content.rowHeights;
    itemsByLine_ = content.itemsByLine;
    width_ = content.width;
    minimumHeight_ = content.minimumHeight;
    contentHeight_ = newContentHeight;
    colors_ = newColors;
    layout_ = newLayout;
    // Must follow the assignments above, because the origins are computed from the new line
    // numbers and heights.
    if (rowsChanged)
        rebuildRows();

    const QSize target(int(std::ceil(width_)), int(std::ceil(drawsViewportOnly_ ? minimumHeight_ : contentHeight_)));
    setFixedWidth(target.width());
    if (size() != target)
        resize(target);
    if (changed)
        update();
    // Repeated because the limit depends on the content height and widget height, both of which
    // may have just changed: an offset cut short by the old limit can now be taken in full.
    applyOffset(offset());

    // The same source keeps its observer. A new one replaces it, after the old source has been
    // told to drop its own.
    if (source != source_ || source_ == nullptr) {
        detachSource();
        source_ = source;
        sourceObject_ = dynamic_cast<QObject*>(source);
        if (source_) {
            const QPointer<BasicEditorGutterColumn> self(this);
            // The guarded pointer turns a late offset into a no-op if this column is gone while
            // the source still holds the callback.
            source_->installOffsetObserver([self](double y) {
                if (self)
                    self->applyOffset(y);
            });
        }
    }
}

void BasicEditorGutterColumn::applyOffset(double offset)
{
    // A text's own offset is where its rows are, whatever the gutter's height: the text's viewport
    // is shorter by a horizontal scroll bar, and at the end of the text it scrolls further.
    const double limit = followsSource_ ? contentHeight_ : contentHeight_ - height();
    // With 1800 of content in a widget 500 tall and no source, the limit is 1300, so an offset of
    // 1400 becomes 1300; following a source, 1400 is kept. Content shorter than the widget makes
    // the limit negative, which is raised to 0.
    const double clamped = drawsViewportOnly_ ? std::max(std::min(std::max(limit, 0.0), offset), 0.0) : 0.0;
    if (clamped == viewportOffset_)
        return;
    viewportOffset_ = clamped;
    update();
}

void BasicEditorGutterColumn::rebuildRows()
{
    // Rows no taller than a line (every row of a plain text) need no table of origins.
    const double base = EditorEngine::EditorMetrics::lineHeight();
    // An empty table tells rowOrigin to multiply the index by the base height, so it has to be
    // cleared even when no new one is built.
    rowOrigins_.clear();
    if (std::all_of(rowHeights_.cbegin(), rowHeights_.cend(), [base](double height) { return height <= base; }))
        return;
    rowOrigins_.reserve(lineNumbers_.size());
    double y = 0;
    for (qsizetype index = 0; index < lineNumbers_.size(); ++index) {
        rowOrigins_.append(y);
        y += lineHeight(lineNumbers_.at(index));
    }
}

double BasicEditorGutterColumn::rowOrigin(qsizetype index) const
{
    return rowOrigins_.isEmpty() ? double(index) * EditorEngine::EditorMetrics::lineHeight() : rowOrigins_[index];
}

BasicEditorGutterColumn::Row BasicEditorGutterColumn::row(qsizetype index) const
{
    const qint64 line = lineNumbers_.at(index);
    return { line, rowOrigin(index), lineHeight(line) };
}

// Returns a half-open range of row indices, found by binary search because origins grow with the
// index. Rows that merely touch an edge are included: with rows 18 tall, 90 to 270 gives 4 up to
// but not including 16. Below the last row, the first index still names that last row, so callers
// must check that the row really covers their point.
std::pair<qsizetype, qsizetype> BasicEditorGutterColumn::rowsMeeting(double top, double bottom) const
{
    const qsizetype count = rowCount();
    if (count == 0)
        return { 0, 0 };
    // The first row reaching the top, then on while rows start above the bottom.
    qsizetype low = 0;
    qsizetype high = count;
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        const Row candidate = row(middle);
        if (candidate.originY + candidate.height < top)
            low = middle + 1;
        else
            high = middle;
    }
    const qsizetype first = std::min(low, count - 1);
    qsizetype last = first;
    while (last < count && rowOrigin(last) <= bottom)
        ++last;
    return { first, last };
}

BasicEditorGutterColumn::Chevron BasicEditorGutterColumn::chevron(qint64 line) const
{
    const auto found = itemsByLine_.constFind(line);
    const GutterItem* fold = firstInLane(found == itemsByLine_.cend() ? nullptr : &*found, EditorGutterLane::folding);
    if (!fold)
        return Chevron::none;
    const bool folded = isFolded(*fold);
    // An expanded fold shows its chevron only under the pointer, while a folded one stays visible
    // as the sign of hidden lines.
    if (!folded && hoveredFoldLine_ != line)
        return Chevron::none;
    return folded ? Chevron::folded : Chevron::expanded;
}

void BasicEditorGutterColumn::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRectF dirty = event->rect();
    painter.fillRect(dirty, colors_.gutterBackground);
    lastPaintedRowCount_ = 0;
    if (rowCount() == 0)
        return;
    // Turns widget coordinates into content coordinates, and back again when it is subtracted from
    // a row's origin.
    const double shift = drawsViewportOnly_ ? viewportOffset_ : 0;
    const auto [begin, end] = rowsMeeting(dirty.top() + shift, dirty.bottom() + shift);
    const double base = EditorEngine::EditorMetrics::lineHeight();
    const double leading = layout_.leadingWidth();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(numberFont());
    for (qsizetype index = begin; index < end; ++index) {
        const Row row = this->row(index);
        const QRectF rect(0, row.originY - shift, width_, row.height);
        // Drops the rows that only touch the edge. At offset 90 with a dirty height of 180 and
        // rows 18 tall, rows 4 and 15 are skipped and the ten between them are painted and
        // counted.
        if (!rect.intersects(dirty))
            continue;
        ++lastPaintedRowCount_;
        painter.fillRect(rect, colors_.gutterBackground);
        const double top = rect.top();
        const auto found = itemsByLine_.constFind(row.line);
        const QList<GutterItem>* items = found == itemsByLine_.cend() ? nullptr : &*found;

        if (layout_.hasLeftGlyphLane) {
            // Both marks share one lane, so a breakpoint hides a diagnostic on the same line.
            if (firstInLane(items, EditorGutterLane::breakpoints)) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(colors_.breakpoint);
                // Centred in the base line height and not in the row, so in a taller row the mark
                // stays level with the number at the top. With a base of 18, the circle starts 5
                // below the row's top.
                painter.drawEllipse(QRectF(4, top + (base - 8) / 2, 8, 8));
            } else if (const GutterItem* diagnostic = firstInLane(items, EditorGutterLane::diagnostics)) {
                const double y = top + base / 2;
                QPainterPath diamond;
                diamond.moveTo(8, y - 3);
                diamond.lineTo(11, y);
                diamond.lineTo(8, y + 3);
                diamond.lineTo(5, y);
                diamond.closeSubpath();
                painter.fillPath(diamond, isErrorColored(*diagnostic) ? colors_.diagnosticError : colors_.diagnosticWarning);
            }
        }

        painter.setPen(colors_.lineNumber);
        // At least 16 wide, so a very narrow column still leaves the number a rectangle to be
        // drawn in.
        painter.drawText(QRectF(leading, top + 2 * BasicEditorGutterLayout::numberScale(), std::max(width_ - leading - layout_.foldLaneWidth() - 6, 16.0), base),
            Qt::AlignRight | Qt::AlignTop, QString::number(row.line));

        const Chevron shown = chevron(row.line);
        if (shown != Chevron::none) {
            const double x = width_ - 13;
            const double y = top + base / 2;
            QPainterPath path;
            if (shown == Chevron::folded) {
                path.moveTo(x - 2.5, y - 4);
                path.lineTo(x + 2.5, y);
                path.lineTo(x - 2.5, y + 4);
            } else {
                path.moveTo(x - 4, y - 2.5);
                path.lineTo(x, y + 2.5);
                path.lineTo(x + 4, y - 2.5);
            }
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(colors_.foldingIndicator, 1.25, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPath(path);
        }
    }
}

// Gives the line whose fold mark is under the point. The rightmost 20 pixels count, wider than the
// chevron itself: in a column 50 wide, x from 30 on, with the chevron centred at 37.
std::optional<qint64> BasicEditorGutterColumn::foldHit(QPointF point) const
{
    if (rowCount() == 0 || point.x() < width_ - 20)
        return std::nullopt;
    const double y = point.y() + (drawsViewportOnly_ ? viewportOffset_ : 0);
    const auto [begin, end] = rowsMeeting(y, y);
    (void)end;
    const Row row = this->row(begin);
    // Needed because a point below the last row still yields that row from rowsMeeting.
    if (y < row.originY || y >= row.originY + row.height)
        return std::nullopt;
    const auto found = itemsByLine_.constFind(row.line);
    if (!firstInLane(found == itemsByLine_.cend() ? nullptr : &*found, EditorGutterLane::folding))
        return std::nullopt;
    return row.line;
}

// Repaints one row, and does nothing for a line that has no row at present, such as a hovered line
// that has since left the list.
void BasicEditorGutterColumn::invalidateLine(qint64 line)
{
    const std::optional<qsizetype> index = lineNumbers_.indexOf(line);
    if (!index)
        return;
    const double y = rowOrigin(*index) - (drawsViewportOnly_ ? viewportOffset_ : 0);
    update(QRectF(0, y, width_, lineHeight(line)).toAlignedRect());
}

void BasicEditorGutterColumn::mouseMoveEvent(QMouseEvent* event)
{
    const std::optional<qint64> hovered = foldHit(event->position());
    // Moving within the same row repaints nothing. On a change, the old row has to lose its
    // chevron and the new one gain it, so both are invalidated.
    if (hovered != hoveredFoldLine_) {
        const std::optional<qint64> old = hoveredFoldLine_;
        hoveredFoldLine_ = hovered;
        if (old)
            invalidateLine(*old);
        if (hovered)
            invalidateLine(*hovered);
    }
    QWidget::mouseMoveEvent(event);
}

void BasicEditorGutterColumn::leaveEvent(QEvent* event)
{
    // Clears the hover as it reads the old line, so the coming repaint finds no hovered fold and
    // leaves out the expanded chevron.
    if (const std::optional<qint64> old = std::exchange(hoveredFoldLine_, std::nullopt))
        invalidateLine(*old);
    QWidget::leaveEvent(event);
}

void BasicEditorGutterColumn::mousePressEvent(QMouseEvent* event)
{
    // A left press on a fold mark is consumed even when no callback is set. Other presses go to
    // QWidget, which passes them on to the parent.
    if (const std::optional<qint64> line = foldHit(event->position()); line && event->button() == Qt::LeftButton) {
        event->accept();
        if (onToggleFold)
            onToggleFold(*line);
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace EditorUI
