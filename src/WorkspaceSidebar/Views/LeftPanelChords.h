#pragma once

#include <QString>

namespace Kavrello::LeftPanelChords {

// The Linux chords the left panel's menus show and its digit badges follow, from the one shortcut
// table, in their form outside a terminal.

// A menu bar item's chord ("New Terminal"); empty when it has none.
QString menuItem(QStringView title);
// The chord that closes the focused surface ("Close Tab").
QString closeTab();
// What the workspace digit chords hold down.
Qt::KeyboardModifiers digitModifiers();

} // namespace Kavrello::LeftPanelChords
