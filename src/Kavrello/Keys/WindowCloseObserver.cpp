/*
 * Watches the hosting window through an event filter and runs the closure when a close event is
 * followed by a hide. Setting the closure and changing parent both queue an attach, which moves
 * the filter to the current window.
 */
#include "Kavrello/Keys/WindowCloseObserver.h"

#include <QEvent>

namespace Kavrello {

WindowCloseObserver::WindowCloseObserver(std::function<void()> onClose, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(0, 0);
    setFocusPolicy(Qt::NoFocus);
    setOnClose(std::move(onClose));
}

void WindowCloseObserver::setOnClose(std::function<void()> onClose)
{
    onClose_ = std::move(onClose);
    attachLater();
}

void WindowCloseObserver::attachLater()
{
    QMetaObject::invokeMethod(
        this, [this] { attach(); }, Qt::QueuedConnection);
}

void WindowCloseObserver::attach()
{
    // Without a parent, window() returns this widget itself, which is not a window to observe.
    QWidget* current = parentWidget() != nullptr ? window() : nullptr;
    if (current == nullptr || current == observedWindow_)
        return;
    if (observedWindow_)
        observedWindow_->removeEventFilter(this);
    observedWindow_ = current;
    current->installEventFilter(this);
}

bool WindowCloseObserver::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        attachLater();
    return QWidget::event(event);
}

bool WindowCloseObserver::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != observedWindow_)
        return false;
    // A close event may be refused; a close that goes through hides the window at once, inside
    // the same call.
    if (event->type() == QEvent::Close) {
        closing_ = true;
        // After a refused close no hide follows, and this queued reset keeps a later plain hide
        // from passing for a close.
        QMetaObject::invokeMethod(
            this, [this] { closing_ = false; }, Qt::QueuedConnection);
    } else if (event->type() == QEvent::Hide && closing_) {
        // Cleared first, so one close runs the closure once.
        closing_ = false;
        if (onClose_)
            onClose_();
    }
    return false;
}

} // namespace Kavrello
