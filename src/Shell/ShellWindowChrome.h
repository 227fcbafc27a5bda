#pragma once

#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

class QWidget;

namespace Settings {
class SettingsStore;
}

// Content windows: their style, size limits and identity, their remembered frame, and bringing one
// to the front. Windows keep the platform's own decorations: the window manager draws the close,
// minimise and maximise buttons in its title bar, with its own resizing, snapping and tiling, so
// the shell's title band holds no window buttons and keeps no room for them.
namespace Shell::ShellWindowChrome {

// The identifier of content windows, held in their `identifierProperty`.
inline constexpr const char* contentWindowIdentifier = "tolva.contentWindow";
inline constexpr const char* identifierProperty = "tolva.windowIdentifier";
// The frame is written this long after the last move or resize of a burst, and at close.
inline constexpr int frameSettleMilliseconds = 300;
// A window opened while others are up starts this far right of and below the active one.
inline constexpr int cascadeOffset = 32;

// Makes `window` a content window: identifier, title "Tolva" when it has none, opaque, resizable
// from `minSize` up, title band height; its frame is restored once and remembered from then on.
// While another content window is up the new one cascades from it instead (`cascadedFrame`), so
// it never opens exactly on top. Running it again only updates the minimum size and the band
// height.
void configure(QWidget* window, QSize minSize, double titlebarHeight);

// The title band height given at the window's last configuration (0 before any).
double titlebarHeight(const QWidget* window);

// Whether the window's frame is written to the frame key (every content window's, unless a window
// of another kind, one running a single program, says otherwise). It still opens at the saved frame.
void setSavesFrame(QWidget* window, bool saves);
bool savesFrame(const QWidget* window);

// The application's top-level windows that are content windows, in the application's order.
QList<QWidget*> contentWindows();
// Shows, de-minimises, raises and activates the first content window that is visible and not
// minimised, else the first not minimised, else the first. False when there is none.
bool bringContentWindowToFront();

// The settings store frames are read from and written to (the standard one when none is set).
void setSettingsStore(Settings::SettingsStore* store);
Settings::SettingsStore& settingsStore();

// A restored frame is applied only when wider than 300 and taller than 200 (both strict).
bool frameIsRestorable(const QRectF& frame);

// A frame that is not wholly on one screen's available area (a monitor removed or rearranged)
// moves onto the screen it overlaps most, else the primary (index `primary`), shrunk to fit, so
// its title band can be reached. A frame inside a screen, or no screens at all, leave it as is.
QRect fittedToScreens(const QRect& frame, const QList<QRect>& availableAreas, int primary);

// The frame of a window opened over one whose frame is `from`: the same size, `cascadeOffset`
// right of and below it; when that leaves the available area it holds, the area's top-left corner
// (offset once more should that be where `from` stands), shrunk to fit.
QRect cascadedFrame(const QRect& from, const QRect& availableArea);

// Where a standard window button of height `buttonHeight` goes in a title band of `bandHeight`
// along the top of `superviewBounds` (flipped: y grows downward): x = 14 + 20 × index, y centred
// in the band, rounded to the nearest half point. For windows that draw their own buttons.
QPointF windowButtonOrigin(int index, double buttonHeight, const QRectF& superviewBounds, bool flipped, double bandHeight);

} // namespace Shell::ShellWindowChrome
