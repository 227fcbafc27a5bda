#pragma once

#include <cstdint>

namespace Marrowick {

// A window action or size report that a program asked for (CSI t), handed to the host.
// `kind` names the case; the payload fields a case carries are listed beside it, the others
// stay 0.
struct WindowManipulationCommand {
    enum class Kind : std::uint8_t {
        moveWindowTo, // x, y
        resizeWindowTo, // width, height
        resizeTo, // cols, rows
        resizeTerminal, // cols, rows
        resizeToLines, // lines
        deiconifyWindow,
        iconifyWindow,
        bringToFront,
        sendToBack,
        refreshWindow,
        restoreMaximizedWindow,
        maximizeWindow,
        maximizeWindowVertically,
        maximizeWindowHorizontally,
        undoFullScreen,
        switchToFullScreen,
        toggleFullScreen,
        reportTerminalState,
        reportTerminalPosition,
        reportTextAreaPosition,
        reportTextAreaPixelDimension,
        reportTerminalWindowPixelDimension,
        reportSizeOfScreenInPixels,
        reportCellSizeInPixels,
        reportTextAreaCharacters,
        reportScreenSizeCharacters,
        reportIconLabel,
        reportWindowTitle,
    };

    Kind kind = Kind::refreshWindow;
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t cols = 0;
    std::int64_t rows = 0;
    std::int64_t lines = 0;

    friend bool operator==(const WindowManipulationCommand&, const WindowManipulationCommand&) = default;
};

} // namespace Marrowick
