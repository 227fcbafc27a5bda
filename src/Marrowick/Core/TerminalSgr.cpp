// Graphic rendition (SGR): the current attribute that printing and the rectangle fills use.
#include "Marrowick/Core/Terminal.h"
#include "Marrowick/Core/TextFormat.h"

#include "Marrowick/Core/Log.h"

#include <algorithm>
#include <string>

namespace Marrowick {

namespace {


// Whether parameter i is joined to the next one by ':'. Only the separators between the
// parameters count; a longer separator list is read no further.
bool colonAfter(std::size_t i, std::span<const std::int64_t> parameters, std::span<const std::uint8_t> separators)
{
    // The empty case is handled first because size() - 1 on an unsigned zero would wrap to a huge
    // bound. Three parameters have two boundaries, so for 38:5:196 the answer is true at i = 0 and
    // i = 1 and false at i = 2, even if a third separator is present.
    const std::size_t boundaries = parameters.empty() ? 0 : std::min(separators.size(), parameters.size() - 1);
    return i < boundaries && separators[i] == ':';
}

// Components saturate at 255 rather than wrapping.
std::uint8_t component(std::int64_t value)
{
    // Clamping has to come before the cast: 300 becomes 255 here, where the cast alone would give
    // 44. Negative values become 0.
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 255));
}

// An index past the palette saturates too, so 38;5;999 selects entry 255 rather than being
// rejected.
Attribute::Color paletteColor(std::int64_t index)
{
    return Attribute::Color::ansi256(component(index));
}

} // namespace

// start is the index of the selector, one past the 38, 48 or 58. consumed is counted from start,
// not from the start of the list, and the caller adds it to start to find the next value to read.
// A result without a colour leaves the attribute as it was.
Terminal::ExtendedColor Terminal::parseExtendedColor(std::size_t start, bool colonForm,
    std::span<const std::int64_t> parameters, std::span<const std::uint8_t> separators)
{
    const std::size_t n = parameters.size();
    // A 38, 48 or 58 that ends the list has no selector to read.
    if (start >= n)
        return {};
    const std::int64_t selector = parameters[start];

    if (colonForm) {
        // The selector and every parameter joined to it by colons; the group ends at a ';'.
        std::size_t d = 1;
        // d counts the selector itself, so it starts at 1 and grows while the last counted
        // parameter has a ':' after it. In 38:2:0:10:20:30 start is 1 and d ends at 5; in
        // 38:5:196;1 it ends at 2, which leaves the 1 to be read as bold.
        while (start + d - 1 < n - 1 && colonAfter(start + d - 1, parameters, separators))
            ++d;
        const auto consumed = static_cast<std::int64_t>(d);
        // Extra values after the index are ignored but still consumed, because consumed is the
        // length of the whole group.
        if (selector == 5) {
            if (d < 2)
                return { std::nullopt, consumed };
            return { paletteColor(parameters[start + 1]), consumed };
        }
        if (selector == 2) {
            // Five or more: the first value is a colour-space identifier, skipped.
            if (d >= 5)
                return { Attribute::Color::trueColor(component(parameters[start + 2]), component(parameters[start + 3]),
                             component(parameters[start + 4])),
                    consumed };
            // Without the colour-space value everything sits one place earlier: in 38:2:10:20:30
            // red is at start + 1, while in 38:2:0:10:20:30 it is at start + 2.
            if (d == 4)
                return { Attribute::Color::trueColor(component(parameters[start + 1]), component(parameters[start + 2]),
                             component(parameters[start + 3])),
                    consumed };
            return { std::nullopt, consumed };
        }
        // The colons show where the group ends, so even an unknown selector reports its full
        // length and its values are not mistaken for renditions. In 38:9:1:4 the 1 and the 4 are
        // skipped, not read as bold and underline.
        return { std::nullopt, consumed };
    }

    // Semicolons give no group end, so the length is fixed by the selector: two parameters for an
    // indexed colour, four for a direct one. Separators further on are not looked at; 38;5:196
    // reads the same as 38;5;196.
    if (selector == 5) {
        if (start + 1 < n)
            return { paletteColor(parameters[start + 1]), 2 };
        return { std::nullopt, 1 };
    }
    if (selector == 2) {
        // All three components must be present. 38;2;10;20 has n = 4 and start + 3 = 4, so it
        // fails and only the selector is consumed; the walk then meets 10 and 20 as values of
        // their own.
        if (start + 3 < n)
            return { Attribute::Color::trueColor(component(parameters[start + 1]), component(parameters[start + 2]),
                         component(parameters[start + 3])),
                4 };
        return { std::nullopt, 1 };
    }
    return { std::nullopt, 1 };
}

