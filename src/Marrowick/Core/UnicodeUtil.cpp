/*
 * Works out how many terminal columns a Unicode scalar takes (-1 for controls, else 0, 1 or 2) and
 * whether it may join the text before it. The answers exist in two forms: functions that apply the
 * rules to one scalar, and a compact table filled in bulk from the ICU character database. The
 * table is built once, in the order widths, join marks, packed entries, shared blocks, and then
 * published through an atomic pointer. Both forms encode the same rules in opposite order, so a
 * change to one has to be made in the other.
 */
#include "Marrowick/Core/UnicodeUtil.h"

#include <unicode/uchar.h>
#include <unicode/ucpmap.h>
#include <unicode/uset.h>

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Marrowick::UnicodeUtil {

// Inclusive ranges of two-column scalars. They must stay ascending and disjoint for the binary
// search, and the array size must match the number of rows, since default entries at the end would
// break the order. Some zero-width scalars lie inside, such as the combining mark 0x3099, so this
// table is consulted only after the category rules.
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

// Binary search over sorted inclusive ranges, where `max` is the last index to search, not a
// count. It is clamped to the table, and an empty table or negative `max` finds nothing. Values
// outside the overall span leave before the loop: 0x41 lies below 0x1100, the first wide range.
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

// The first matching rule wins, so the order carries meaning: controls and ASCII, then character
// categories, then fixed ranges, then the wide table. Anything left over, unassigned scalars
// included, takes one column.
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
        // Emoji skin tone modifiers lie inside the wide range 0x1F3F8 to 0x1F43E, so without this
        // earlier answer they would count as two columns.
        if (u_hasBinaryProperty(c, UCHAR_EMOJI_MODIFIER))
            return 0;
        if (scalar == 0xFF3E || scalar == 0xFF40 || scalar == 0xFFE3)
            return 2;
        break; // other modifier symbols fall through to the rules below
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return 0;
    case U_FORMAT_CHAR:
        // The soft hyphen is a format character but takes a column, unlike the rest of its
        // category.
        return scalar == 0x00AD ? 1 : 0;
    default:
        break;
    }
    // Hangul vowel and final consonant jamo are letters by category, so the switch does not catch
    // them. They take no column of their own because they combine with the leading consonant,
    // which is wide.
    if ((scalar >= 0x1160 && scalar <= 0x11FF) || (scalar >= 0xD7B0 && scalar <= 0xD7FF))
        return 0;
    // Regional indicators fall in the gap between the wide ranges ending at 0x1F19A and starting
    // at 0x1F200, so they need their own rule.
    if (scalar >= 0x1F1E6 && scalar <= 0x1F1FF)
        return 2;
    if (bisearch(scalar, wideTable, static_cast<std::int64_t>(wideTable.size()) - 1))
        return 2;
    return 1;
}

// Zero width is enough to join, but not required: regional indicators are two columns wide and
// still join, since a pair of them forms a flag.
bool mayJoinByRule(std::uint32_t scalar) noexcept
{
    if (scalar > 0x10FFFF)
        return false;
    const auto c = static_cast<UChar32>(scalar);
    return columnWidthByRule(scalar) == 0 || u_getCombiningClass(c) != 0 || u_hasBinaryProperty(c, UCHAR_EMOJI_MODIFIER)
        || scalar == 0x200D || u_hasBinaryProperty(c, UCHAR_VARIATION_SELECTOR) || (scalar >= 0x1F1E6 && scalar <= 0x1F1FF);
}

namespace {

constexpr std::uint32_t kScalarCount = 0x110000;
constexpr std::uint32_t kBlockBits = 8;
constexpr std::uint32_t kBlockSize = 1u << kBlockBits;
constexpr std::uint32_t kBlockCount = kScalarCount / kBlockSize;

// An entry: the width plus one in the low bits, the join mark above them.
constexpr std::uint8_t kWidthMask = 0x7;
// The bit just above the width mask. combineEntries writes it as a shift by 3, so the two must
// change together.
constexpr std::uint8_t kMayJoin = 0x8;

// Each scalar's entry from its width and join mark. Without branches and on arrays that do not
// overlap, so that the compiler does it sixteen scalars at a time: it runs over every scalar.
void combineEntries(const std::int8_t* __restrict widths, const std::uint8_t* __restrict joins, std::uint8_t* __restrict entries)
{
    for (std::uint32_t c = 0; c < kScalarCount; ++c) {
        const std::int8_t width = widths[c];
        // Zero width implies joining, and a negative width suppresses any join mark. A combining
        // mark of width 0 gives 1 | 8 = 9, a regional indicator of width 2 gives 3 | 8 = 11, the
        // letter A gives 2 and a control gives 0.
        const auto join = static_cast<std::uint8_t>((width == 0) | (joins[c] & (width >= 0)));
        entries[c] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(width + 1) | (join << 3));
    }
}

