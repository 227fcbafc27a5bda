#pragma once

#include "Marrowick/Core/BufferLine.h"
#include "Marrowick/Core/Log.h"
#include "Marrowick/Core/TerminalImage.h"
#include "../LogCapture.h"

#include <string>
#include <string_view>
#include <vector>

namespace Marrowick::Testing {

// Lets a test walk the logged recovery path of a consistency failure in any build type.
class RecoverableConsistencyFailures {
public:
    RecoverableConsistencyFailures() : previous_(setConsistencyFailuresFatal(false)) { }
    ~RecoverableConsistencyFailures() { setConsistencyFailuresFatal(previous_); }
    RecoverableConsistencyFailures(const RecoverableConsistencyFailures&) = delete;
    RecoverableConsistencyFailures& operator=(const RecoverableConsistencyFailures&) = delete;

private:
    bool previous_;
};

inline CharData letter(char c, Attribute attribute = Attribute::defaultAttribute)
{
    return CharData{.code = static_cast<unsigned char>(c), .width = 1, .attribute = attribute};
}

// A line holding the letters of `text` (one cell each).
inline BufferLine lineOf(std::string_view text)
{
    BufferLine line(static_cast<std::int64_t>(text.size()));
    for (std::size_t i = 0; i < text.size(); ++i)
        line.set(static_cast<std::int64_t>(i), letter(text[i]));
    return line;
}

// Cells drawn as characters: '.' for an empty cell, '_' for a spacer, '?' beyond ASCII.
inline std::string picture(const BufferLine& line)
{
    std::string text;
    for (const CharData& cell : line.cellSpan()) {
        if (cell.code == 0)
            text += cell.width == 0 ? '_' : '.';
        else if (cell.code < 0x80)
            text += static_cast<char>(cell.code);
        else
            text += '?';
    }
    return text;
}

// A CJK ideograph: one wide cell.
constexpr std::int32_t wideCode = 0x4E2D;
inline const CharData wideCell { .code = wideCode, .width = 2 };

// A one-pixel picture that stays in its column: enough for tests that only follow which lines
// hold pictures.
class FakeImage : public TerminalImage {
public:
    std::int64_t pixelWidth() const override { return 1; }
    std::int64_t pixelHeight() const override { return 1; }
    std::int64_t col() const override { return 0; }
    void setCol(std::int64_t) override { }
};

} // namespace Marrowick::Testing
