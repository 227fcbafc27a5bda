#include "Marrowick/Core/UnicodeUtil.h"

#include <unicode/uchar.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace Marrowick::UnicodeUtil {

const std::array<LH, 123> wideTable { {
    { 0x1100, 0x115F }, { 0x231A, 0x231B }, { 0x2329, 0x232A }, { 0x23E9, 0x23EC }, { 0x23F0, 0x23F0 }, { 0x23F3, 0x23F3 },
    { 0x25FD, 0x25FE }, { 0x2614, 0x2615 }, { 0x2630, 0x2637 }, { 0x2648, 0x2653 }, { 0x267F, 0x267F }, { 0x268A, 0x268F },
    { 0x2693, 0x2693 }, { 0x26A1, 0x26A1 }, { 0x26AA, 0x26AB }, { 0x26BD, 0x26BE }, { 0x26C4, 0x26C5 }, { 0x26CE, 0x26CE },
    { 0x26D4, 0x26D4 }, { 0x26EA, 0x26EA }, { 0x26F2, 0x26F3 }, { 0x26F5, 0x26F5 }, { 0x26FA, 0x26FA }, { 0x26FD, 0x26FD },
    { 0x2705, 0x2705 }, { 0x270A, 0x270B }, { 0x2728, 0x2728 }, { 0x274C, 0x274C }, { 0x274E, 0x274E }, { 0x2753, 0x2755 },
    { 0x2757, 0x2757 }, { 0x2795, 0x2797 }, { 0x27B0, 0x27B0 }, { 0x27BF, 0x27BF }, { 0x2B1B, 0x2B1C }, { 0x2B50, 0x2B50 },
    { 0x2B55, 0x2B55 }, { 0x2E80, 0x2E99 }, { 0x2E9B, 0x2EF3 }, { 0x2F00, 0x2FD5 }, { 0x2FF0, 0x303E }, { 0x3041, 0x3096 },
    { 0x3099, 0x30FF }, { 0x3105, 0x312F }, { 0x3131, 0x318E }, { 0x3190, 0x31E5 }, { 0x31EF, 0x321E }, { 0x3220, 0x3247 },
    { 0x3250, 0xA48C }, { 0xA490, 0xA4C6 }, { 0xA960, 0xA97C }, { 0xAC00, 0xD7A3 }, { 0xF900, 0xFAFF }, { 0xFE10, 0xFE19 },
    { 0xFE30, 0xFE52 }, { 0xFE54, 0xFE66 }, { 0xFE68, 0xFE6B }, { 0xFF01, 0xFF60 }, { 0xFFE0, 0xFFE6 }, { 0x16FE0, 0x16FE4 },
    { 0x16FF0, 0x16FF6 }, { 0x17000, 0x18CD5 }, { 0x18CFF, 0x18D1E }, { 0x18D80, 0x18DF2 }, { 0x1AFF0, 0x1AFF3 }, { 0x1AFF5, 0x1AFFB },
    { 0x1AFFD, 0x1AFFE }, { 0x1B000, 0x1B122 }, { 0x1B132, 0x1B132 }, { 0x1B150, 0x1B152 }, { 0x1B155, 0x1B155 }, { 0x1B164, 0x1B167 },
    { 0x1B170, 0x1B2FB }, { 0x1D300, 0x1D356 }, { 0x1D360, 0x1D376 }, { 0x1F004, 0x1F004 }, { 0x1F0CF, 0x1F0CF }, { 0x1F18E, 0x1F18E },
    { 0x1F191, 0x1F19A }, { 0x1F200, 0x1F202 }, { 0x1F210, 0x1F23B }, { 0x1F240, 0x1F248 }, { 0x1F250, 0x1F251 }, { 0x1F260, 0x1F265 },
    { 0x1F300, 0x1F320 }, { 0x1F32D, 0x1F335 }, { 0x1F337, 0x1F37C }, { 0x1F37E, 0x1F393 }, { 0x1F3A0, 0x1F3CA }, { 0x1F3CF, 0x1F3D3 },
    { 0x1F3E0, 0x1F3F0 }, { 0x1F3F4, 0x1F3F4 }, { 0x1F3F8, 0x1F43E }, { 0x1F440, 0x1F440 }, { 0x1F442, 0x1F4FC }, { 0x1F4FF, 0x1F53D },
    { 0x1F54B, 0x1F54E }, { 0x1F550, 0x1F567 }, { 0x1F57A, 0x1F57A }, { 0x1F595, 0x1F596 }, { 0x1F5A4, 0x1F5A4 }, { 0x1F5FB, 0x1F64F },
    { 0x1F680, 0x1F6C5 }, { 0x1F6CC, 0x1F6CC }, { 0x1F6D0, 0x1F6D2 }, { 0x1F6D5, 0x1F6D8 }, { 0x1F6DC, 0x1F6DF }, { 0x1F6EB, 0x1F6EC },
    { 0x1F6F4, 0x1F6FC }, { 0x1F7E0, 0x1F7EB }, { 0x1F7F0, 0x1F7F0 }, { 0x1F90C, 0x1F93A }, { 0x1F93C, 0x1F945 }, { 0x1F947, 0x1F9FF },
    { 0x1FA70, 0x1FA7C }, { 0x1FA80, 0x1FA8A }, { 0x1FA8E, 0x1FAC6 }, { 0x1FAC8, 0x1FAC8 }, { 0x1FACD, 0x1FADC }, { 0x1FADF, 0x1FAEA },
    { 0x1FAEF, 0x1FAF8 }, { 0x20000, 0x2FFFD }, { 0x30000, 0x3FFFD },
} };

