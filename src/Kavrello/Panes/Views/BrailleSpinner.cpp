/*
 * Draws one spinner character and tells the shared clock when it needs ticks. Show, hide and
 * window state events all lead to updateOnScreen, which registers or removes the spinner when its
 * on-screen state changes. While registered, it receives new frames through setFrameIndex, which
 * schedules a repaint.
 */
#include "Kavrello/Panes/Views/BrailleSpinner.h"

#include "Kavrello/Panes/Views/BrailleSpinnerClock.h"
#include "Kavrello/Panes/Views/PaneChromeFonts.h"

#include <QEvent>
#include <QPainter>

namespace Kavrello {

BrailleSpinner::BrailleSpinner(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kavrello.pane.spinner"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(PaneChromeFonts::monospaced(11));
    frame_ = BrailleSpinnerClock::shared().currentFrameIndex();
}

BrailleSpinner::~BrailleSpinner()
{
    // The clock keeps plain pointers, so a spinner has to leave its set before it dies. Removing
    // one that is not registered does nothing.
    BrailleSpinnerClock::shared().setVisible(this, false);
}

void BrailleSpinner::setColor(const QColor& color)
{
    if (color_ == color)
        return;
    color_ = color;
    update();
}

void BrailleSpinner::setFrameIndex(int frame)
{
    if (frame_ == frame)
        return;
    frame_ = frame;
    update();
}

QSize BrailleSpinner::sizeHint() const
{
    return { 14, 14 };
}

void BrailleSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(color_);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, QString(BrailleSpinnerClock::frame(frame_)));
}

void BrailleSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QWidget* top = window();
    // The spinner may have been moved to another window while hidden, so the filter that watches
    // for minimising follows it.
    if (top != watchedWindow_) {
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = top;
        if (top != this)
            top->installEventFilter(this);
    }
    // The clock sends a frame only when it changes; a spinner shown between two changes fetches
    // the current one itself to match the others.
    frame_ = BrailleSpinnerClock::shared().currentFrameIndex();
    updateOnScreen();
}

void BrailleSpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updateOnScreen();
}

bool BrailleSpinner::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watchedWindow_ && event->type() == QEvent::WindowStateChange)
        updateOnScreen();
    return QWidget::eventFilter(watched, event);
}

void BrailleSpinner::updateOnScreen()
{
    const bool onScreen = isVisible() && !window()->isMinimized();
    if (onScreen == onScreen_)
        return;
    onScreen_ = onScreen;
    BrailleSpinnerClock::shared().setVisible(this, onScreen);
}

} // namespace Kavrello
