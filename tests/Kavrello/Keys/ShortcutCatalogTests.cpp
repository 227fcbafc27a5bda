// The cheat sheet's catalogue, read against the table it must give with the default bindings:
// every row in its Linux form, in order, with the terminal's form beside a row that applies
// everywhere when a terminal takes it differently, marked where an editor takes it too.
#include "Kavrello/Keys/KavrelloShortcutCatalog.h"

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using KavrelloShortcutCatalog::Row;
using KavrelloShortcutCatalog::Section;

// Each row gives the keys, the label, the terminal's keys and, where true, the mark for an editor
// that takes the terminal's keys too. The third column is empty for two reasons: the chord is the
// same in a terminal, as with Ctrl+Tab and Meta+Shift+G, or the row belongs to a section for one
// context, as with Ctrl+L under Editor. Chords that differ just by an arrow or a digit share one
// row, so the nine workspace chords appear as Ctrl+1–9. The order of sections and rows counts as
// well, so a new or moved binding has to be entered at its place here.
TEST(KavrelloShortcutCatalog, TheDefaultBindingsGiveTheCheatSheetsRowsInTheirLinuxForms)
{
    // Qt writes Meta (the table's Control) first.
    const QList<Section> expected {
        { "General",
            {
                { "Ctrl+Tab", "Next Workspace", "" },
                { "Ctrl+Shift+Tab", "Previous Workspace", "" },
                { "Ctrl+Shift+]", "Next Editor Tab", "Ctrl+Alt+Shift+]" },
                { "Ctrl+Shift+[", "Previous Editor Tab", "Ctrl+Alt+Shift+[" },
                { "Meta+Ctrl+\u2190\u2192\u2191\u2193", "Resize Surface", "Meta+Ctrl+Shift+\u2190\u2192\u2191\u2193" },
                { "Ctrl+Alt+\u2190\u2192\u2191\u2193", "Focus Pane", "Ctrl+Alt+Shift+\u2190\u2192\u2191\u2193" },
                { "Ctrl+Shift+E", "Show Files", "Ctrl+Alt+Shift+E" },
                { "Ctrl+Shift+F", "Show Search", "Ctrl+Alt+Shift+F" },
                { "Meta+Shift+G", "Show Source Control", "" },
                { "Meta+Shift+W", "Show Worktrees", "" },
                { "Ctrl+Shift+G", "All Changes", "Ctrl+Alt+Shift+G" },
                { "Ctrl+1\u20139", "Jump to Workspace 1\u20139", "Ctrl+Shift+1\u20139" },
                { "Ctrl+T", "New Workspace Area", "Ctrl+Shift+T", true },
                { "Ctrl+P", "Command Palette", "Ctrl+Shift+P" },
                { "Ctrl+Shift+P", "All Commands", "Ctrl+Alt+Shift+P" },
                { "Ctrl+W", "Close Pane", "Ctrl+Shift+W" },
                { "Ctrl+B", "Toggle Tab Panel", "Ctrl+Shift+B", true },
                { "Ctrl+Alt+B", "Toggle Workspace Panel", "Ctrl+Alt+Shift+B" },
                { "Ctrl+S", "Save", "Ctrl+Shift+S" },
                { "Ctrl+F", "Find in Editor", "Ctrl+Shift+F" },
                { "Ctrl+Shift+/", "Keyboard Shortcuts", "Ctrl+Alt+Shift+/" },
                { "Ctrl+Shift+T", "Go to Symbol", "Ctrl+Alt+Shift+T", true },
                { "Ctrl+Shift+A", "Show Agents", "Ctrl+Alt+Shift+A" },
            } },
        { "Terminal",
            {
                { "Ctrl+Shift+=", "Increase Terminal Font", "" },
                { "Ctrl+Shift+-", "Decrease Terminal Font", "" },
                { "Ctrl+Shift+0", "Reset Terminal Font", "" },
                { "Ctrl+Shift+Up", "Jump to Previous Prompt", "" },
                { "Ctrl+Shift+Down", "Jump to Next Prompt", "" },
                { "Ctrl+Alt+Shift+C", "Copy Last Output", "" },
                { "Ctrl+Shift+F", "Find in Terminal", "" },
                // The menu's own chord: Ctrl+N opens a window.
                { "Ctrl+Alt+Shift+N", "New Terminal", "" },
                { "Ctrl+Shift+D", "Split Terminal Right", "" },
                { "Ctrl+Alt+Shift+D", "Split Terminal Down", "" },
                // The view's own keys: every other key reaches the program as xterm sends it.
                { "Shift+PgUp", "Scroll Up a Page", "" },
                { "Shift+PgDown", "Scroll Down a Page", "" },
                { "Shift+Home", "Scroll to Top", "" },
                { "Shift+End", "Scroll to Bottom", "" },
                { "Shift+Ins", "Paste Selection", "" },
            } },
        { "Editor",
            {
                { "Ctrl+=", "Increase Editor Font", "" },
                { "Ctrl+-", "Decrease Editor Font", "" },
                { "Ctrl+0", "Reset Editor Font", "" },
                { "Ctrl+L", "Go to Line", "" },
                { "Ctrl+Alt+D", "Go to Definition", "" },
                { "Ctrl+Alt+R", "Find References", "" },
            } },
        { "Files",
            {
                { "Ctrl+N", "New File", "" },
                { "Ctrl+Shift+N", "New Folder", "" },
                { "Shift+R", "Rename", "" },
                { "Ctrl+Shift+R", "Reveal in File Manager", "" },
                { "Ctrl+Alt+C", "Copy Path", "" },
                { "Backspace", "Delete", "" },
            } },
    };
    // Built without arguments, so what comes back is the catalogue for the default bindings.
    const QList<Section> sections = KavrelloShortcutCatalog::sections();
    // This has to stop the test on a mismatch, because the loop indexes sections by the expected
    // count and would read past the end of a shorter list.
    ASSERT_EQ(sections.size(), expected.size()) << "Source Control and Workspace Tabs have no rows";
    for (qsizetype s = 0; s < expected.size(); ++s) {
        EXPECT_EQ(sections[s].title, expected[s].title);
        // The longer of the two lists sets the count, so both a missing and a surplus row are
        // reported. If General came back with 22 rows instead of 23, the last pass at r = 22 would
        // compare an empty row with Show Agents.
        const qsizetype rows = std::max(sections[s].rows.size(), expected[s].rows.size());
        for (qsizetype r = 0; r < rows; ++r) {
            // value() returns a default Row when r is past the end, where operator[] would be out
            // of range. That makes it fit for the longer count above.
            const Row got = sections[s].rows.value(r);
            const Row want = expected[s].rows.value(r);
            // The message spells out all four fields of both rows, since QString has no output to
            // standard streams of its own. One row missing near the top shifts those after it, so
            // in a long run of failures the first one names the real difference.
            EXPECT_EQ(got, want) << expected[s].title.toStdString() << " row " << r << ": got " << got.keys.toStdString() << " | "
                                 << got.label.toStdString() << " | " << got.terminalKeys.toStdString() << " | "
                                 << got.editorTakesTerminalKeys << "; want " << want.keys.toStdString() << " | "
                                 << want.label.toStdString() << " | " << want.terminalKeys.toStdString() << " | "
                                 << want.editorTakesTerminalKeys;
        }
    }
}

