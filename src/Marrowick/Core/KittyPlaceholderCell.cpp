#include "Marrowick/Core/KittyPlaceholderCell.h"

#include <algorithm>
#include <unordered_map>

namespace Marrowick {

namespace {

// The combining marks of Unicode 6.0 (general category Mn, combining class 230, bidi class NSM,
// no decomposition) less U+0300–0304, U+0306–030C, U+030F, U+0311, U+0313, U+0314, U+0342,
// U+0653 and U+0654, in code point order. A test derives them again from the Unicode data.
constexpr std::array<char32_t, KittyPlaceholderCell::diacriticCount> diacriticTable = {
    0x305, 0x30D, 0x30E, 0x310, 0x312, 0x33D, 0x33E, 0x33F, 0x346, 0x34A,
    0x34B, 0x34C, 0x350, 0x351, 0x352, 0x357, 0x35B, 0x363, 0x364, 0x365,
    0x366, 0x367, 0x368, 0x369, 0x36A, 0x36B, 0x36C, 0x36D, 0x36E, 0x36F,
    0x483, 0x484, 0x485, 0x486, 0x487, 0x592, 0x593, 0x594, 0x595, 0x597,
    0x598, 0x599, 0x59C, 0x59D, 0x59E, 0x59F, 0x5A0, 0x5A1, 0x5A8, 0x5A9,
    0x5AB, 0x5AC, 0x5AF, 0x5C4, 0x610, 0x611, 0x612, 0x613, 0x614, 0x615,
    0x616, 0x617, 0x657, 0x658, 0x659, 0x65A, 0x65B, 0x65D, 0x65E, 0x6D6,
    0x6D7, 0x6D8, 0x6D9, 0x6DA, 0x6DB, 0x6DC, 0x6DF, 0x6E0, 0x6E1, 0x6E2,
    0x6E4, 0x6E7, 0x6E8, 0x6EB, 0x6EC, 0x730, 0x732, 0x733, 0x735, 0x736,
    0x73A, 0x73D, 0x73F, 0x740, 0x741, 0x743, 0x745, 0x747, 0x749, 0x74A,
    0x7EB, 0x7EC, 0x7ED, 0x7EE, 0x7EF, 0x7F0, 0x7F1, 0x7F3, 0x816, 0x817,
    0x818, 0x819, 0x81B, 0x81C, 0x81D, 0x81E, 0x81F, 0x820, 0x821, 0x822,
    0x823, 0x825, 0x826, 0x827, 0x829, 0x82A, 0x82B, 0x82C, 0x82D, 0x951,
    0x953, 0x954, 0xF82, 0xF83, 0xF86, 0xF87, 0x135D, 0x135E, 0x135F, 0x17DD,
    0x193A, 0x1A17, 0x1A75, 0x1A76, 0x1A77, 0x1A78, 0x1A79, 0x1A7A, 0x1A7B, 0x1A7C,
    0x1B6B, 0x1B6D, 0x1B6E, 0x1B6F, 0x1B70, 0x1B71, 0x1B72, 0x1B73, 0x1CD0, 0x1CD1,
    0x1CD2, 0x1CDA, 0x1CDB, 0x1CE0, 0x1DC0, 0x1DC1, 0x1DC3, 0x1DC4, 0x1DC5, 0x1DC6,
    0x1DC7, 0x1DC8, 0x1DC9, 0x1DCB, 0x1DCC, 0x1DD1, 0x1DD2, 0x1DD3, 0x1DD4, 0x1DD5,
    0x1DD6, 0x1DD7, 0x1DD8, 0x1DD9, 0x1DDA, 0x1DDB, 0x1DDC, 0x1DDD, 0x1DDE, 0x1DDF,
    0x1DE0, 0x1DE1, 0x1DE2, 0x1DE3, 0x1DE4, 0x1DE5, 0x1DE6, 0x1DFE, 0x20D0, 0x20D1,
    0x20D4, 0x20D5, 0x20D6, 0x20D7, 0x20DB, 0x20DC, 0x20E1, 0x20E7, 0x20E9, 0x20F0,
    0x2CEF, 0x2CF0, 0x2CF1, 0x2DE0, 0x2DE1, 0x2DE2, 0x2DE3, 0x2DE4, 0x2DE5, 0x2DE6,
    0x2DE7, 0x2DE8, 0x2DE9, 0x2DEA, 0x2DEB, 0x2DEC, 0x2DED, 0x2DEE, 0x2DEF, 0x2DF0,
    0x2DF1, 0x2DF2, 0x2DF3, 0x2DF4, 0x2DF5, 0x2DF6, 0x2DF7, 0x2DF8, 0x2DF9, 0x2DFA,
    0x2DFB, 0x2DFC, 0x2DFD, 0x2DFE, 0x2DFF, 0xA66F, 0xA67C, 0xA67D, 0xA6F0, 0xA6F1,
    0xA8E0, 0xA8E1, 0xA8E2, 0xA8E3, 0xA8E4, 0xA8E5, 0xA8E6, 0xA8E7, 0xA8E8, 0xA8E9,
    0xA8EA, 0xA8EB, 0xA8EC, 0xA8ED, 0xA8EE, 0xA8EF, 0xA8F0, 0xA8F1, 0xAAB0, 0xAAB2,
    0xAAB3, 0xAAB7, 0xAAB8, 0xAABE, 0xAABF, 0xAAC1, 0xFE20, 0xFE21, 0xFE22, 0xFE23,
    0xFE24, 0xFE25, 0xFE26, 0x10A0F, 0x10A38, 0x1D185, 0x1D186, 0x1D187, 0x1D188, 0x1D189,
    0x1D1AA, 0x1D1AB, 0x1D1AC, 0x1D1AD, 0x1D242, 0x1D243, 0x1D244,
};

std::uint32_t colorValue(const Attribute::Color& color)
{
    switch (color.kind()) {
    case Attribute::Color::Kind::ansi256:
        return color.code();
    case Attribute::Color::Kind::trueColor:
        return (std::uint32_t { color.red() } << 16) | (std::uint32_t { color.green() } << 8) | color.blue();
    default:
        return 0;
    }
}

// Decodes one scalar of UTF-8 at `pos`; U+FFFD for a malformed sequence.
char32_t nextScalar(std::string_view text, std::size_t& pos)
{
    const auto lead = static_cast<unsigned char>(text[pos++]);
    int length = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
    if (length < 0)
        return 0xFFFD;
    char32_t scalar = length == 0 ? lead : lead & (0x3F >> length);
    for (int i = 0; i < length; ++i) {
        if (pos >= text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80)
            return 0xFFFD;
        scalar = (scalar << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3F);
    }
    return scalar;
}

} // namespace

const std::array<char32_t, KittyPlaceholderCell::diacriticCount>& KittyPlaceholderCell::diacritics()
{
    return diacriticTable;
}

std::optional<std::int64_t> KittyPlaceholderCell::kittyPlaceholderDiacriticIndex(char32_t scalar)
{
    // Sorted: a binary search stands in for the lookup table.
    const auto found = std::lower_bound(diacriticTable.begin(), diacriticTable.end(), scalar);
    if (found == diacriticTable.end() || *found != scalar)
        return std::nullopt;
    return static_cast<std::int64_t>(found - diacriticTable.begin());
}

std::optional<KittyPlaceholderCell> KittyPlaceholderCell::resolve(std::string_view grapheme, const Attribute& attribute,
    std::int64_t row, std::int64_t column, const std::optional<KittyPlaceholderCell>& previous,
    std::optional<Attribute::Color> previousForeground, std::optional<Attribute::Color> previousUnderline)
{
    if (grapheme.empty())
        return std::nullopt;
    std::size_t pos = 0;
    if (nextScalar(grapheme, pos) != placeholder)
        return std::nullopt;
    std::int64_t found[3] = {};
    int count = 0;
    while (pos < grapheme.size() && count < 3) {
        if (const auto index = kittyPlaceholderDiacriticIndex(nextScalar(grapheme, pos)))
            found[count++] = *index;
    }

    const Attribute::Color foreground = attribute.fg();
    const std::optional<Attribute::Color> underline = attribute.underlineColor();
    const bool continues = previous && previous->row == row && previous->col == column - 1 && previousForeground == foreground
        && previousUnderline == underline;

    KittyPlaceholderCell cell;
    cell.row = row;
    cell.col = column;
    switch (count) {
    case 0:
        if (continues) {
            cell.placeholderRow = previous->placeholderRow;
            cell.placeholderCol = previous->placeholderCol + 1;
            cell.msb = previous->msb;
        }
        break;
    case 1:
        cell.placeholderRow = found[0];
        if (continues && previous->placeholderRow == found[0]) {
            cell.placeholderCol = previous->placeholderCol + 1;
            cell.msb = previous->msb;
        }
        break;
    case 2:
        cell.placeholderRow = found[0];
        cell.placeholderCol = found[1];
        if (continues && previous->placeholderRow == found[0] && previous->placeholderCol + 1 == found[1])
            cell.msb = previous->msb;
        break;
    default:
        cell.placeholderRow = found[0];
        cell.placeholderCol = found[1];
        cell.msb = found[2];
        break;
    }
    cell.imageId = (colorValue(foreground) & 0xFFFFFF) + (static_cast<std::uint32_t>(std::min<std::int64_t>(cell.msb, 255)) << 24);
    cell.placementId = underline ? colorValue(*underline) : 0;
    return cell;
}

} // namespace Marrowick
