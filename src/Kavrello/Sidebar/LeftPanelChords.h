#pragma once

#include <QString>

namespace Kavrello::LeftPanelChords {

// The Linux chords the left panel's menus show and its digit badges follow, from the one shortcut
// table. A menu shows the form that works where the keyboard is when it opens: a click on a row
// leaves the keyboard in the pane that had it.

// A menu bar item's chord ("New Terminal"); empty when it has none.
QString menuItem(QStringView title);
// The chord that closes the focused surface ("Close Tab").
QString closeTab();
// What the workspace digit chords hold down.
Qt::KeyboardModifiers digitModifiers();

} // namespace Kavrello::LeftPanelChords
