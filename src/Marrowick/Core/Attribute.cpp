/*
 * Turns an attribute into SGR parameter text and hashes it for use as a key. The text starts with
 * a reset, then adds the style flags, the foreground and the background in that order. Underline
 * on bright red (9) over blue (4) gives "0;4;91;44m".
 */
#include "Marrowick/Core/Attribute.h"

#include <string_view>

namespace Marrowick {

namespace {

// Appends one colour in the SGR forms: `base` is 3 or 4, `bright` 9 or 10.
void appendColor(std::string& text, const Attribute::Color& color, std::string_view base, std::string_view bright,
    std::string_view extended)
{
    using Kind = Attribute::Color::Kind;
    switch (color.kind()) {
    case Kind::trueColor:
        text += ';';
        text += extended;
        text += ";2;";
        text += std::to_string(color.red());
        text += ';';
        text += std::to_string(color.green());
        text += ';';
        text += std::to_string(color.blue());
        break;
    case Kind::ansi256: {
        // Three ranges take three forms. As a foreground, 1 gives "31", 9 gives "91" and 200 gives
        // "38;5;200"; as a background, 9 gives "101".
        const int code = color.code();
        text += ';';
        if (code <= 7) {
            text += base;
            text += std::to_string(code);
        } else if (code <= 15) {
            text += bright;
            text += std::to_string(code - 8);
        } else {
            text += extended;
            text += ";5;";
            text += std::to_string(code);
        }
        break;
    }
    case Kind::defaultColor:
    // Default colours add nothing, because the leading "0" has already reset both.
    case Kind::defaultInvertedColor:
        break;
    }
}

} // namespace

std::string Attribute::sgrString() const
{
    std::string text = "0";
    if (style.contains(CharacterStyle::bold))
        text += ";1";
    if (style.contains(CharacterStyle::underline))
        text += ";4";
    if (style.contains(CharacterStyle::blink))
        text += ";5";
    if (style.contains(CharacterStyle::inverse))
        text += ";7";
    if (style.contains(CharacterStyle::invisible))
        text += ";8";
    appendColor(text, fg(), "3", "9", "38");
    appendColor(text, bg(), "4", "10", "48");
    text += 'm';
    return text;
}

} // namespace Marrowick

std::size_t std::hash<Marrowick::Attribute>::operator()(const Marrowick::Attribute& attribute) const noexcept
{
    // FNV-1a over the twelve bytes.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // Covers the same twelve bytes that equality compares, so equal attributes hash alike; the
    // underline colour and underline kind count too, though the SGR text leaves them out.
    for (auto byte : attribute.bytes()) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    return static_cast<std::size_t>(hash);
}
