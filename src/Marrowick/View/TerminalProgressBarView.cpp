/*
 * Paints a thin progress bar in one of two shapes: a bar filled from the left when a percentage is
 * known, or a segment sliding over a tinted track when it is not. A reported state sets the
 * colours, then a layout step sets the rectangles that painting fills. Both shapes' animations
 * write the same bar rectangle, so they must not run together: laying out one shape first stops
 * the other's animation.
 */
#include "Marrowick/View/TerminalProgressBarView.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>
#include <QVariantAnimation>

#include <cmath>

namespace Marrowick {

namespace {

// The custom easing below is a plain function, which cannot carry a curve of its own, so the curve
// lives in a static built on the first call.
qreal easeInEaseOutAt(qreal progress)
{
    static const QEasingCurve curve = TerminalProgressBarView::easeInEaseOut();
    return curve.valueForProgress(progress);
}

// One loop slides across and back, each way with its own easing.
qreal autoReversingEaseInEaseOut(qreal progress)
{
    // At progress 0.25 the first half asks for the curve at 0.5, and at 0.75 the second half asks
    // for 2 - 1.5 = 0.5 too. Progress 1 gives 0 again, so the endless loop restarts without a
    // jump.
    return progress < 0.5 ? easeInEaseOutAt(2 * progress) : easeInEaseOutAt(2 - 2 * progress);
}

int milliseconds(double seconds)
{
    return static_cast<int>(std::lround(seconds * 1000));
}

} // namespace

const QColor TerminalProgressBarView::errorColor { 255, 59, 48 };
const QColor TerminalProgressBarView::pausedColor { 255, 149, 0 };

QEasingCurve TerminalProgressBarView::easeInEaseOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

TerminalProgressBarView::TerminalProgressBarView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    barColor_ = palette().color(QPalette::Highlight);
    trackColor_ = barColor_;
}

TerminalProgressBarView::~TerminalProgressBarView() = default;

QVariantAnimation* TerminalProgressBarView::indeterminateAnimation() const
{
    return sliding_;
}

QVariantAnimation* TerminalProgressBarView::determinateAnimation() const
{
    return filling_;
}

void TerminalProgressBarView::showState(ProgressReport::State state, std::optional<std::uint8_t> progress)
{
    state_ = state;
    progress_ = progress;
    const bool hidden = state == ProgressReport::State::remove;
    setHidden(hidden);
    if (hidden) {
        stopSliding();
        return;
    }
    switch (state) {
    case ProgressReport::State::error:
        barColor_ = errorColor;
        break;
    case ProgressReport::State::pause:
        barColor_ = pausedColor;
        break;
    default:
        barColor_ = palette().color(QPalette::Highlight);
        break;
    }
    trackColor_ = barColor_;
    trackColor_.setAlphaF(static_cast<float>(trackAlpha));
    redraw(true);
}

// The percentage alone picks the shape, whatever the state: an error reported without one slides
// in red.
void TerminalProgressBarView::redraw(bool animated)
{
    trackRect_ = QRectF(rect());
    if (progress_)
        showFilledBar(animated);
    else
        showSlidingSegment();
    update();
}

void TerminalProgressBarView::showFilledBar(bool animated)
{
    trackVisible_ = false;
    stopSliding();
    stopFilling();
    // Wider than 100 draws a full bar: painting clips to the bar's bounds.
    const double target = width() * static_cast<double>(*progress_) / 100.0;
    // The old width stays as the starting point, even one left by a stopped fill or by the sliding
    // segment: in a 400 pixel bar, a segment of 100 grows to 200 for 50 percent.
    barRect_ = QRectF(0, 0, barRect_.width(), height());
    if (!animated || barRect_.width() == target) {
        barRect_.setWidth(target);
        return;
    }
    filling_ = new QVariantAnimation(this);
    filling_->setDuration(milliseconds(determinateDuration));
    filling_->setEasingCurve(easeInEaseOut());
    filling_->setStartValue(barRect_.width());
    filling_->setEndValue(target);
    connect(filling_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        barRect_.setWidth(value.toDouble());
        update();
    });
    // The animation itself is emitting this signal, so it is deleted later; clearing the pointer
    // at once keeps stopFilling from touching it. Calling stop() before the end does not lead
    // here.
    connect(filling_, &QAbstractAnimation::finished, this, [this] {
        filling_->deleteLater();
        filling_ = nullptr;
    });
    filling_->start();
}

void TerminalProgressBarView::showSlidingSegment()
{
    trackVisible_ = true;
    stopFilling();
    const double segment = width() * barWidthRatio;
    barRect_ = QRectF(0, 0, segment, height());
    stopSliding();
    // A bar without width gets no animation; while it is shown, the resize that gives it one comes
    // back here through redraw.
    if (!(segment > 0) || !(width() > segment))
        return;
    // Slides the segment's centre from one end to the other and back, for ever; restarting
    // puts it back at the left.
    sliding_ = new QVariantAnimation(this);
    sliding_->setObjectName(QString::fromLatin1(indeterminateAnimationKey));
    sliding_->setDuration(2 * milliseconds(indeterminateDuration));
    sliding_->setLoopCount(-1);
    QEasingCurve curve;
    curve.setCustomType(autoReversingEaseInEaseOut);
    sliding_->setEasingCurve(curve);
    // At 400 pixels the segment is 100 wide, so its centre runs from 50 to 350 and its left edge
    // from 0 to 300.
    sliding_->setStartValue(segment / 2);
    sliding_->setEndValue(width() - segment / 2);
    connect(sliding_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        barRect_.moveLeft(value.toDouble() - barRect_.width() / 2);
        update();
    });
    sliding_->start();
}

void TerminalProgressBarView::stopSliding()
{
    if (sliding_ == nullptr)
        return;
    sliding_->stop();
    delete sliding_;
    sliding_ = nullptr;
    // Without its animation the segment is back at its resting place.
    barRect_.moveLeft(0);
}

void TerminalProgressBarView::stopFilling()
{
    if (filling_ == nullptr)
        return;
    filling_->stop();
    delete filling_;
    filling_ = nullptr;
}

void TerminalProgressBarView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A hidden bar needs no layout: showState runs one when it shows the bar again.
    if (!isHidden())
        redraw(false);
}

void TerminalProgressBarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (trackVisible_)
        painter.fillRect(trackRect_, trackColor_);
    painter.fillRect(barRect_, barColor_);
}

} // namespace Marrowick
