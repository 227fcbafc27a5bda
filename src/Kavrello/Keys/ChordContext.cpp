#include "Kavrello/Keys/ChordContext.h"

#include "Marrowick/View/TerminalView.h"

#include <QApplication>

namespace Kavrello {

namespace {

bool isInTerminal(const QWidget* widget)
{
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (qobject_cast<const Marrowick::TerminalView*>(widget) != nullptr)
            return true;
    }
    return false;
}

} // namespace

KavrelloKeyContext chordContextOf(const QWidget* focus)
{
    return isInTerminal(focus) ? KavrelloKeyContext::terminal : KavrelloKeyContext::none;
}

KavrelloKeyContext chordContextOfKeyboard()
{
    return chordContextOf(QApplication::focusWidget());
}

} // namespace Kavrello
