#pragma once

// Small screens filled with recognisable content, and pictures of their rows, for the tests of
// the editing, rectangle and window operations.

#include "ScreenTestSupport.h"
#include "TerminalFixture.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Marrowick::Testing {

inline TerminalOptions sized(std::int64_t cols, std::int64_t rows, std::int64_t scrollback = 100)
{
    TerminalOptions options;
    options.cols = cols;
    options.rows = rows;
    options.scrollback = scrollback;
    return options;
}

// Every screen row as a picture ('.' = empty cell, '_' = spacer), joined by '|'.
inline std::string pictures(TerminalHarness& h)
{
    std::string text;
    for (std::int64_t r = 0; r < h.t().rows(); ++r) {
        if (r > 0)
            text += '|';
        text += picture(*h.t().line(r));
    }
    return text;
}

// Writes the texts on the first rows, one each, from column 0; the cursor goes home after.
inline void writeRows(TerminalHarness& h, const std::vector<std::string>& rows)
{
    for (std::size_t r = 0; r < rows.size(); ++r)
        h.feed("\x1b[" + std::to_string(r + 1) + ";1H" + rows[r]);
    h.feed("\x1b[H");
}

// Fills each row with its own letter: "AAAA…" on row 0, "BBBB…" on row 1, and so on.
inline void letterRows(TerminalHarness& h)
{
    std::vector<std::string> rows;
    for (std::int64_t r = 0; r < h.t().rows(); ++r)
        rows.emplace_back(static_cast<std::size_t>(h.t().cols()), static_cast<char>('A' + r));
    writeRows(h, rows);
}

// Writes "r0" … "r<rows-1>" on the screen rows.
inline void numberRows(TerminalHarness& h)
{
    std::vector<std::string> rows;
    for (std::int64_t r = 0; r < h.t().rows(); ++r)
        rows.push_back("r" + std::to_string(r));
    writeRows(h, rows);
}

// Left and right margins take effect only in margin mode; its mode switch is set directly.
inline void enableMarginMode(TerminalHarness& h)
{
    h.t().marginMode = true;
    h.buffer().marginMode = true;
}

inline const Attribute redOnGreen { Attribute::Color::ansi256(1), Attribute::Color::ansi256(2), CharacterStyle::bold };

// What erasing leaves under the current attribute: empty, default attribute, its background.
inline CharData erasedUnder(const Attribute& current)
{
    Attribute attribute = Attribute::defaultAttribute;
    attribute.setBg(current.bg());
    return CharData { .code = 0, .width = 1, .attribute = attribute };
}

} // namespace Marrowick::Testing
