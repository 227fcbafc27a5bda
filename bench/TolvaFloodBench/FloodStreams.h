#pragma once

// The four kinds of program output the flood benchmarks feed a terminal, generated from a fixed
// seed so every run, every build and every terminal gets the same bytes:
// - plain ASCII lines, as a build log or `cat` of a source file writes them;
// - lines of mixed scripts: ASCII words, CJK ideographs, letters with combining marks, emoji
//   (single, with a skin-tone modifier, a ZWJ family), Cyrillic and Greek words;
// - cursor-addressed full-screen redraws with SGR colours and attributes, as a system monitor
//   or a full-screen editor repaints;
// - full-screen frames in synchronized-output blocks (mode 2026), each row erased and rewritten,
//   as an agent's interface repaints.
// None of them asks the terminal anything, so nothing comes back to the program while it floods.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace FloodStreams {

enum class Kind { plainLines, mixedScripts, cursorRedraws, synchronizedFrames };

inline constexpr Kind allKinds[] = { Kind::plainLines, Kind::mixedScripts, Kind::cursorRedraws, Kind::synchronizedFrames };

inline const char* name(Kind kind)
{
    switch (kind) {
    case Kind::plainLines: return "plain ASCII lines";
    case Kind::mixedScripts: return "mixed scripts";
    case Kind::cursorRedraws: return "cursor-addressed redraws";
    case Kind::synchronizedFrames: return "synchronized frames";
    }
    return "?";
}

inline const char* shortName(Kind kind)
{
    switch (kind) {
    case Kind::plainLines: return "ascii";
    case Kind::mixedScripts: return "mixed";
    case Kind::cursorRedraws: return "redraw";
    case Kind::synchronizedFrames: return "sync";
    }
    return "?";
}

// splitmix64: the same numbers on every platform and standard library.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) { }
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // In [0, n).
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(next() % n); }
    // In [low, high].
    int between(int low, int high) { return low + static_cast<int>(below(static_cast<std::uint32_t>(high - low + 1))); }

private:
    std::uint64_t state_;
};

