#pragma once

class QRegion;
class QWidget;

namespace Marrowick {

// After a paint has been put on the X server through shared memory, Qt's X11 backing store makes
// the next paint of any of those pixels wait for the server first (a round trip), so it does not
// write where the server may still be reading. Typing paints the same row over and over, so every
// keystroke paid that round trip on its way to the screen. Settled a little after the put, while
// the window is idle, the next paint finds nothing to wait for.
namespace BackingStoreSettle {

// How long after a paint its window's backing store is settled: the server has long put a row
// or a whole screen by then, and the next keystroke has rarely come yet.
constexpr int delayMs = 4;

// `widget` painted `region` (its own coordinates) and its window is about to put it on screen.
// Settled only when the widget holds the keyboard focus, or sits in or around the one that does.
// Nothing on platforms other than X11, or for a window with an alpha channel (whose backing store
// clears what a paint begins with).
void afterPaint(QWidget& widget, const QRegion& region);

// Windows settled so far (for tests).
int settledCount();

} // namespace BackingStoreSettle

} // namespace Marrowick
