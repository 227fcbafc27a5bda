#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Marrowick {

// What printing worked out about a scalar and the cell before it (whether the two form one
// grapheme cluster and the cell code of that cluster), and the cell codes of lone astral
// scalars. Output repeats the same few clusters over and over, so a terminal keeps these
// answers instead of segmenting and normalising each time. The answers never go stale: the
// cluster table only grows and never changes a code.
//
// A fixed table with open addressing; when half full it starts over, so hostile output that
// makes every pair new costs a bounded amount of memory.
class JoinCache {
public:
    struct Outcome {
        enum class Kind : std::uint8_t {
            separate, // the two are not one grapheme cluster
            dropped, // a presentation selector that the base does not take
            joined, // one cluster, whose cell code is `code`
        };
        Kind kind = Kind::separate;
        std::int32_t code = 0;
        // The joined cluster's text ends in U+200D, so that what follows may join it too.
        bool endsWithJoiner = false;
        friend bool operator==(const Outcome&, const Outcome&) = default;
    };

    static constexpr std::size_t capacity = 4096;

    // Scalars stay below bit 21, so a pair key (code above bit 32) and a lone key (bit 31) never meet.
    static constexpr std::uint64_t pairKey(std::int32_t code, char32_t scalar)
    {
        return (std::uint64_t { static_cast<std::uint32_t>(code) } << 32) | scalar;
    }
    static constexpr std::uint64_t loneKey(char32_t scalar) { return (std::uint64_t { 1 } << 31) | scalar; }

    const Outcome* find(std::uint64_t key) const
    {
        if (entries_.empty())
            return nullptr;
        for (std::size_t slot = slotOf(key);; slot = (slot + 1) & (capacity - 1)) {
            const Entry& entry = entries_[slot];
            if (entry.key == key)
                return &entry.outcome;
            if (entry.key == emptyKey)
                return nullptr;
        }
    }

    void insert(std::uint64_t key, Outcome outcome)
    {
        if (entries_.empty() || size_ >= capacity / 2) {
            entries_.assign(capacity, Entry {});
            size_ = 0;
        }
        std::size_t slot = slotOf(key);
        while (entries_[slot].key != emptyKey && entries_[slot].key != key)
            slot = (slot + 1) & (capacity - 1);
        if (entries_[slot].key == emptyKey)
            ++size_;
        entries_[slot] = { key, outcome };
    }

    std::size_t size() const { return size_; }

private:
    // No scalar reaches bit 21 set to all ones, so no real key is all ones.
    static constexpr std::uint64_t emptyKey = ~std::uint64_t { 0 };

    struct Entry {
        std::uint64_t key = emptyKey;
        Outcome outcome;
    };

    static std::size_t slotOf(std::uint64_t key)
    {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 52) & (capacity - 1);
    }

    std::vector<Entry> entries_;
    std::size_t size_ = 0;
};

} // namespace Marrowick
