#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

namespace Marrowick::UnicodeUtil {

// One inclusive range of scalar values.
struct LH {
    std::uint32_t lo = 0;
    std::uint32_t hi = 0;
};

// Scalars of East Asian Width W and F, adjacent ranges merged, emoji with default emoji
// presentation included. Sorted by `lo`, not overlapping.
extern const std::array<LH, 123> wideTable;

// How many cells a scalar takes: −1 for a control that is not printed, 0 for a scalar that
// joins the previous cell, 1 or 2. Answered from a table built on first use, so a lookup is two
// memory reads; printable ASCII is answered inline without touching it. Does not depend on any
// option.
int columnWidthFromTable(std::uint32_t scalar) noexcept;
inline int columnWidth(std::uint32_t scalar) noexcept
{
    return scalar - 0x20 < 0x5F ? 1 : columnWidthFromTable(scalar);
}

// The same answer worked out from the rule itself (Unicode properties and the wide table).
// The lookup table is built from this; it is slow, so only tests and the builder call it.
int columnWidthByRule(std::uint32_t scalar) noexcept;

// What printing needs to know of a scalar, from the same table as the width: the width, and
// whether the scalar may join the cell printed before it on its own account (zero width, a
// canonical combining class other than 0, an emoji modifier, U+200D, a variation selector or a
// regional indicator). A scalar without that mark joins only a cell whose text ends in U+200D,
// so printing can place it without grapheme segmentation.
struct PrintClass {
    int width = 1;
    bool mayJoin = false;
};

namespace detail {
// The two-level table behind the width and print-class lookups: an entry per scalar holding the
// width plus one in bits 0-2 and the join mark in bit 3. Built once, on first use.
struct ScalarTable {
    const std::uint16_t* blockIndex;
    const std::uint8_t* blocks;
};
extern std::atomic<const ScalarTable*> scalarTable;
// The entries of the BMP, where nearly all text lies, one byte each at a fixed address: a
// lookup there is one load, with no table pointer to fetch first. Filled before `scalarTable`
// is published.
extern std::array<std::uint8_t, 0x10000> bmpEntries;
const ScalarTable* buildScalarTable() noexcept;
inline const ScalarTable& loadedScalarTable() noexcept
{
    const ScalarTable* table = scalarTable.load(std::memory_order_acquire);
    if (!table) [[unlikely]]
        table = buildScalarTable();
    return *table;
}
inline std::uint8_t scalarEntry(const ScalarTable& table, std::uint32_t scalar) noexcept
{
    if (scalar < 0x10000) [[likely]]
        return bmpEntries[scalar];
    return table.blocks[(std::size_t { table.blockIndex[scalar >> 8] } << 8) | (scalar & 0xFF)];
}
inline std::uint8_t scalarEntry(std::uint32_t scalar) noexcept { return scalarEntry(loadedScalarTable(), scalar); }
} // namespace detail

// The print-class lookup with the table fetched once, for a loop over many scalars.
class PrintClassLookup {
public:
    PrintClassLookup() noexcept : table_(detail::loadedScalarTable()) { }
    PrintClass operator()(std::uint32_t scalar) const noexcept
    {
        if (scalar >= 0x110000)
            return {};
        const std::uint8_t entry = detail::scalarEntry(table_, scalar);
        return { (entry & 0x7) - 1, (entry & 0x8) != 0 };
    }
    // Whether a scalar (below 0x110000) takes `width` cells and may not join: one compare of
    // its entry, for a loop that gathers such scalars.
    bool isLoneOfWidth(std::uint32_t scalar, int width) const noexcept
    {
        return detail::scalarEntry(table_, scalar) == width + 1;
    }

private:
    const detail::ScalarTable& table_;
};

inline PrintClass printClass(std::uint32_t scalar) noexcept { return PrintClassLookup()(scalar); }

// The join mark worked out from Unicode properties; the table is built from this.
bool mayJoinByRule(std::uint32_t scalar) noexcept;

// Whether one of the ranges `table[0]` … `table[max]` holds `value`. The ranges must be sorted
// and disjoint. A `max` past the end of the table is clamped to it; a negative one holds nothing.
bool bisearch(std::uint32_t value, std::span<const LH> table, std::int64_t max) noexcept;

// The base characters of the emoji variation sequences: the scalars that accept U+FE0E (text
// presentation) and U+FE0F (emoji presentation). Sorted, disjoint.
extern const std::array<LH, 179> emojiVariationBaseTable;
bool acceptsVariationSelector(std::uint32_t scalar) noexcept;

} // namespace Marrowick::UnicodeUtil
