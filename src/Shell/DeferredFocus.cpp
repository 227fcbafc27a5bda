#include "Shell/DeferredFocus.h"

#include <QApplication>

namespace Shell {

DeferredFocus::DeferredFocus()
    : focused_(QApplication::focusWidget())
{
}

bool DeferredFocus::allowsGrab(const QWidget* target) const
{
    const QWidget* now = QApplication::focusWidget();
    // A widget gone since holds nothing: whatever has the keyboard now was given it after.
    return !now || now == focused_.data() || (target && (target == now || target->isAncestorOf(now)));
}

bool DeferredFocus::grab(QWidget* widget, Qt::FocusReason reason) const
{
    if (!widget || !allowsGrab(widget))
        return false;
    widget->setFocus(reason);
    return true;
}

} // namespace Shell
