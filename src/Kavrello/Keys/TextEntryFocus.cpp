/*
 * Decides whether a widget would take typed text by trying Qt's input classes in turn; the focus
 * query passes the application's focus widget, null when there is none, through the same test.
 */
#include "Kavrello/Keys/TextEntryFocus.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace Kavrello {

bool isTextEntryWidget(const QWidget* widget)
{
    if (widget == nullptr)
        return false;
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    // Spin boxes and editable combo boxes hold the focus themselves on behalf of their inner line
    // edits, so the line edit test above does not cover them.
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return !spin->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return false;
}

bool textEntryHasFocus()
{
    return isTextEntryWidget(QApplication::focusWidget());
}

} // namespace Kavrello
