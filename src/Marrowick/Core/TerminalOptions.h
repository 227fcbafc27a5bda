#pragma once

#include "Marrowick/Core/Ansi256PaletteStrategy.h"
#include "Marrowick/Core/CursorStyle.h"
#include "Marrowick/Core/RegionalIndicatorWidth.h"

#include <cstdint>
#include <string>

namespace Marrowick {

// What a host chooses when it creates a terminal. The terminal keeps its own copy and writes
// some fields back as it runs (size, scrollback, cursor style, palette strategy).
// `TerminalOptions{}` gives every default; brace-initialising all twelve fields in order is the
// memberwise form.
struct TerminalOptions {
    std::int64_t cols = 80; // the terminal raises it to at least 2
    std::int64_t rows = 25; // at least 1
    bool convertEol = false; // initial line-feed mode
    std::string termName = "xterm-256color";
    CursorStyle cursorStyle = CursorStyle::blinkBlock;
    bool screenReaderMode = false; // carried for hosts; the engine does not read it
    std::int64_t scrollback = 500; // lines kept above the normal screen
    std::int64_t tabStopWidth = 8; // carried; the terminal's tab stops are every 8 columns
    bool enableSixelReported = true; // whether the device attributes announce sixel graphics
    std::int64_t kittyImageCacheLimitBytes = 335544320; // 320 MiB for the kitty image store
    Ansi256PaletteStrategy ansi256PaletteStrategy = Ansi256PaletteStrategy::base16Lab;
    RegionalIndicatorWidth regionalIndicatorWidth = RegionalIndicatorWidth::wide;

    friend bool operator==(const TerminalOptions&, const TerminalOptions&) = default;
};

} // namespace Marrowick
