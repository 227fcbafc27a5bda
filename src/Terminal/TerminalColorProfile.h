#pragma once

#include "Marrowick/Core/Color.h"
#include "Terminal/TerminalProfileColor.h"

#include <QColor>
#include <QString>

#include <vector>

namespace Terminal {

// The colours a pane's terminal is drawn with, and the COLORFGBG value that describes them.
struct TerminalColorProfile {
    TerminalProfileColor foregroundColor;
    TerminalProfileColor backgroundColor;
    TerminalProfileColor caretColor;
    TerminalProfileColor caretTextColor;
    // ANSI 0-7, then the bright 8-15.
    std::vector<TerminalProfileColor> ansiColors;
    // "fg;bg" palette indices: "0;15" on a light background, "15;0" on a dark one.
    QString colorFGBG;

    bool operator==(const TerminalColorProfile&) const = default;

    static const TerminalColorProfile& light();
    static const TerminalColorProfile& dark();

    // The background's channels at alpha 1.
    QColor opaqueBackgroundColor() const { return backgroundColor.qColor(1); }
    // The palette in the engine's 16-bit channels (x 257); alpha is dropped.
    std::vector<Marrowick::Color> ansiPalette() const;
};

} // namespace Terminal
