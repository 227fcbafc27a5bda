#pragma once

#include "Kavrello/Keys/KavrelloKeyContext.h"

class QWidget;

namespace Kavrello {

// The context whose chord forms work where `focus` is, for menus and hints to show: a terminal's
// forms inside a terminal view, an editor's inside a widget marked as the editor's, the base forms
// anywhere else (none).
KavrelloKeyContext chordContextOf(const QWidget* focus);

// The same for the widget that has the keyboard now.
KavrelloKeyContext chordContextOfKeyboard();

// Marks the widget that holds a workspace's editors: the keyboard anywhere inside it is in an
// editor.
void markAsEditorArea(QWidget& widget);

} // namespace Kavrello
