#pragma once

#include <QPointer>
#include <QWidget>

namespace Shell {

// Puts `content` into `holder` in the place of the widget `current` holds, which is deleted.
// False when it is the same widget (nothing changes).
inline bool replaceContent(QWidget* holder, QPointer<QWidget>& current, QWidget* content)
{
    if (current == content)
        return false;
    delete current;
    current = content;
    if (current != nullptr) {
        current->setParent(holder);
        current->show();
    }
    return true;
}

} // namespace Shell