// label() answers with an optional, and std::nullopt means that the command has no label for the
// cheat sheet. Both overloads are tried, the one for commands and the one for panel actions.
TEST(KavrelloShortcutCatalog, LabelsNameOnlyTheListedCommands)
{
    using C = KavrelloCommand;
    // Having a key binding is not enough for a label: the typed chord tests reach navigateBack by
    // a bracket chord, and still it has none here.
    EXPECT_EQ(KavrelloShortcutCatalog::label(C::NavigateBack {}), std::nullopt);
    EXPECT_EQ(KavrelloShortcutCatalog::label(C::OpenActivePaneMenu {}), std::nullopt);
    // The answer depends on the command's value and not just on its type, as the palette's agents
    // mode shows.
    EXPECT_EQ(KavrelloShortcutCatalog::label(C::OpenCommandPalette { CommandPaletteDomain::CommandPaletteMode::agents }), std::nullopt)
        << "Show Agents is listed from its menu item instead";
    // The index does not show in the text: one label speaks for the whole range of workspaces, in
    // step with the single Ctrl+1–9 row of the table.
    EXPECT_EQ(KavrelloShortcutCatalog::label(C::FocusWorkspaceAreaAtIndex { 7 }), QStringLiteral("Jump to Workspace 1\u20139"));
    // The label is the text of the Files row for Backspace, so a change to one has to be made in
    // the other.
    EXPECT_EQ(KavrelloShortcutCatalog::label(KavrelloPanelAction::explorerTrash), QStringLiteral("Delete"));
    EXPECT_EQ(KavrelloShortcutCatalog::label(KavrelloPanelAction::accept), std::nullopt);
}

} // namespace
} // namespace Kavrello
