#pragma once

class QWidget;

namespace Kavrello {

// True when the widget takes typed text: an editable line edit, text edit, spin box or combo box.
bool isTextEntryWidget(const QWidget* widget);

// True when the application's focus widget takes typed text.
bool textEntryHasFocus();

} // namespace Kavrello