namespace detail {

inline void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

inline void appendNumber(std::string& out, int value) { out += std::to_string(value); }

// Printable ASCII other than the space: letters most, then digits and punctuation.
inline char asciiLetter(Random& random)
{
    static constexpr std::string_view letters = "etaoinshrdlucmfwypvbgkjqxzETAOINSHRDLU0123456789_-./:,;()[]{}=+*#\"'<>";
    // Skewed towards the front: lower-case letters dominate, as in text and code.
    const std::uint32_t a = random.below(static_cast<std::uint32_t>(letters.size()));
    const std::uint32_t b = random.below(static_cast<std::uint32_t>(letters.size()));
    return letters[a < b ? a : b];
}

// An ASCII word of up to `room` columns; returns its width.
inline int asciiWord(std::string& out, Random& random, int room)
{
    const int length = std::min(room, random.between(1, 10));
    for (int i = 0; i < length; ++i)
        out += asciiLetter(random);
    return length;
}

// One of the redraw streams' attribute changes.
inline void sgr(std::string& out, Random& random)
{
    switch (random.below(8)) {
    case 0: out += "\x1b[0m"; break;
    case 1: out += "\x1b[1m"; break;
    case 2: out += "\x1b[7m"; break;
    case 3:
        out += "\x1b[3";
        appendNumber(out, random.between(0, 7));
        out += 'm';
        break;
    case 4:
        out += "\x1b[38;5;";
        appendNumber(out, random.between(0, 255));
        out += 'm';
        break;
    case 5:
        out += "\x1b[48;5;";
        appendNumber(out, random.between(0, 255));
        out += 'm';
        break;
    case 6:
        out += "\x1b[38;2;";
        appendNumber(out, random.between(0, 255));
        out += ';';
        appendNumber(out, random.between(0, 255));
        out += ';';
        appendNumber(out, random.between(0, 255));
        out += 'm';
        break;
    default:
        out += "\x1b[0;4";
        appendNumber(out, random.between(0, 7));
        out += 'm';
        break;
    }
}

// A row of a redraw: coloured runs of text up to `width` columns.
inline void colouredRow(std::string& out, Random& random, int width)
{
    int column = 0;
    while (column < width) {
        sgr(out, random);
        const int run = std::min(width - column, random.between(3, 24));
        for (int i = 0; i < run; ++i)
            out += random.below(6) == 0 ? ' ' : asciiLetter(random);
        column += run;
    }
    out += "\x1b[0m";
}

inline void plainLine(std::string& out, Random& random, int cols)
{
    const int width = random.between(0, cols - 1);
    int column = 0;
    while (column < width) {
        column += asciiWord(out, random, width - column);
        if (column < width) {
            out += ' ';
            ++column;
        }
    }
    out += '\n';
}

inline void mixedLine(std::string& out, Random& random, int cols)
{
    const int width = random.between(10, cols - 1);
    int column = 0;
    while (column + 2 < width) {
        const std::uint32_t pick = random.below(100);
        if (pick < 40) {
            column += asciiWord(out, random, width - column);
        } else if (pick < 65) {
            // CJK ideographs, two columns each.
            for (int n = random.between(1, 6); n > 0 && column + 2 <= width; --n) {
                appendUtf8(out, static_cast<char32_t>(0x4E00 + random.below(0x5000)));
                column += 2;
            }
        } else if (pick < 80) {
            // Latin letters, the vowels carrying a combining mark or two (as decomposed or
            // Vietnamese text does): a few hundred distinct clusters in all.
            static constexpr char32_t marks[] = { 0x0300, 0x0301, 0x0302, 0x0303, 0x0308, 0x0323 };
            static constexpr std::string_view vowels = "aeiouy";
            for (int n = random.between(2, 8); n > 0 && column < width; --n) {
                if (random.below(2) == 0) {
                    out += static_cast<char>('a' + random.below(26));
                } else {
                    out += vowels[random.below(static_cast<std::uint32_t>(vowels.size()))];
                    appendUtf8(out, marks[random.below(std::size(marks))]);
                    if (random.below(4) == 0)
                        appendUtf8(out, marks[random.below(std::size(marks))]);
                }
                ++column;
            }
        } else if (pick < 90) {
            appendUtf8(out, static_cast<char32_t>(0x1F600 + random.below(0x50)));
            column += 2;
        } else if (pick < 93) {
            appendUtf8(out, U'\U0001F44D');
            appendUtf8(out, static_cast<char32_t>(0x1F3FB + random.below(5)));
            column += 2;
        } else if (pick < 95) {
            for (char32_t c : std::u32string_view(U"\U0001F468\u200D\U0001F469\u200D\U0001F467"))
                appendUtf8(out, c);
            column += 2;
        } else {
            // A Cyrillic or a Greek word: two bytes a letter, one column.
            const char32_t base = random.below(2) == 0 ? 0x0430 : 0x03B1;
            for (int n = std::min(width - column, random.between(2, 9)); n > 0; --n) {
                appendUtf8(out, base + random.below(24));
                ++column;
            }
        }
        if (column < width) {
            out += ' ';
            ++column;
        }
    }
    out += '\n';
}

inline void redrawFrame(std::string& out, Random& random, int cols, int rows)
{
    out += "\x1b[H";
    for (int row = 1; row <= rows; ++row) {
        out += "\x1b[";
        appendNumber(out, row);
        out += ";1H";
        colouredRow(out, random, cols);
    }
}

inline void synchronizedFrame(std::string& out, Random& random, int cols, int rows)
{
    out += "\x1b[?2026h";
    for (int row = 1; row <= rows; ++row) {
        out += "\x1b[";
        appendNumber(out, row);
        out += ";1H\x1b[2K";
        // Interface rows: some full, most shorter, a few empty.
        const int width = random.below(8) == 0 ? 0 : random.below(3) == 0 ? cols : random.between(20, cols);
        colouredRow(out, random, width);
    }
    out += "\x1b[?2026l";
}

} // namespace detail

// At least `bytes` bytes of the stream (it ends with a whole line or frame) on a screen of
// `cols` × `rows` cells.
inline std::string generate(Kind kind, std::size_t bytes, int cols = 150, int rows = 50)
{
    Random random(0x70C0A'0000ull + static_cast<std::uint64_t>(kind));
    std::string out;
    out.reserve(bytes + 64 * 1024);
    while (out.size() < bytes) {
        switch (kind) {
        case Kind::plainLines: detail::plainLine(out, random, cols); break;
        case Kind::mixedScripts: detail::mixedLine(out, random, cols); break;
        case Kind::cursorRedraws: detail::redrawFrame(out, random, cols, rows); break;
        case Kind::synchronizedFrames: detail::synchronizedFrame(out, random, cols, rows); break;
        }
    }
    if (kind == Kind::cursorRedraws || kind == Kind::synchronizedFrames)
        out += "\x1b[0m\x1b[H";
    return out;
}

} // namespace FloodStreams