// Short path for the commonest lists, working straight on curAttr. True means the whole list has
// been applied; false means it must go through setGraphicsRendition, which reads it from the
// beginning. Results must therefore match the full walk for each list accepted here. No collect
// bytes are passed in, so a sequence that has them cannot be recognised here.
bool Terminal::setCommonRendition(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> separators)
{
    Attribute& result = curAttr;
    const std::size_t n = parameters.size();
    const auto one = [&result](std::int64_t value) __attribute__((always_inline)) {
        // One unsigned comparison tests both ends of the range: 29 - 30 is -1, which becomes a
        // huge unsigned number and fails, while 37 - 30 is 7 and passes.
        if (static_cast<std::uint64_t>(value - 30) < 8)
            result.setFg(Attribute::Color::ansi256(static_cast<std::uint8_t>(value - 30)));
        else if (static_cast<std::uint64_t>(value - 40) < 8)
            result.setBg(Attribute::Color::ansi256(static_cast<std::uint8_t>(value - 40)));
        else if (static_cast<std::uint64_t>(value - 90) < 8)
            result.setFg(Attribute::Color::ansi256(static_cast<std::uint8_t>(value - 82)));
        else if (static_cast<std::uint64_t>(value - 100) < 8)
            result.setBg(Attribute::Color::ansi256(static_cast<std::uint8_t>(value - 92)));
        else if (value == 0)
            result = Attribute::defaultAttribute;
        else if (value == 1)
            result.style.insert(CharacterStyle::bold);
        else if (value == 7)
            result.style.insert(CharacterStyle::inverse);
        else if (value == 22)
            result.style.remove(CharacterStyle::bold | CharacterStyle::dim);
        else if (value == 39)
            result.setFg(Attribute::Color::defaultColor());
        else if (value == 49)
            result.setBg(Attribute::Color::defaultColor());
        else
            return false;
        return true;
    };
    // A single value has no neighbour, so separators need no check. Values that one does not know,
    // such as 4 or 38, return false before anything is changed.
    if (n == 1)
        return one(parameters[0]);
    if (n == 2) {
        // A reset reads no sub-parameters, so a colon after it changes nothing; the full walk
        // that takes any other value after it resets first too.
        if (parameters[0] != 0)
            return false;
        result = Attribute::defaultAttribute;
        // 0;31 resets and then sets foreground entry 1. 0;4 returns false with the reset already
        // made.
        return one(parameters[1]);
    }
    // This also sends an empty list to the full walk, which changes nothing for it.
    if (n < 3)
        return false;
    const std::int64_t role = parameters[0];
    // The colon form has its own length rules, so it is left to parseExtendedColor. Only the
    // separator after the role matters, just as in the full walk.
    if ((role != 38 && role != 48) || colonAfter(0, parameters, separators))
        return false;
    std::optional<Attribute::Color> color;
    // The exact counts ensure that nothing follows the colour: 38;5;196 is taken here, but
    // 38;5;196;1 is not, since its bold would be lost.
    if (n == 3 && parameters[1] == 5)
        color = paletteColor(parameters[2]);
    else if (n == 5 && parameters[1] == 2)
        color = Attribute::Color::trueColor(component(parameters[2]), component(parameters[3]), component(parameters[4]));
    else
        return false;
    // color is always set at this point, because the branch that leaves it empty has returned.
    if (role == 38)
        result.setFg(*color);
    else
        result.setBg(*color);
    return true;
}