// Every scalar's entry, worked out range by range from the character database: the same
// answers as the rules above, in a few milliseconds instead of a call per scalar.
std::vector<std::uint8_t> allEntries()
{
    // One column is the default, so only the exceptions are written below.
    std::vector<std::int8_t> widths(kScalarCount, 1);
    const auto setWidths = [&widths](std::uint32_t first, std::uint32_t last, std::int8_t width) {
        std::fill(widths.begin() + first, widths.begin() + last + 1, width);
    };
    // Lowest precedence first: later steps override earlier ones, as earlier rules win.
    for (const LH& range : wideTable)
        setWidths(range.lo, range.hi, 2);
    setWidths(0x1F1E6, 0x1F1FF, 2);
    setWidths(0x1160, 0x11FF, 0);
    setWidths(0xD7B0, 0xD7FF, 0);
    // ICU reports runs of equal category with an exclusive `limit`, unlike the inclusive ranges
    // elsewhere here. The callback is a plain function pointer and cannot capture, so the widths
    // travel through the context pointer.
    u_enumCharTypes(
        [](const void* context, UChar32 start, UChar32 limit, UCharCategory type) -> UBool {
            auto& widths = *static_cast<std::vector<std::int8_t>*>(const_cast<void*>(context));
            const auto first = static_cast<std::size_t>(start);
            const auto end = static_cast<std::size_t>(limit);
            switch (type) {
            case U_NON_SPACING_MARK:
            case U_COMBINING_SPACING_MARK:
            case U_ENCLOSING_MARK:
            case U_LINE_SEPARATOR:
            case U_PARAGRAPH_SEPARATOR:
                std::fill(widths.begin() + first, widths.begin() + end, 0);
                break;
            case U_FORMAT_CHAR:
                std::fill(widths.begin() + first, widths.begin() + end, 0);
                if (first <= 0xAD && 0xAD < end)
                    widths[0xAD] = 1;
                break;
            case U_MODIFIER_SYMBOL:
                // Modifier symbols matching neither test keep the width written earlier: 0x309B
                // stays at 2 from the wide ranges.
                for (std::size_t c = first; c < end; ++c) {
                    if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI_MODIFIER))
                        widths[c] = 0;
                    else if (c == 0xFF3E || c == 0xFF40 || c == 0xFFE3)
                        widths[c] = 2;
                }
                break;
            default:
                break;
            }
            // Returning true keeps the enumeration going; false would stop it at this run.
            return true;
        },
        &widths);
    // ASCII and the controls come last because the rules decide them before looking at any
    // category.
    setWidths(0x20, 0x7E, 1);
    setWidths(0x01, 0x1F, -1);
    setWidths(0x7F, 0x9F, -1);
    widths[0] = 0;

    std::vector<std::uint8_t> joins(kScalarCount, 0);
    const auto markJoins = [&joins](std::uint32_t first, std::uint32_t last) {
        for (std::uint32_t c = first; c <= last && c < kScalarCount; ++c)
            joins[c] = 1;
    };
    UErrorCode status = U_ZERO_ERROR;
    if (const UCPMap* classes = u_getIntPropertyMap(UCHAR_CANONICAL_COMBINING_CLASS, &status); U_SUCCESS(status)) {
        UChar32 start = 0;
        std::uint32_t value = 0;
        // Each step returns the inclusive end of a run sharing one combining class, and a negative
        // value past the last scalar ends the loop. The map belongs to ICU and must not be closed.
        for (UChar32 end; (end = ucpmap_getRange(classes, start, UCPMAP_RANGE_NORMAL, 0, nullptr, nullptr, &value)) >= 0; start = end + 1) {
            if (value != 0)
                markJoins(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end));
        }
    }
    for (const UProperty property : { UCHAR_EMOJI_MODIFIER, UCHAR_VARIATION_SELECTOR }) {
        // ICU functions return at once when handed a failed status, so it is reset before each
        // call sequence.
        status = U_ZERO_ERROR;
        const USet* set = u_getBinaryPropertySet(property, &status);
        if (U_FAILURE(status))
            continue;
        // These sets hold code points only, so each item is a range with both ends inclusive. Like
        // the map, the set is owned by ICU.
        for (std::int32_t i = 0; i < uset_getRangeCount(set); ++i) {
            UChar32 first = 0;
            UChar32 last = 0;
            status = U_ZERO_ERROR;
            uset_getItem(set, i, &first, &last, nullptr, 0, &status);
            markJoins(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last));
        }
    }
    markJoins(0x200D, 0x200D);
    markJoins(0x1F1E6, 0x1F1FF);

    std::vector<std::uint8_t> entries(kScalarCount);
    combineEntries(widths.data(), joins.data(), entries.data());
    return entries;
}

