/*
 * Defines the kinds of palette entry and ties each to the text it is stored as, through a
 * RawValues specialisation that the entry's JSON code relies on.
 */
#pragma once

#include "DomainCoding/RawValues.h"

#include <QHashFunctions>

#include <array>
#include <string_view>
#include <utility>

namespace CommandPaletteDomain {

// What an entry stands for; the ranking decides from it in which modes the entry shows.
enum class CommandPaletteItemKind {
    file,
    symbol,
    command,
    agent,
    session,
};

inline size_t qHash(CommandPaletteItemKind kind, size_t seed = 0) { return ::qHash(int(kind), seed); }

} // namespace CommandPaletteDomain

// These strings are the stored form: after renaming one, entries written with the old text no
// longer match it. A new enumerator needs its pair here too.
template <>
struct DomainCoding::RawValues<CommandPaletteDomain::CommandPaletteItemKind> {
    using Kind = CommandPaletteDomain::CommandPaletteItemKind;
    static constexpr std::string_view typeName = "CommandPaletteItemKind";
    static constexpr std::array cases {
        std::pair { Kind::file, std::string_view("file") },
        std::pair { Kind::symbol, std::string_view("symbol") },
        std::pair { Kind::command, std::string_view("command") },
        std::pair { Kind::agent, std::string_view("agent") },
        std::pair { Kind::session, std::string_view("session") },
    };
};
