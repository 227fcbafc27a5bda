/*
 * Measures and paints one status bar segment as a row of items, the optional icon first and then
 * the text pieces, with the same spacing between neighbours. setContent and setAction store what
 * the owner gives and schedule a repaint, and a click runs the action stored at that moment.
 * sizeHint and paintEvent walk the same items with the same fonts and padding, so a change to one
 * must be matched in the other or the text no longer fits its segment.
 */
#include "Kavrello/Panes/Views/StatusSegment.h"

#include "Kavrello/Panes/Views/PaneChromeColors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace Kavrello {

using namespace PaneChromeColors;

namespace {
constexpr double paddingX = 5;
constexpr double paddingY = 2;
} // namespace

StatusSegment::StatusSegment(QString objectName, QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(std::move(objectName));
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    // Connected once; the lambda reads action_ at click time, so setAction can replace the action
    // without reconnecting.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_)
            action_();
    });
    // Stays disabled until setAction supplies a callable action.
    setEnabled(false);
}

void StatusSegment::setContent(Content content)
{
    content_ = std::move(content);
    // Tells the layout that sizeHint has changed; update() alone would repaint at the old width.
    updateGeometry();
    update();
}

void StatusSegment::setAction(std::function<void()> action)
{
    action_ = std::move(action);
    setEnabled(bool(action_));
    if (action_)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    update();
}

QString StatusSegment::text() const
{
    QString text;
    for (const Piece& piece : content_.pieces)
        text += piece.text;
    return text;
}

QFont StatusSegment::pieceFont(const Piece& piece) const
{
    // Falls back to the widget's font, which a child inherits from its parent unless it sets its
    // own.
    return piece.font.value_or(font());
}

QSize StatusSegment::sizeHint() const
{
    double width = 2 * paddingX;
    double height = 0;
    int items = 0;
    if (content_.icon) {
        width += content_.icon->size;
        height = content_.icon->size;
        ++items;
    }
    for (const Piece& piece : content_.pieces) {
        const QFontMetricsF metrics(pieceFont(piece));
        width += metrics.horizontalAdvance(piece.text);
        height = std::max(height, metrics.height());
        ++items;
    }
    // Gaps lie only between items: an 11 wide icon, one 40 wide text and spacing 4 give 10 + 11 +
    // 40 + 4 = 65. Without items the maximum keeps the count from going to -1.
    width += std::max(0, items - 1) * content_.spacing;
    return { int(std::ceil(width)), int(std::ceil(height + 2 * paddingY)) };
}

void StatusSegment::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pointer state is tracked apart from the action, so both are checked here.
    if (hovered_ && action_) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 5, 5);
        painter.fillPath(path, withOpacity(primary().resolved(this), 0.08));
    }
    const QColor base = secondary().resolved(this);
    double x = paddingX;
    const double midY = height() / 2.0;
    if (content_.icon) {
        // Centred vertically: in a 22 high segment an 11 high icon starts at 11 - 5.5 = 5.5.
        content_.icon->draw(painter, QRectF(x, midY - content_.icon->size / 2, content_.icon->size, content_.icon->size), base);
        x += content_.icon->size + content_.spacing;
    }
    for (const Piece& piece : content_.pieces) {
        const QFont font = pieceFont(piece);
        const double advance = QFontMetricsF(font).horizontalAdvance(piece.text);
        painter.setFont(font);
        painter.setPen(piece.color.isValid() ? piece.color : base);
        // The rectangle runs to the right edge and its width stops at 0 when earlier items have
        // used up the space.
        painter.drawText(QRectF(x, 0, std::max(0.0, width() - x), height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            piece.text);
        x += advance + content_.spacing;
    }
}

void StatusSegment::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    hovered_ = true;
    update();
}

void StatusSegment::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    hovered_ = false;
    update();
}

} // namespace Kavrello