bool bisearch(std::uint32_t value, std::span<const LH> table, std::int64_t max) noexcept
{
    if (table.empty() || max < 0)
        return false;
    if (max >= static_cast<std::int64_t>(table.size()))
        max = static_cast<std::int64_t>(table.size()) - 1;
    if (value < table[0].lo || value > table[static_cast<std::size_t>(max)].hi)
        return false;
    std::int64_t low = 0;
    std::int64_t high = max;
    while (low <= high) {
        const std::int64_t mid = low + (high - low) / 2;
        const LH& range = table[static_cast<std::size_t>(mid)];
        if (value > range.hi)
            low = mid + 1;
        else if (value >= range.lo)
            return true;
        else
            high = mid - 1;
    }
    return false;
}

int columnWidthByRule(std::uint32_t scalar) noexcept
{
    if (scalar == 0)
        return 0;
    if (scalar < 0x20 || (scalar >= 0x7F && scalar <= 0x9F))
        return -1;
    if (scalar < 0x7F)
        return 1;
    if (scalar > 0x10FFFF)
        return 1;

    const auto c = static_cast<UChar32>(scalar);
    switch (u_charType(c)) {
    case U_NON_SPACING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_ENCLOSING_MARK:
        return 0;
    case U_MODIFIER_SYMBOL:
        if (u_hasBinaryProperty(c, UCHAR_EMOJI_MODIFIER))
            return 0;
        if (scalar == 0xFF3E || scalar == 0xFF40 || scalar == 0xFFE3)
            return 2;
        break; // other modifier symbols fall through to the rules below
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return 0;
    case U_FORMAT_CHAR:
        return scalar == 0x00AD ? 1 : 0;
    default:
        break;
    }
    if ((scalar >= 0x1160 && scalar <= 0x11FF) || (scalar >= 0xD7B0 && scalar <= 0xD7FF))
        return 0;
    if (scalar >= 0x1F1E6 && scalar <= 0x1F1FF)
        return 2;
    if (bisearch(scalar, wideTable, static_cast<std::int64_t>(wideTable.size()) - 1))
        return 2;
    return 1;
}

namespace {

constexpr std::uint32_t kScalarCount = 0x110000;
constexpr std::uint32_t kBlockBits = 8;
constexpr std::uint32_t kBlockSize = 1u << kBlockBits;
constexpr std::uint32_t kBlockCount = kScalarCount / kBlockSize;

// Two-level lookup over every scalar: a block index per 256 scalars, and the distinct blocks.
// Most blocks repeat (unassigned planes, CJK, private use), so the whole thing stays small.
struct WidthTable {
    std::array<std::uint16_t, kBlockCount> blockIndex {};
    std::vector<std::int8_t> blocks;

    WidthTable()
    {
        std::unordered_map<std::string, std::uint16_t> seen;
        std::string block(kBlockSize, '\0');
        for (std::uint32_t b = 0; b < kBlockCount; ++b) {
            for (std::uint32_t i = 0; i < kBlockSize; ++i)
                block[i] = static_cast<char>(columnWidthByRule((b << kBlockBits) | i));
            auto [it, inserted] = seen.try_emplace(block, static_cast<std::uint16_t>(seen.size()));
            if (inserted) {
                const std::size_t start = blocks.size();
                blocks.resize(start + kBlockSize);
                std::memcpy(blocks.data() + start, block.data(), kBlockSize);
            }
            blockIndex[b] = it->second;
        }
    }

    int lookup(std::uint32_t scalar) const noexcept
    {
        return blocks[(std::size_t { blockIndex[scalar >> kBlockBits] } << kBlockBits) | (scalar & (kBlockSize - 1))];
    }
};

const WidthTable& widthTable()
{
    static const WidthTable table;
    return table;
}

} // namespace

int columnWidthFromTable(std::uint32_t scalar) noexcept
{
    if (scalar >= kScalarCount)
        return 1;
    return widthTable().lookup(scalar);
}

} // namespace Marrowick::UnicodeUtil
