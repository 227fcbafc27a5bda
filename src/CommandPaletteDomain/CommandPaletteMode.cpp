/*
 * Gives each palette mode its texts. Raw values are looked up in the mode's RawValues table, in
 * both directions, while the title, placeholder and shortcut hint come from switches with one case
 * for each mode.
 */
#include "CommandPaletteDomain/CommandPaletteMode.h"

namespace CommandPaletteDomain {

QString rawValue(CommandPaletteMode mode)
{
    return DomainCoding::rawValue(mode);
}

// The result is optional because the text may name no mode, so callers have to check it before
// use.
std::optional<CommandPaletteMode> commandPaletteModeFromRawValue(QStringView value)
{
    return DomainCoding::fromRawValue<CommandPaletteMode>(value);
}

QString title(CommandPaletteMode mode)
{
    switch (mode) {
    case CommandPaletteMode::all:
        return QStringLiteral("All");
    case CommandPaletteMode::agents:
        return QStringLiteral("Agents");
    case CommandPaletteMode::history:
        return QStringLiteral("History");
    case CommandPaletteMode::files:
        return QStringLiteral("Files");
    case CommandPaletteMode::symbols:
        return QStringLiteral("Symbols");
    case CommandPaletteMode::commands:
        return QStringLiteral("Commands");
    }
    // With no default case, a compiler that warns about unhandled enumerators can point at a mode
    // added without a title. Only a value outside the enumerators gets here, and it yields a null
    // string.
    return {};
}

QString placeholder(CommandPaletteMode mode)
{
    switch (mode) {
    case CommandPaletteMode::all:
        // The ellipsis is one character, written as an escape so that the literal does not depend
        // on the source file's encoding.
        return QStringLiteral("Search agents, sessions, files\u2026");
    case CommandPaletteMode::agents:
        return QStringLiteral("Search agents\u2026");
    case CommandPaletteMode::history:
        return QStringLiteral("Search sessions\u2026");
    case CommandPaletteMode::files:
        return QStringLiteral("Search files\u2026");
    case CommandPaletteMode::symbols:
        return QStringLiteral("Search symbols\u2026");
    case CommandPaletteMode::commands:
        return QStringLiteral("Search commands\u2026");
    }
    return {};
}

QString shortcutHint(CommandPaletteMode mode)
{
    // The key-binding suite checks these against the table's Linux forms.
    switch (mode) {
    case CommandPaletteMode::all:
        return {};
    case CommandPaletteMode::agents:
        return QStringLiteral("Ctrl+Shift+A");
    case CommandPaletteMode::history:
        return QStringLiteral("Ctrl+Shift+H");
    case CommandPaletteMode::files:
        return QStringLiteral("Ctrl+P");
    case CommandPaletteMode::symbols:
        // Go to Symbol's menu chord: Ctrl+T creates a workspace area.
        return QStringLiteral("Ctrl+Shift+T");
    case CommandPaletteMode::commands:
        return QStringLiteral("Ctrl+Shift+P");
    }
    return {};
}

} // namespace CommandPaletteDomain
