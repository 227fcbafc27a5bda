/*
 * Checks that commands compare by case and payload, that their descriptions spell out both, and
 * that resize directions are read from exact names. A command holds one of many small structs, and
 * some of these hold a command of another domain, so equality and description have to reach
 * through every layer.
 */
#include "Kavrello/Commands/KavrelloCommand.h"

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using C = KavrelloCommand;
using ShellDomain::ShellLayoutCommand;

// Builds the deepest nesting used here: a git command inside a workspace panel command inside the
// outer command. The optional path at the bottom shows whether comparison and description get that
// far.
KavrelloCommand loadAll(std::optional<QString> revealPath)
{
    return C::WorkspacePanel { WorkspacePanelDomain::WorkspacePanelCommand::Git {
        GitDomain::GitCommand::LoadAllChanges { std::move(revealPath) } } };
}

TEST(KavrelloCommand, EqualWhenCaseAndPayloadAre)
{
    struct Pair {
        KavrelloCommand a;
        KavrelloCommand b;
        bool equal;
    };
    // Several unequal pairs carry the same payload in different cases, such as a font step of 1
    // for the terminal and for the editor, so comparing payloads alone would not do. Others differ
    // only in the payload, and pane identifiers differ by letter case: a is not A.
    const Pair pairs[] = {
        { C::OpenFind {}, C::OpenFind {}, true },
        { C::OpenFind {}, C::OpenTerminalFind {}, false },
        { C::AdvanceWorkspaceSwitcher { false }, C::AdvanceWorkspaceSwitcher { true }, false },
        { C::AdjustTerminalFontSize { 1 }, C::AdjustEditorFontSize { 1 }, false },
        { C::AdjustTerminalFontSize { 1 }, C::AdjustTerminalFontSize { -1 }, false },
        { C::FocusTarget { KavrelloFocusTarget::terminalPane(TerminalPaneID("a")) },
            C::FocusTarget { KavrelloFocusTarget::terminalPane(TerminalPaneID("A")) }, false },
        { C::FocusTarget { KavrelloFocusTarget::editorPanel() }, C::FocusTarget { KavrelloFocusTarget::editorPanel() }, true },
        { C::Shell { ShellLayoutCommand::ToggleLeftPanel {} }, C::Shell { ShellLayoutCommand::ToggleRightPanel {} }, false },
        { C::Focus { KavrelloFocusDirection::up }, C::FocusHighLevelHorizontal { KavrelloFocusDirection::up }, false },
        { C::OpenCommandPalette { CommandPaletteDomain::CommandPaletteMode::files },
            C::OpenCommandPalette { CommandPaletteDomain::CommandPaletteMode::files }, true },
        { loadAll(std::nullopt), loadAll(std::nullopt), true },
        { loadAll(std::nullopt), loadAll(QStringLiteral("src/a.swift")), false },
    };
    // Every row fails at this same spot, so both descriptions are printed to tell which pair it
    // was.
    for (const Pair& pair : pairs)
        EXPECT_EQ(pair.a == pair.b, pair.equal) << pair.a.description().toStdString() << " / " << pair.b.description().toStdString();
}

TEST(KavrelloCommand, DescriptionsNameTheCaseAndPayload)
{
    // The structs convert to the command type, which provides description, so each is wrapped
    // first. A case without a payload prints its bare name with no parentheses; some payloads
    // carry a label, as previous does, others only the value.
    EXPECT_EQ(KavrelloCommand(C::AdjustTerminalFontSize { -1 }).description(), "adjustTerminalFontSize(-1)");
    EXPECT_EQ(KavrelloCommand(C::TerminalPromptJump { true }).description(), "terminalPromptJump(previous: true)");
    EXPECT_EQ(KavrelloCommand(C::CommitWorkspaceSwitcher {}).description(), "commitWorkspaceSwitcher");
    EXPECT_EQ(KavrelloCommand(C::ResizeFocusedSurface { KavrelloResizeDirection::down }).description(),
        "resizeFocusedSurface(down)");
    EXPECT_EQ(KavrelloCommand(C::SelectRightWorkspacePanelTab { WorkspacePanelDomain::WorkspacePanelTab::sourceControl })
                  .description(),
        "selectRightWorkspacePanelTab(sourceControl)");
    EXPECT_EQ(KavrelloCommand(C::Shell { ShellLayoutCommand::ToggleRightPanel {} }).description(), "shell(toggleRightPanel)");
    // An absent path prints as nil without quotes and a given one in quotes, so the two cannot be
    // confused. Pane identifiers, below, are printed without quotes.
    EXPECT_EQ(loadAll(std::nullopt).description(), "workspacePanel(git(loadAllChanges(revealPath: nil)))");
    EXPECT_EQ(loadAll(QStringLiteral("a.txt")).description(), "workspacePanel(git(loadAllChanges(revealPath: \"a.txt\")))");
    EXPECT_EQ(KavrelloCommand(C::FocusTarget { KavrelloFocusTarget::terminalPane(TerminalPaneID("P1")) }).description(),
        "focusTarget(terminalPane(P1))");
}

TEST(KavrelloResizeDirection, RawValuesAreExact)
{
    EXPECT_EQ(resizeDirectionFromRawValue(u"up"), KavrelloResizeDirection::up);
    EXPECT_EQ(resizeDirectionFromRawValue(u"down"), KavrelloResizeDirection::down);
    // Letter case counts, and an unknown or empty name gives no value instead of falling back to
    // some direction, so callers have to handle the empty result.
    EXPECT_EQ(resizeDirectionFromRawValue(u"Up"), std::nullopt);
    EXPECT_EQ(resizeDirectionFromRawValue(u""), std::nullopt);
    EXPECT_EQ(rawValue(KavrelloResizeDirection::left), "left");
}

} // namespace
} // namespace Kavrello
