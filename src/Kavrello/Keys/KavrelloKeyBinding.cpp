/*
 * Builds the default key bindings once and answers two questions from them: which action a key
 * press triggers in a context, and which shortcut text to show for a command. Both walk the rows
 * in order and use the same index into KavrelloShortcutTable, which supplies the chord forms
 * compared and shown. The row order therefore matters twice: the first fitting row wins, and the
 * two tables must stay aligned. Adding, removing or moving a row needs the matching entry to move
 * with it.
 */
#include "Kavrello/Keys/KavrelloKeyBinding.h"

#include "Kavrello/Keys/KavrelloShortcutTable.h"

namespace Kavrello {

namespace {

using C = KavrelloCommand;
using P = KavrelloPanelAction;
using Context = KavrelloKeyContext;
using ShellDomain::ShellLayoutCommand;
using WorkspacePanelDomain::WorkspacePanelCommand;
using WorkspacePanelDomain::WorkspacePanelTab;
using Mode = CommandPaletteDomain::CommandPaletteMode;

// Each modifier has its own bit, so they combine with |. For command | shift the value is 1 + 8 =
// 9; testing it against control, 4, gives 0, so that flag stays false.
enum Modifier : unsigned {
    none = 0,
    command = 1,
    option = 2,
    control = 4,
    shift = 8,
};

// For keys named by a character: the key code stays empty, and the flags follow in the order
// command, option, control, shift.
KavrelloKeyChord chord(unsigned modifiers, const char* character)
{
    return { QString::fromLatin1(character), std::nullopt, (modifiers & command) != 0, (modifiers & option) != 0,
        (modifiers & control) != 0, (modifiers & shift) != 0 };
}

// For keys named by a Qt key code, such as arrows and Tab: here the character stays empty instead.
KavrelloKeyChord chord(unsigned modifiers, Qt::Key key)
{
    return { std::nullopt, key, (modifiers & command) != 0, (modifiers & option) != 0, (modifiers & control) != 0,
        (modifiers & shift) != 0 };
}

KavrelloKeyBinding row(KavrelloKeyChord chord, std::optional<KavrelloKeyContexts> when, KavrelloBoundAction action)
{
    return { std::move(chord), when, std::move(action) };
}

// Narrow rows stand before general ones for the same chord. Command-f is bound for the terminal at
// index 12 and without a context at index 66, so a terminal gets its own find as long as that row
// has a form that matches the press.
std::vector<KavrelloKeyBinding> makeDefaultBindings()
{
    const KavrelloKeyContexts terminal { Context::terminal };
    const KavrelloKeyContexts editor { Context::editor };
    const KavrelloKeyContexts explorer { Context::explorer };
    const KavrelloKeyContexts tabs { Context::workspaceTabs };
    const KavrelloKeyContexts lists = KavrelloKeyBinding::listNavigationContexts;
    // An empty optional: rows that use it name no contexts at all, unlike the sets above.
    const std::optional<KavrelloKeyContexts> any;

    std::vector<KavrelloKeyBinding> rows {
        row(chord(command, "="), terminal, C::AdjustTerminalFontSize { 1 }),
        row(chord(command | shift, "+"), terminal, C::AdjustTerminalFontSize { 1 }),
        row(chord(command, "-"), terminal, C::AdjustTerminalFontSize { -1 }),
        row(chord(command, "0"), terminal, C::ResetTerminalFontSize {}),
        row(chord(command, "="), editor, C::AdjustEditorFontSize { 1 }),
        row(chord(command | shift, "+"), editor, C::AdjustEditorFontSize { 1 }),
        row(chord(command, "-"), editor, C::AdjustEditorFontSize { -1 }),
        row(chord(command, "0"), editor, C::ResetEditorFontSize {}),
        row(chord(command, "l"), editor, C::OpenGoToLine {}),
        row(chord(command, Qt::Key_Up), terminal, C::TerminalPromptJump { true }),
        row(chord(command, Qt::Key_Down), terminal, C::TerminalPromptJump { false }),
        row(chord(command | shift, "c"), terminal, C::CopyLastCommandOutput {}),
        row(chord(command, "f"), terminal, C::OpenTerminalFind {}),
        row(chord(control | shift, "m"), terminal, C::OpenActivePaneMenu {}),
        row(chord(command, "n"), explorer, P::explorerNewFile),
        row(chord(command | shift, "n"), explorer, P::explorerNewFolder),
        row(chord(shift, "r"), explorer, P::explorerRename),
        row(chord(command | shift, "r"), explorer, P::explorerRevealInFinder),
        row(chord(command | option, "c"), explorer, P::explorerCopyPath),
        row(chord(none, Qt::Key_Up), tabs, P::workspaceAreaUp),
        row(chord(none, Qt::Key_Down), tabs, P::workspaceAreaDown),
        row(chord(none, Qt::Key_Return), tabs, P::focusActiveCenter),
        row(chord(none, Qt::Key_Up), lists, P::selectionUp),
        row(chord(none, Qt::Key_Down), lists, P::selectionDown),
        row(chord(none, Qt::Key_Left), lists, P::horizontalLeft),
        row(chord(none, Qt::Key_Right), lists, P::horizontalRight),
        row(chord(none, Qt::Key_Return), lists, P::accept),
        row(chord(none, Qt::Key_Backspace), explorer, P::delete_),
        row(chord(none, Qt::Key_Delete), explorer, P::delete_),
        row(chord(none, Qt::Key_Escape), KavrelloKeyBinding::panelContexts, C::FocusReturnHome {}),
        row(chord(control, Qt::Key_Tab), any, C::AdvanceWorkspaceSwitcher { false }),
        row(chord(control | shift, Qt::Key_Tab), any, C::AdvanceWorkspaceSwitcher { true }),
        row(chord(command | shift, Qt::Key_BracketRight), any, C::CycleEditorTab { false }),
        row(chord(command | shift, Qt::Key_BracketLeft), any, C::CycleEditorTab { true }),
        row(chord(command, Qt::Key_BracketLeft), any, C::NavigateBack {}),
        row(chord(command, Qt::Key_BracketRight), any, C::NavigateForward {}),
        row(chord(command | control, Qt::Key_Left), any, C::ResizeFocusedSurface { KavrelloResizeDirection::left }),
        row(chord(command | control, Qt::Key_Right), any, C::ResizeFocusedSurface { KavrelloResizeDirection::right }),
        row(chord(command | control, Qt::Key_Up), any, C::ResizeFocusedSurface { KavrelloResizeDirection::up }),
        row(chord(command | control, Qt::Key_Down), any, C::ResizeFocusedSurface { KavrelloResizeDirection::down }),
        row(chord(command | option, Qt::Key_Left), any, C::FocusHighLevelHorizontal { KavrelloFocusDirection::left }),
        row(chord(command | option, Qt::Key_Right), any, C::FocusHighLevelHorizontal { KavrelloFocusDirection::right }),
        row(chord(command | option, Qt::Key_Up), any, C::Focus { KavrelloFocusDirection::up }),
        row(chord(command | option, Qt::Key_Down), any, C::Focus { KavrelloFocusDirection::down }),
        row(chord(command | shift, "e"), any, C::SelectRightWorkspacePanelTab { WorkspacePanelTab::files }),
        row(chord(command | shift, "f"), any, C::SelectRightWorkspacePanelTab { WorkspacePanelTab::search }),
        row(chord(control | shift, "g"), any, C::SelectRightWorkspacePanelTab { WorkspacePanelTab::sourceControl }),
        row(chord(control | shift, "w"), any, C::SelectRightWorkspacePanelTab { WorkspacePanelTab::worktrees }),
        row(chord(command | shift, "g"), any,
            C::WorkspacePanel { WorkspacePanelCommand::Git { GitDomain::GitCommand::LoadAllChanges { std::nullopt } } }),
    };
    // The digit shown counts from 1 and the area index from 0: index 0 gives "1" and index 8 gives
    // "9".
    for (int index = 0; index < 9; ++index) {
        // The closing zero is needed because chord() takes a C string.
        const char digit[] = { char('1' + index), '\0' };
        rows.push_back(row(chord(command, digit), any, C::FocusWorkspaceAreaAtIndex { index }));
    }
    // Kept apart so that these rows come after the nine digit rows, at indexes 58 to 68; the first
    // list fills 0 to 48 and the digits 49 to 57.
    const std::vector<KavrelloKeyBinding> rest {
        row(chord(command, "t"), any, C::CreateWorkspaceArea {}),
        row(chord(command, "p"), any, C::OpenCommandPalette { Mode::files }),
        row(chord(command | shift, "p"), any, C::OpenCommandPalette { Mode::commands }),
        row(chord(command | shift, "a"), any, C::OpenCommandPalette { Mode::agents }),
        row(chord(command, "w"), any, C::CloseActiveSurface {}),
        row(chord(command, "b"), any, C::Shell { ShellLayoutCommand::ToggleLeftPanel {} }),
        row(chord(command | option, "b"), any, C::Shell { ShellLayoutCommand::ToggleRightPanel {} }),
        row(chord(command, "s"), any, C::SaveActiveDocument {}),
        row(chord(command, "f"), any, C::OpenFind {}),
        row(chord(command | shift, "/"), any, C::ToggleShortcutsCheatSheet {}),
        row(chord(command | shift, "h"), any, C::ToggleSessionHistory {}),
    };
    rows.insert(rows.end(), rest.begin(), rest.end());
    return rows;
}

} // namespace

// The text follows the enumerator's spelling except for delete_, which loses the underscore C++
// requires of it. KavrelloBoundAction puts it into its description.
QString caseName(KavrelloPanelAction action)
{
    switch (action) {
    case P::workspaceAreaUp:
        return QStringLiteral("workspaceAreaUp");
    case P::workspaceAreaDown:
        return QStringLiteral("workspaceAreaDown");
    case P::focusActiveCenter:
        return QStringLiteral("focusActiveCenter");
    case P::explorerNewFile:
        return QStringLiteral("explorerNewFile");
    case P::explorerNewFolder:
        return QStringLiteral("explorerNewFolder");
    case P::explorerRename:
        return QStringLiteral("explorerRename");
    case P::explorerTrash:
        return QStringLiteral("explorerTrash");
    case P::explorerRevealInFinder:
        return QStringLiteral("explorerRevealInFinder");
    case P::explorerCopyPath:
        return QStringLiteral("explorerCopyPath");
    case P::selectionUp:
        return QStringLiteral("selectionUp");
    case P::selectionDown:
        return QStringLiteral("selectionDown");
    case P::horizontalLeft:
        return QStringLiteral("horizontalLeft");
    case P::horizontalRight:
        return QStringLiteral("horizontalRight");
    case P::accept:
        return QStringLiteral("accept");
    case P::delete_:
        return QStringLiteral("delete");
    case P::cancelInlineEdit:
        return QStringLiteral("cancelInlineEdit");
    }
    // Reached just for a value outside the listed cases; the result is then a null string.
    return {};
}

QString caseName(KavrelloKeyContext context)
{
    switch (context) {
    case Context::terminal:
        return QStringLiteral("terminal");
    case Context::editor:
        return QStringLiteral("editor");
    case Context::explorer:
        return QStringLiteral("explorer");
    case Context::search:
        return QStringLiteral("search");
    case Context::sourceControl:
        return QStringLiteral("sourceControl");
    case Context::worktrees:
        return QStringLiteral("worktrees");
    case Context::workspaceTabs:
        return QStringLiteral("workspaceTabs");
    case Context::commandPalette:
        return QStringLiteral("commandPalette");
    case Context::none:
        return QStringLiteral("none");
    }
    return {};
}

const std::vector<KavrelloKeyBinding>& KavrelloKeyBinding::defaultBindings()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference
    // and indexes mean the same row from call to call.
    static const std::vector<KavrelloKeyBinding> rows = makeDefaultBindings();
    return rows;
}