// Values are applied from left to right, so a later one overrides an earlier one: 31;32 leaves
// entry 2 as the foreground. An empty list changes nothing; only an explicit 0 resets. Sequences
// with collect bytes are ignored entirely.
void Terminal::setGraphicsRendition(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> separators,
    std::span<const std::uint8_t> collect)
{
    if (!collect.empty())
        return;
    if (parameters.size() == 1 && parameters[0] == 0) {
        curAttr = Attribute::defaultAttribute;
        return;
    }

    // Nothing the walk calls reads the current attribute, so it is changed in place, field by
    // field, with the colours kept packed.
    Attribute& result = curAttr;
    // Both references point into curAttr, so after a 0 in mid-list replaces the whole attribute
    // they still see the current fields.
    CharacterStyle& style = result.style;
    UnderlineStyle& underlineStyle = result.underlineStyle;

    const std::size_t n = parameters.size();
    std::size_t i = 0;
    while (i < n) {
        const std::int64_t value = parameters[i];
        // next is at least i + 1 in every branch, which guarantees that the loop ends. Branches
        // that read further parameters move it on: in 1;38;5;196;4 the 38 at i = 1 sets next to 4,
        // and the 4 found there is read as underline.
        std::size_t next = i + 1;

        if (value >= 30 && value <= 37) {
            result.setFg(paletteColor(value - 30));
        } else if (value >= 40 && value <= 47) {
            result.setBg(paletteColor(value - 40));
        } else if (value >= 90 && value <= 97) {
            result.setFg(paletteColor(value - 82));
        } else if (value >= 100 && value <= 107) {
            result.setBg(paletteColor(value - 92));
        } else {
            switch (value) {
            case 0:
                result = Attribute::defaultAttribute;
                break;
            case 1: style.insert(CharacterStyle::bold); break;
            case 2: style.insert(CharacterStyle::dim); break;
            case 3: style.insert(CharacterStyle::italic); break;
            case 4:
                // Only a colon makes the next parameter a form of the underline. 4:3 picks form 3,
                // while 4;3 is underline followed by italic.
                if (colonAfter(i, parameters, separators) && i + 1 < n) {
                    const std::int64_t form = parameters[i + 1];
                    // The form must be stepped over, or 4:3 would turn on italic as well.
                    next = i + 2;
                    if (form == 0) {
                        style.remove(CharacterStyle::underline);
                        underlineStyle = UnderlineStyle::none;
                    } else {
                        style.insert(CharacterStyle::underline);
                        // The cast relies on UnderlineStyle numbering its forms 1 to 5 as the
                        // sub-parameter does. An unknown form such as 4:9 still underlines, with a
                        // single line.
                        underlineStyle = form >= 1 && form <= 5 ? static_cast<UnderlineStyle>(form) : UnderlineStyle::single;
                    }
                } else {
                    style.insert(CharacterStyle::underline);
                    underlineStyle = UnderlineStyle::single;
                }
                break;
            case 5: style.insert(CharacterStyle::blink); break;
            case 7: style.insert(CharacterStyle::inverse); break;
            case 8: style.insert(CharacterStyle::invisible); break;
            case 9: style.insert(CharacterStyle::crossedOut); break;
            // 21 is a double underline here and does not switch bold off.
            case 21:
                style.insert(CharacterStyle::underline);
                underlineStyle = UnderlineStyle::double_;
                break;
            // No code removes just one of the two: after 1;2;22 both are gone, and bold has to be
            // sent again if it is wanted.
            case 22: style.remove(CharacterStyle::bold | CharacterStyle::dim); break;
            case 23: style.remove(CharacterStyle::italic); break;
            case 24:
                // The underline colour stays for the next underline.
                style.remove(CharacterStyle::underline);
                underlineStyle = UnderlineStyle::none;
                break;
            case 25: style.remove(CharacterStyle::blink); break;
            case 27: style.remove(CharacterStyle::inverse); break;
            case 28: style.remove(CharacterStyle::invisible); break;
            case 29: style.remove(CharacterStyle::crossedOut); break;
            case 39: result.setFg(Attribute::Color::defaultColor()); break;
            case 49: result.setBg(Attribute::Color::defaultColor()); break;
            // The colour is emptied here, not set to defaultColor() as 39 and 49 do for theirs.
            case 59: result.setUnderlineColor(std::nullopt); break;
            case 38:
            case 48:
            case 58: {
                const std::size_t start = i + 1;
                // The separator right after the 38, 48 or 58 decides the form for the whole
                // colour.
                const ExtendedColor read = parseExtendedColor(start, colonAfter(i, parameters, separators), parameters, separators);
                // An unreadable form skips only its selector; what follows is read as SGR values.
                next = read.consumed >= 2 ? start + static_cast<std::size_t>(read.consumed) : start + 1;
                if (read.color) {
                    if (value == 38)
                        result.setFg(*read.color);
                    else if (value == 48)
                        result.setBg(*read.color);
                    else
                        result.setUnderlineColor(read.color);
                }
                break;
            }
            default:
                // An unknown value is logged with the full list for context and then skipped; the
                // values after it still apply.
                logUnconditionally("Unknown SGR attribute: " + std::to_string(value) + " " + listText(parameters));
                break;
            }
        }
        i = next;
    }
}

} // namespace Marrowick
