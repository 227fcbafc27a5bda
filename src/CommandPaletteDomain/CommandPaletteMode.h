#pragma once

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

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
