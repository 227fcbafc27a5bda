#pragma once

#include "Kavrello/Keys/KavrelloKeyContext.h"

class QWidget;

namespace Kavrello {

// The context whose chord forms work where `focus` is, for menus and hints to show: a terminal's
// forms inside a terminal view, the base forms anywhere else (none).
KavrelloKeyContext chordContextOf(const QWidget* focus);

// The same for the widget that has the keyboard now.
KavrelloKeyContext chordContextOfKeyboard();

} // namespace Kavrello
