#include "Marrowick/View/KeyEchoPriority.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <utility>

namespace Marrowick {

namespace {

// `widget` is `target`, inside it, or holds it.
bool related(const QWidget& widget, const QWidget& target)
{
    return &widget == &target || widget.isAncestorOf(&target) || target.isAncestorOf(&widget);
}

} // namespace

KeyEchoPriority& KeyEchoPriority::shared()
{
    // Made again should the application that owned it be gone (a process that makes another).
    static QPointer<KeyEchoPriority> priority;
    if (priority.isNull())
        priority = new KeyEchoPriority();
    return *priority;
}

KeyEchoPriority::KeyEchoPriority()
{
    longest_.setSingleShot(true);
    longest_.setInterval(longestHoldMs);
    longest_.callOnTimeout(this, &KeyEchoPriority::release);
    // Goes with the application; the filter's checks cost two comparisons an event.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        setParent(application);
        application->installEventFilter(this);
    }
}

bool KeyEchoPriority::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::Paint) && watched->isWidgetType()) {
        auto& widget = static_cast<QWidget&>(*watched);
        if (type == QEvent::KeyPress) {
            // A key its widget leaves goes on to the parents: the echo is still the first one's.
            QWidget* focus = QApplication::focusWidget();
            const bool goingOn = event == lastKey_ && keyTarget_ && widget.isAncestorOf(keyTarget_);
            lastKey_ = event;
            if (focus != nullptr)
                keyPressed(*focus);
            else if (!goingOn)
                keyPressed(widget);
        } else {
            painted(widget);
        }
    }
    return false;
}

void KeyEchoPriority::keyPressed(QWidget& target)
{
    if (keyTarget_ != &target) {
        if (keyTarget_)
            disconnect(keyTarget_, &QObject::destroyed, this, &KeyEchoPriority::release);
        // A widget gone paints no echo.
        connect(&target, &QObject::destroyed, this, &KeyEchoPriority::release);
    }
    keyTarget_ = &target;
    // Counted from the first key not answered yet: keys that paint nothing, typed on and on,
    // hold the others back no longer.
    if (!longest_.isActive())
        longest_.start();
}

void KeyEchoPriority::painted(QWidget& widget)
{
    if (keyTarget_ && (&widget == keyTarget_ || keyTarget_->isAncestorOf(&widget)))
        release();
}

bool KeyEchoPriority::hold(QWidget& view, std::function<void()> resume)
{
    if (!keyTarget_ || related(view, *keyTarget_))
        return false;
    held_.push_back(Held { &view, std::move(resume) });
    return true;
}

void KeyEchoPriority::release()
{
    if (keyTarget_)
        disconnect(keyTarget_, &QObject::destroyed, this, &KeyEchoPriority::release);
    keyTarget_.clear();
    longest_.stop();
    if (held_.empty())
        return;
    // After the echo's paint has reached the window, not inside it (a paint is seen here before
    // the widget paints). What a resumed update adds waits for the next key.
    QMetaObject::invokeMethod(
        this,
        [held = std::exchange(held_, {})] {
            for (const Held& entry : held) {
                if (entry.view)
                    entry.resume();
            }
        },
        Qt::QueuedConnection);
}

} // namespace Marrowick
