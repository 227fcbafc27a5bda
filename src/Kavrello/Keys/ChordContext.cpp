/*
 * Finds the key context by walking up from the focused widget to the first ancestor that is a
 * terminal view or carries the editor mark.
 */
#include "Kavrello/Keys/ChordContext.h"

#include "Marrowick/View/TerminalView.h"

#include <QApplication>

namespace Kavrello {

namespace {

constexpr const char* editorAreaProperty = "kavrello.editorArea";

} // namespace

KavrelloKeyContext chordContextOf(const QWidget* focus)
{
    // The nearest match wins, so a terminal inside a marked editor area counts as a terminal. A
    // null focus skips the loop and gives none.
    for (const QWidget* widget = focus; widget != nullptr; widget = widget->parentWidget()) {
        if (qobject_cast<const Marrowick::TerminalView*>(widget) != nullptr)
            return KavrelloKeyContext::terminal;
        if (widget->property(editorAreaProperty).toBool())
            return KavrelloKeyContext::editor;
    }
    return KavrelloKeyContext::none;
}

KavrelloKeyContext chordContextOfKeyboard()
{
    return chordContextOf(QApplication::focusWidget());
}

void markAsEditorArea(QWidget& widget)
{
    widget.setProperty(editorAreaProperty, true);
}

} // namespace Kavrello