// Returns the action of the first row that applies in the context and whose form for that context
// matches the press. The row's own chord is not compared here.
std::optional<KavrelloBoundAction> KavrelloKeyBinding::actionFor(const KavrelloKeyPress& press, KavrelloKeyContext context)
{
    const std::vector<KavrelloKeyBinding>& rows = defaultBindings();
    const std::vector<KavrelloShortcut>& forms = KavrelloShortcutTable::all();
    // The index runs over the rows but also reads forms, so the shortcut table needs at least as
    // many entries as there are rows.
    for (std::size_t index = 0; index < rows.size(); ++index) {
        if (!rows[index].appliesIn(context))
            continue;
        const std::optional<KavrelloLinuxChord>& form = forms[index].form(context);
        // A row may have no form in this context; the search then goes on, so a later row can
        // still claim the press.
        if (form && form->matches(press))
            return rows[index].action;
    }
    // No binding fits, and the caller has to decide what becomes of the key press.
    return std::nullopt;
}

std::optional<QString> KavrelloKeyBinding::shortcutDisplay(const KavrelloCommand& command)
{
    // Without a place to go by, the forms for the none context are shown.
    return shortcutDisplay(command, Context::none);
}

// Finds the text for a command, not for a press: the context chooses which form is shown but does
// not filter the rows, so a terminal command is found from elsewhere too.
std::optional<QString> KavrelloKeyBinding::shortcutDisplay(const KavrelloCommand& command, KavrelloKeyContext context)
{
    const std::vector<KavrelloKeyBinding>& rows = defaultBindings();
    const std::vector<KavrelloShortcut>& forms = KavrelloShortcutTable::all();
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const KavrelloCommand* bound = rows[index].action.command();
        // Rows that carry a panel action have no command and are passed over.
        if (bound == nullptr || !(*bound == command))
            continue;
        // The first row bound to the command decides, even if it has no text to show. Increasing
        // the terminal font size is bound at indexes 0 and 1, and index 0, the "=" row, is the one
        // displayed.
        return forms[index].shownText(context);
    }
    return std::nullopt;
}

} // namespace Kavrello
