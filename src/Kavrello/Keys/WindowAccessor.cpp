/*
 * Reports the hosting window through a callback, first from a queued call and then directly from
 * each parent change.
 */
#include "Kavrello/Keys/WindowAccessor.h"

#include <QEvent>
#include <QPointer>

namespace Kavrello {

WindowAccessor::WindowAccessor(std::function<void(QWidget*)> onResolve, QWidget* parent)
    : QWidget(parent)
    , onResolve_(std::move(onResolve))
{
    setFixedSize(0, 0);
    setFocusPolicy(Qt::NoFocus);
    // Queued so that the caller can finish placing the widget first; Qt drops the call if the
    // widget is destroyed before it runs.
    QMetaObject::invokeMethod(
        this, [this] { resolve(); }, Qt::QueuedConnection);
}

void WindowAccessor::resolve()
{
    if (onResolve_)
        onResolve_(parentWidget() != nullptr ? window() : nullptr);
}

bool WindowAccessor::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        resolve();
    return QWidget::event(event);
}

} // namespace Kavrello
