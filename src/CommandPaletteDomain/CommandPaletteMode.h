#pragma once

#include "DomainCoding/RawValues.h"

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace CommandPaletteDomain {

// What the palette lists: one mode per tab (symbols has no tab).
enum class CommandPaletteMode {
    all,
    agents,
    history,
    files,
    symbols,
    commands,
};

namespace CommandPaletteModes {

// Every mode, in declaration order.
inline constexpr std::array<CommandPaletteMode, 6> allCases { CommandPaletteMode::all, CommandPaletteMode::agents,
    CommandPaletteMode::history, CommandPaletteMode::files, CommandPaletteMode::symbols, CommandPaletteMode::commands };

// The modes the palette shows as tabs and cycles through.
inline constexpr std::array<CommandPaletteMode, 5> visibleModes { CommandPaletteMode::all, CommandPaletteMode::agents,
    CommandPaletteMode::history, CommandPaletteMode::files, CommandPaletteMode::commands };

} // namespace CommandPaletteModes

// The raw value, which is also the mode's identity.
QString rawValue(CommandPaletteMode mode);
std::optional<CommandPaletteMode> commandPaletteModeFromRawValue(QStringView rawValue);
QString title(CommandPaletteMode mode);
QString placeholder(CommandPaletteMode mode);
// The Linux chord that opens the palette in this mode, as the key-binding table and the menus
// show it; empty for `all`.
QString shortcutHint(CommandPaletteMode mode);

inline size_t qHash(CommandPaletteMode mode, size_t seed = 0) { return ::qHash(rawValue(mode), seed); }

} // namespace CommandPaletteDomain

template <>
struct DomainCoding::RawValues<CommandPaletteDomain::CommandPaletteMode> {
    using Mode = CommandPaletteDomain::CommandPaletteMode;
    static constexpr std::string_view typeName = "CommandPaletteMode";
    static constexpr std::array cases {
        std::pair { Mode::all, std::string_view("all") },
        std::pair { Mode::agents, std::string_view("agents") },
        std::pair { Mode::history, std::string_view("history") },
        std::pair { Mode::files, std::string_view("files") },
        std::pair { Mode::symbols, std::string_view("symbols") },
        std::pair { Mode::commands, std::string_view("commands") },
    };
};
