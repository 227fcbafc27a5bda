/*
 * Watches key events through an application-wide event filter and reduces them to one held flag,
 * which is signalled only when it changes. Losing activation or changing the focused window clears
 * the flag, and the next key event sets it afresh.
 */
#include "Kavrello/Sidebar/Views/CommandKeyTracker.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

namespace WorkspaceSidebar {

CommandKeyTracker::CommandKeyTracker(Qt::KeyboardModifiers modifiers, QObject* parent)
    : QObject(parent)
    , modifiers_(modifiers)
{
    QCoreApplication::instance()->installEventFilter(this);
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // A key released in another application sends no event here, so without this reset the
        // flag would stay set.
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                setHeld(false);
        });
        connect(gui, &QGuiApplication::focusWindowChanged, this, [this] { setHeld(false); });
    }
}

CommandKeyTracker::~CommandKeyTracker()
{
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeEventFilter(this);
}

bool CommandKeyTracker::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // A modifier key's own event already tells the state after it (Qt folds the key in).
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers held = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier);
        // Extra modifiers do not matter: with Ctrl to hold, Ctrl+Shift still counts as held.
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
    // The filter can see one key press several times, as Qt delivers it to the window and then to
    // widgets.
    if (held == held_)
        return;
    held_ = held;
    Q_EMIT heldChanged(held);
}

} // namespace WorkspaceSidebar
