/*
 * Follows the digit chords' modifiers with two event filters: one stays on the widget and reports
 * its show and hide, the other sits on the application and brings in key events while the widget
 * is shown. Key events, hiding, deactivation and a focus change all end in setHeld(), which emits
 * heldChanged when the answer flips.
 */
#include "Kavrello/Sidebar/CommandKeyTracker.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace WorkspaceSidebar {

CommandKeyTracker::CommandKeyTracker(Qt::KeyboardModifiers modifiers, QWidget* widget)
    : QObject(widget)
    , widget_(widget)
    , modifiers_(modifiers)
{
    widget_->installEventFilter(this);
    if (widget_->isVisible())
        listen(true);
}

CommandKeyTracker::~CommandKeyTracker()
{
    listen(false);
}

void CommandKeyTracker::listen(bool on)
{
    // Repeated Show or Hide events must not stack up connections, so an unchanged state ends here.
    if (on == listening_)
        return;
    listening_ = on;
    auto* app = QCoreApplication::instance();
    if (app == nullptr)
        return;
    if (!on) {
        app->removeEventFilter(this);
        disconnect(stateChanged_);
        disconnect(focusChanged_);
        return;
    }
    app->installEventFilter(this);
    if (auto* gui = qobject_cast<QGuiApplication*>(app)) {
        stateChanged_ = connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                setHeld(false);
        });
        focusChanged_ = connect(gui, &QGuiApplication::focusWindowChanged, this, [this] { setHeld(false); });
    }
}

bool CommandKeyTracker::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        // While listening, the Show events of other objects pass through here too.
        if (watched == widget_)
            listen(true);
        break;
    case QEvent::Hide:
        if (watched == widget_) {
            listen(false);
            setHeld(false);
        }
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        if (!listening_)
            break;
        // A modifier key's own event already tells the state after it (Qt folds the key in).
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers held = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier);
        // Extra modifiers do no harm: with Ctrl wanted, Ctrl+Shift counts as held, Shift alone
        // does not.
        setHeld((held & modifiers_) == modifiers_);
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void CommandKeyTracker::setHeld(bool held)
{
    // Key repeats, and one key event seen by both filters, emit nothing new.
    if (held == held_)
        return;
    held_ = held;
    Q_EMIT heldChanged(held);
}

} // namespace WorkspaceSidebar
