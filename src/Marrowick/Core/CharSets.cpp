/*
 * Answers two questions about a character set designation: which replacement table its final byte
 * names, and which of four slots its intermediate byte selects. The tables are built at compile
 * time in two ways, from byte and character pairs for the graphics set and from rows of twelve for
 * the national sets. Both ways start from zeroed slots and fill in only the bytes that are
 * replaced. The two lookups share no state, and each gives an empty optional for a byte it does
 * not know.
 */
#include "Marrowick/Core/CharSets.h"

#include <initializer_list>
#include <utility>

namespace Marrowick {

namespace {

using Slots = CharSets::Table::Slots;

// Bytes that are not listed keep the 0 they start with; if a byte were listed twice, the later
// pair would win.
constexpr Slots makeSlots(std::initializer_list<std::pair<std::uint8_t, char32_t>> entries)
{
    Slots slots {};
    for (const auto& [byte, mapped] : entries)
        slots[byte] = mapped;
    return slots;
}

// Covers 0x60 to 0x7E without a gap: 0x71 becomes the horizontal line U+2500 and 0x78 the vertical
// line U+2502. Letters below that range, such as 0x41, stay 0.
constexpr Slots kDecSpecialGraphics = makeSlots({
    { 0x60, U'\u25C6' }, { 0x61, U'\u2592' }, { 0x62, U'\u2409' }, { 0x63, U'\u240C' },
    { 0x64, U'\u240D' }, { 0x65, U'\u240A' }, { 0x66, U'\u00B0' }, { 0x67, U'\u00B1' },
    { 0x68, U'\u2424' }, { 0x69, U'\u240B' }, { 0x6A, U'\u2518' }, { 0x6B, U'\u2510' },
    { 0x6C, U'\u250C' }, { 0x6D, U'\u2514' }, { 0x6E, U'\u253C' }, { 0x6F, U'\u23BA' },
    { 0x70, U'\u23BB' }, { 0x71, U'\u2500' }, { 0x72, U'\u23BC' }, { 0x73, U'\u23BD' },
    { 0x74, U'\u251C' }, { 0x75, U'\u2524' }, { 0x76, U'\u2534' }, { 0x77, U'\u252C' },
    { 0x78, U'\u2502' }, { 0x79, U'\u2264' }, { 0x7A, U'\u2265' }, { 0x7B, U'\u03C0' },
    { 0x7C, U'\u2260' }, { 0x7D, U'\u00A3' }, { 0x7E, U'\u00B7' },
});

// National sets replace some of these twelve bytes; 0 marks a byte the set leaves alone.
constexpr std::uint8_t kNationalBytes[12] = { 0x23, 0x40, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x7B, 0x7C, 0x7D, 0x7E };

// A value's position alone decides its byte, so the rows must keep the order of kNationalBytes. In
// the German row the last value, 0x00DF, has index 11 and lands in slots[0x7E].
constexpr Slots national(const char32_t (&row)[12])
{
    Slots slots {};
    for (int i = 0; i < 12; ++i)
        slots[kNationalBytes[i]] = row[i];
    return slots;
}

//                                    0x23     0x40     0x5B     0x5C     0x5D     0x5E     0x5F     0x60     0x7B     0x7C     0x7D     0x7E
constexpr Slots kUnitedKingdom = national({ 0x00A3, 0,      0,      0,      0,      0,      0,      0,      0,      0,      0,      0      });
// Replaces nothing, but is still a real table: 'B' gives this one, while an unknown designator
// gives no table.
constexpr Slots kUnitedStates {};
constexpr Slots kDutch = national({         0x00A3, 0x00BE, 0x0133, 0x00BD, 0x007C, 0,      0,      0,      0x00A8, 0x0066, 0x00BC, 0x00B4 });
constexpr Slots kFinnish = national({       0,      0,      0x00C4, 0x00D6, 0x00C5, 0x00DC, 0,      0x00E9, 0x00E4, 0x00F6, 0x00E5, 0x00FC });
constexpr Slots kNorwegianDanish = national({ 0,    0x00C4, 0x00C6, 0x00D8, 0x00C5, 0x00DC, 0,      0x00E4, 0x00E6, 0x00F8, 0x00E5, 0x00FC });
// Differs from the Finnish row only at 0x40, which becomes U+00C9 here and is left alone there.
constexpr Slots kSwedish = national({       0,      0x00C9, 0x00C4, 0x00D6, 0x00C5, 0x00DC, 0,      0x00E9, 0x00E4, 0x00F6, 0x00E5, 0x00FC });
// The only row with all twelve columns filled, and so the only one that replaces 0x5F.
constexpr Slots kSwiss = national({         0x00F9, 0x00E0, 0x00E9, 0x00E7, 0x00EA, 0x00EE, 0x00E8, 0x00F4, 0x00E4, 0x00F6, 0x00FC, 0x00FB });
constexpr Slots kGerman = national({        0,      0x00A7, 0x00C4, 0x00D6, 0x00DC, 0,      0,      0,      0x00E4, 0x00F6, 0x00FC, 0x00DF });
constexpr Slots kFrenchCanadian = national({ 0,     0x00E0, 0x00E2, 0x00E7, 0x00EA, 0x00EE, 0,      0x00F4, 0x00E9, 0x00F9, 0x00E8, 0x00FB });
constexpr Slots kFrench = national({        0x00A3, 0x00E0, 0x00B0, 0x00E7, 0x00A7, 0,      0,      0,      0x00E9, 0x00F9, 0x00E8, 0x00A8 });
constexpr Slots kItalian = national({       0x00A3, 0x00A7, 0x00B0, 0x00E7, 0x00E9, 0,      0,      0x00F9, 0x00E0, 0x00F2, 0x00E8, 0x00EC });
constexpr Slots kSpanish = national({       0x00A3, 0x00A7, 0x00A1, 0x00D1, 0x00BF, 0,      0,      0,      0x00B0, 0x00F1, 0x00E7, 0      });

} // namespace

const CharSets::Table CharSets::decSpecialGraphics { kDecSpecialGraphics };
const CharSets::Table CharSets::unitedKingdom { kUnitedKingdom };
const CharSets::Table CharSets::unitedStates { kUnitedStates };
const CharSets::Table CharSets::dutch { kDutch };
const CharSets::Table CharSets::finnish { kFinnish };
const CharSets::Table CharSets::norwegianDanish { kNorwegianDanish };
const CharSets::Table CharSets::swedish { kSwedish };
const CharSets::Table CharSets::swiss { kSwiss };
const CharSets::Table CharSets::german { kGerman };
const CharSets::Table CharSets::frenchCanadian { kFrenchCanadian };
const CharSets::Table CharSets::french { kFrench };
const CharSets::Table CharSets::italian { kItalian };
const CharSets::Table CharSets::spanish { kSpanish };

// Several sets answer to two designators, as Finnish does to '5' and 'C'. The optional holds its
// own copy of the table.
std::optional<CharSets::Table> CharSets::table(std::uint8_t designator) noexcept
{
    switch (designator) {
    case '0':
    case '2':
        return decSpecialGraphics;
    case 'A':
        return unitedKingdom;
    case 'B':
        return unitedStates;
    case '4':
        return dutch;
    case '5':
    case 'C':
        return finnish;
    case '6':
    case 'E':
        return norwegianDanish;
    case '7':
    case 'H':
        return swedish;
    case '=':
        return swiss;
    case 'K':
        return german;
    case 'Q':
        return frenchCanadian;
    case 'R':
        return french;
    case 'Y':
        return italian;
    case 'Z':
        return spanish;
    default:
        return std::nullopt;
    }
}

// Slot 0 has one intermediate, the others two each. Slot 0 is a valid answer, so test whether the
// optional has a value, not whether the number is zero.
std::optional<std::uint8_t> CharSets::designationSlot(std::uint8_t intermediate) noexcept
{
    switch (intermediate) {
    case '(':
        return 0;
    case ')':
    case '-':
        return 1;
    case '*':
    case '.':
        return 2;
    case '+':
    case '/':
        return 3;
    default:
        return std::nullopt;
    }
}

} // namespace Marrowick
