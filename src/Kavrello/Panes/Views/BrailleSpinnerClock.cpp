/*
 * Keeps all visible spinners in step from one timer. Spinners add and remove themselves through
 * setVisible, which also starts and stops the timer. Each tick derives the frame from the wall
 * clock instead of counting ticks, so a late tick skips a frame and does not slow the animation.
 */
#include "Kavrello/Panes/Views/BrailleSpinnerClock.h"

#include "Kavrello/Panes/Views/BrailleSpinner.h"

#include <QDateTime>
#include <QTimer>

#include <array>

namespace Kavrello {

BrailleSpinnerClock::BrailleSpinnerClock()
    : timer_(new QTimer(this))
    , wallClock_([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    timer_->setInterval(intervalMs);
    timer_->setTimerType(Qt::CoarseTimer);
    connect(timer_, &QTimer::timeout, this, &BrailleSpinnerClock::advance);
}

BrailleSpinnerClock& BrailleSpinnerClock::shared()
{
    // Never deleted, so spinners destroyed late in shutdown can still deregister.
    static BrailleSpinnerClock* clock = new BrailleSpinnerClock;
    return *clock;
}

QChar BrailleSpinnerClock::frame(int index)
{
    static constexpr std::array<char16_t, 10> frames { u'\u280B', u'\u2819', u'\u2839', u'\u2838', u'\u283C', u'\u2834', u'\u2826',
        u'\u2827', u'\u2807', u'\u280F' };
    // The double modulo accepts negative indexes: -1 gives 9, the last frame.
    return QChar(frames[std::size_t(((index % 10) + 10) % 10)]);
}

int BrailleSpinnerClock::frameIndex(qint64 msecsSinceEpoch)
{
    // Floor division, so times before the epoch still count forwards.
    const qint64 tenths = msecsSinceEpoch >= 0 ? msecsSinceEpoch / 100 : -((-msecsSinceEpoch + 99) / 100);
    return int(((tenths % 10) + 10) % 10);
}

int BrailleSpinnerClock::currentFrameIndex() const
{
    return frameIndex(wallClock_());
}

bool BrailleSpinnerClock::isRunning() const
{
    return timer_->isActive();
}

void BrailleSpinnerClock::setWallClock(std::function<qint64()> msecsSinceEpoch)
{
    // An empty function restores the system clock, so wallClock_ is always callable.
    wallClock_ = msecsSinceEpoch ? std::move(msecsSinceEpoch) : std::function<qint64()>([] { return QDateTime::currentMSecsSinceEpoch(); });
}

void BrailleSpinnerClock::setVisible(BrailleSpinner* spinner, bool visible)
{
    if (visible)
        visible_.insert(spinner);
    else
        visible_.remove(spinner);
    // An active timer is left alone because start() would restart its interval.
    if (visible_.isEmpty())
        timer_->stop();
    else if (!timer_->isActive())
        timer_->start();
}

void BrailleSpinnerClock::advance()
{
    const int frame = currentFrameIndex();
    if (frame == lastFrame_)
        return;
    lastFrame_ = frame;
    for (BrailleSpinner* spinner : std::as_const(visible_))
        spinner->setFrameIndex(frame);
}

} // namespace Kavrello
