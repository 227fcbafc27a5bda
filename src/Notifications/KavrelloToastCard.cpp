/*
 * Draws a rounded card and drives its entrance from one number, appearance_, which runs from 0 to
 * 1. The first show starts rise_, and each of its ticks updates the opacity effect, moves the body
 * and repaints. Painting, cardShape and placeBody derive their vertical offset from the same
 * number, so surface and contents travel together. setWindowComposited(false) skips all this by
 * putting the card straight into its final state, so it has to be called before the first show.
 */
#include "Notifications/KavrelloToastCard.h"

#include "Shell/ShellIconImage.h"
#include "Shell/ShellIconSet.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>

namespace Notifications {

// The card starts fully transparent and becomes visible only through the ticks of rise_. With the
// cubic ease-out, half the time (160 ms) gives an appearance of 0.875, which leaves the card 3 px
// below its place.
KavrelloToastCard::KavrelloToastCard(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    body_ = new QWidget(this);
    fade_ = new QGraphicsOpacityEffect(this);
    fade_->setOpacity(0);
    setGraphicsEffect(fade_);
    // A spring of 0.32 s response, well damped: an ease-out of the same length.
    rise_.setDuration(320);
    rise_.setEasingCurve(QEasingCurve::OutCubic);
    rise_.setStartValue(0.0);
    rise_.setEndValue(1.0);
    connect(&rise_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        appearance_ = value.toDouble();
        if (fade_)
            fade_->setOpacity(appearance_);
        placeBody();
        update();
    });
}

void KavrelloToastCard::setWindowComposited(bool composited)
{
    composited_ = composited;
    if (composited)
        return;
    // Risen and opaque from the start: a fade or a rise would show through nothing.
    setGraphicsEffect(nullptr);
    // Removing the effect deletes it, so the pointer must be cleared: the animation's handler
    // tests it before use.
    fade_ = nullptr;
    appearance_ = 1;
    placeBody();
}

// Depends on the current size and on appearance_: before the rise the shape lies 24 px lower than
// at the end.
QPainterPath KavrelloToastCard::cardShape() const
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(margin, margin, -margin, -margin).translated(0, (1 - appearance_) * riseDistance),
        cornerRadius, cornerRadius);
    return shape;
}

QSize KavrelloToastCard::sizeHint() const
{
    return body_->sizeHint() + QSize(2 * margin, 2 * margin);
}

void KavrelloToastCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeBody();
}

void KavrelloToastCard::placeBody()
{
    // Widget positions are whole pixels, so the offset is cut: 2.4 px becomes 2, while the painted
    // card keeps the fraction.
    const int offset = int((1 - appearance_) * riseDistance);
    body_->setGeometry(margin, margin + offset, width() - 2 * margin, height() - 2 * margin);
}

bool KavrelloToastCard::isDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

QColor KavrelloToastCard::surfaceColor(const QPalette& palette)
{
    return isDark(palette) ? QColor(20, 20, 23) : QColor(249, 249, 250);
}

QColor KavrelloToastCard::hairlineColor(const QPalette& palette)
{
    // Taken from the text colour, so the line contrasts with a dark surface as well as a light
    // one.
    QColor line = palette.color(QPalette::WindowText);
    line.setAlphaF(0.14f);
    return line;
}

QPixmap KavrelloToastCard::icon(const QString& name, const QColor& tint, int size, qreal ratio)
{
    const auto svg = Shell::ShellIconSet::current().svg(name);
    // An unknown name gives a null pixmap.
    if (!svg)
        return {};
    const Shell::ShellIconImage image { Shell::ShellIconImage::Source::iconSet, name, *svg, {} };
    return Shell::templatePixmap(image, QSizeF(size, size), ratio, tint);
}

void KavrelloToastCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A card hidden and shown again stays risen instead of playing its entrance twice.
    if (appeared_)
        return;
    appeared_ = true;
    if (composited_)
        rise_.start();
}

void KavrelloToastCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(0, (1 - appearance_) * riseDistance);
    const QRectF card = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
    // Shadow: black at 22 %, blurred over 10 pt, 4 pt down; only over what the desktop composes.
    for (int step = 0; composited_ && step < 5; ++step) {
        // Five stacked layers stand in for a blur: they grow by 0, 2, 4, 6 and 8 px with alphas
        // 28, 18, 14, 11 and 9, so the shadow is darkest near the card and thins outwards.
        const double grow = 2.0 * step;
        QPainterPath shadow;
        shadow.addRoundedRect(card.translated(0, 4).adjusted(-grow, -grow, grow, grow), cornerRadius + grow,
            cornerRadius + grow);
        painter.fillPath(shadow, QColor(0, 0, 0, int(0.22 * 255 / (step + 2))));
    }
    QPainterPath shape;
    shape.addRoundedRect(card, cornerRadius, cornerRadius);
    painter.fillPath(shape, surfaceColor(palette()));
    painter.setPen(QPen(hairlineColor(palette()), 1));
    painter.drawPath(shape);
}

} // namespace Notifications
