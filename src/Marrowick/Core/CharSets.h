#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace Marrowick {

// The fixed 7-bit replacement sets a program can designate into G0–G3: DEC special graphics
// (line drawing) and the national replacement sets. The terminal keeps the designations and
// the invoked set; this class only holds the tables and the small lookups it needs.
class CharSets {
public:
    // One character-set table: byte → the one character it prints as. A byte that is not a
    // key prints as itself. Tables are immutable and live for the whole process, so a table
    // value is a cheap handle that terminals and saved cursors copy freely.
    class Table {
    public:
        // The empty table (translates nothing), the same as the United States set.
        constexpr Table() noexcept;

        // The character that `byte` maps to, or none when the byte is not a key.
        constexpr std::optional<char32_t> lookup(std::uint8_t byte) const noexcept
        {
            if (byte >= kSlots)
                return std::nullopt;
            const char32_t mapped = (*slots_)[byte];
            return mapped == 0 ? std::nullopt : std::optional<char32_t>(mapped);
        }

        constexpr bool contains(std::uint8_t byte) const noexcept { return lookup(byte).has_value(); }

        constexpr std::size_t count() const noexcept
        {
            std::size_t n = 0;
            for (const char32_t c : *slots_)
                n += c != 0;
            return n;
        }

        constexpr bool isEmpty() const noexcept { return count() == 0; }

        friend constexpr bool operator==(const Table& lhs, const Table& rhs) noexcept
        {
            return lhs.slots_ == rhs.slots_ || *lhs.slots_ == *rhs.slots_;
        }

        static constexpr std::size_t kSlots = 128;
        using Slots = std::array<char32_t, kSlots>;

        explicit constexpr Table(const Slots& table) noexcept : slots_(&table) { }

    private:
        const Slots* slots_;
    };

    // The table designated by an SCS final byte, or none when that byte names no set
    // (the dispatch sends such sequences to its ESC fallback).
    static std::optional<Table> table(std::uint8_t designator) noexcept;

    // The G-set number (0–3) an SCS intermediate designates into: ( ) * + for the 94-character
    // sets, - . / for the 96-character forms (which use the same tables). None for any other byte.
    static std::optional<std::uint8_t> designationSlot(std::uint8_t intermediate) noexcept;

    // What a single byte prints as under the invoked set: the mapped character when the set is
    // present and holds the byte as a key, else the byte itself. Only bytes up to 0x7E are ever
    // translated; multi-byte UTF-8 text never comes through here.
    static constexpr char32_t translate(const std::optional<Table>& charset, std::uint8_t byte) noexcept
    {
        if (!charset || byte > 0x7E)
            return byte;
        return charset->lookup(byte).value_or(byte);
    }

    static const Table decSpecialGraphics;
    static const Table unitedKingdom;
    static const Table unitedStates;
    static const Table dutch;
    static const Table finnish;
    static const Table norwegianDanish;
    static const Table swedish;
    static const Table swiss;
    static const Table german;
    static const Table frenchCanadian;
    static const Table french;
    static const Table italian;
    static const Table spanish;

private:
    static constexpr Table::Slots kEmptySlots {};
};

constexpr CharSets::Table::Table() noexcept : slots_(&CharSets::kEmptySlots) { }

} // namespace Marrowick