// Two-level lookup over every scalar: a block index per 256 scalars, and the distinct blocks.
// Most blocks repeat (unassigned planes, CJK, private use), so the whole thing stays small.
struct WidthTable {
    std::array<std::uint16_t, kBlockCount> blockIndex {};
    std::vector<std::uint8_t> blocks;

    WidthTable()
    {
        const std::vector<std::uint8_t> entries = allEntries();
        // The keys view `entries` directly, so that vector must stay alive and unchanged while the
        // map is in use.
        std::unordered_map<std::string_view, std::uint16_t> seen;
        for (std::uint32_t b = 0; b < kBlockCount; ++b) {
            const std::string_view block(reinterpret_cast<const char*>(entries.data()) + (b << kBlockBits), kBlockSize);
            // The number offered is the map's size before insertion, so distinct blocks are
            // numbered 0, 1, 2 in the order they are appended, and block n starts at n * 256 in
            // `blocks`. A repeated block keeps its first number. At most 4,352 blocks exist, which
            // fits 16 bits.
            auto [it, inserted] = seen.try_emplace(block, static_cast<std::uint16_t>(seen.size()));
            if (inserted)
                blocks.insert(blocks.end(), entries.begin() + (b << kBlockBits), entries.begin() + ((b + 1) << kBlockBits));
            blockIndex[b] = it->second;
        }
    }
};

} // namespace

namespace detail {

std::atomic<const ScalarTable*> scalarTable { nullptr };
std::array<std::uint8_t, 0x10000> bmpEntries {};

// Function-local statics make the build run once even when threads race here. The view holds raw
// pointers into `table`, which therefore has to be static as well and is not changed after
// construction.
const ScalarTable* buildScalarTable() noexcept
{
    static const WidthTable table;
    static const ScalarTable view = [] {
        // Flattens the first 65,536 scalars into a direct array. Scalar 0x4E00 takes the block
        // number at index 0x4E, shifts it left by 8 and adds the low byte, 0x00.
        for (std::uint32_t scalar = 0; scalar < bmpEntries.size(); ++scalar)
            bmpEntries[scalar] = table.blocks[(std::size_t { table.blockIndex[scalar >> kBlockBits] } << kBlockBits) | (scalar & 0xFF)];
        return ScalarTable { table.blockIndex.data(), table.blocks.data() };
    }();
    // The release store comes after both the table and the flat array are filled, so a thread that
    // loads the pointer with acquire order sees them complete. Later calls store the same pointer
    // again.
    scalarTable.store(&view, std::memory_order_release);
    return &view;
}

} // namespace detail

int columnWidthFromTable(std::uint32_t scalar) noexcept
{
    // The table ends at 0x10FFFF; larger values get the same answer as from columnWidthByRule.
    if (scalar >= kScalarCount)
        return 1;
    // Masking drops the join mark and subtracting one undoes the packing: 11 gives 3 - 1 = 2, and
    // 0 gives -1 for a control.
    return (detail::scalarEntry(scalar) & kWidthMask) - 1;
}

} // namespace Marrowick::UnicodeUtil
