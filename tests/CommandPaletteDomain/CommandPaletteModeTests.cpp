/*
 * Checks the fixed texts of the palette modes against one table and reads each raw value back to
 * its mode. The table is walked in step with CommandPaletteModes::allCases, so the order of the
 * modes is tested along with their texts. After the loop come raw values that must not read and
 * the symbols mode missing from visibleModes.
 */
#include "CommandPaletteDomain/CommandPaletteMode.h"

#include <gtest/gtest.h>

namespace CommandPaletteDomain {
namespace {

TEST(CommandPaletteMode, TextsOfEveryMode)
{
    struct Row {
        CommandPaletteMode mode;
        const char* raw;
        const char* title;
        QString placeholder;
    };
    const Row rows[] = {
        { CommandPaletteMode::all, "all", "All", QStringLiteral("Search agents, sessions, files\u2026") },
        { CommandPaletteMode::agents, "agents", "Agents", QStringLiteral("Search agents\u2026") },
        { CommandPaletteMode::history, "history", "History", QStringLiteral("Search sessions\u2026") },
        { CommandPaletteMode::files, "files", "Files", QStringLiteral("Search files\u2026") },
        { CommandPaletteMode::symbols, "symbols", "Symbols", QStringLiteral("Search symbols\u2026") },
        { CommandPaletteMode::commands, "commands", "Commands", QStringLiteral("Search commands\u2026") },
    };
    // Stops the test before allCases is indexed by row number; a mode added without a row fails
    // here.
    ASSERT_EQ(std::size(rows), CommandPaletteModes::allCases.size());
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(CommandPaletteModes::allCases[i], row.mode);
        EXPECT_EQ(rawValue(row.mode), QLatin1String(row.raw));
        EXPECT_EQ(commandPaletteModeFromRawValue(QString::fromLatin1(row.raw)), row.mode);
        EXPECT_EQ(title(row.mode), QLatin1String(row.title));
        EXPECT_EQ(placeholder(row.mode), row.placeholder);
    }
    // Raw values match by exact case, so "files" reads while "Files" and empty text give no mode.
    EXPECT_EQ(commandPaletteModeFromRawValue(u"Files"), std::nullopt);
    EXPECT_EQ(commandPaletteModeFromRawValue(u""), std::nullopt);
    EXPECT_TRUE(shortcutHint(CommandPaletteMode::all).isEmpty());
    // Symbols has no tab.
    EXPECT_EQ(std::find(CommandPaletteModes::visibleModes.begin(), CommandPaletteModes::visibleModes.end(),
                  CommandPaletteMode::symbols),
        CommandPaletteModes::visibleModes.end());
}

} // namespace
} // namespace CommandPaletteDomain
