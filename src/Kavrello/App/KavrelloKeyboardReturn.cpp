#include "Kavrello/App/KavrelloKeyboardReturn.h"

#include <QApplication>
#include <QGuiApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace Kavrello {

KavrelloKeyboardReturn::KavrelloKeyboardReturn(QObject* parent)
    : QObject(parent)
{
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->installEventFilter(this);
}

bool KavrelloKeyboardReturn::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Hide || !watched->isWidgetType())
        return false;
    auto* closing = static_cast<QWidget*>(watched);
    // Menus hand the keyboard back themselves, and a window that never takes it has none to give.
    if (!closing->isWindow() || closing->windowType() == Qt::Popup || closing->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
        return false;
    // Only while the application has the keyboard, and no other window of it: one that had it has
    // often lost it already as it hides.
    const QWidget* active = QApplication::activeWindow();
    if (QGuiApplication::applicationState() != Qt::ApplicationActive || (active != nullptr && active != closing))
        return false;
    QWidget* owner = closing->parentWidget() != nullptr ? closing->parentWidget()->window() : nullptr;
    if (owner == nullptr || !owner->isVisible())
        return false;
    // On the next turn: another window the user chose meanwhile keeps the keyboard.
    QMetaObject::invokeMethod(
        owner,
        [owner = QPointer<QWidget>(owner)] {
            const QWidget* active = QApplication::activeWindow();
            if (owner && owner->isVisible() && (active == nullptr || !active->isVisible()))
                owner->activateWindow();
        },
        Qt::QueuedConnection);
    return false;
}

} // namespace Kavrello
