// The binding table on Linux: every form of every chord finds what the chord finds on the table's
// own platform, in every context; no two chords meet; a terminal keeps its control keys.
#include "CommandPaletteDomain/CommandPaletteMode.h"
#include "Kavrello/Keys/KavrelloShortcutTable.h"
#include "KeyTableTestSupport.h"

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using namespace Testing;
using C = KavrelloCommand;
using P = KavrelloPanelAction;
using Context = KavrelloKeyContext;
using Source = KavrelloShortcut::Source;
using Mode = CommandPaletteDomain::CommandPaletteMode;

// Checks the shortcut table both as a whole and by example. The first tests walk its entries in
// each context, turn an entry's form into a press with usPress and look that up with actionFor, to
// show that forms agree with their chords, do not collide and leave the editor and the terminal
// their own keys. The later ones pin single presses, display strings and row numbers written out
// by hand. Actions are compared as text through this helper, so a failure names both sides and an
// empty result reads as "nothing". The table is only read, so the tests do not depend on their
// order.
std::string text(const std::optional<KavrelloBoundAction>& action)
{
    return action ? action->description().toStdString() : "nothing";
}

// How the application matches an entry's form: the export leaves Alt and Meta free.
bool entryMatches(const KavrelloShortcut& entry, const KavrelloLinuxChord& form, const KavrelloKeyPress& press)
{
    // The export entry is recognised by address, so callers must pass the table's own object by
    // reference; a copy would fall through to the strict match below.
    if (&entry == &KavrelloShortcutTable::diagnosticsExport()) {
        // Only Ctrl and Shift are required, so Ctrl+Alt+Shift+L matches as well. Another entry on
        // that chord would therefore count as a collision.
        return press.has(Qt::ControlModifier) && press.has(Qt::ShiftModifier)
            && (press.character == U'l' || press.baseCharacter == U'l');
    }
    return form.matches(press);
}

TEST(KavrelloKeyBindingTable, EveryFormFindsWhatItsChordFinds)
{
    // Each form goes the whole way round: the entry gives its form for the context, usPress makes
    // the press, and the result must equal what the original chord finds in the reference lookup.
    for (Context context : allKeyContexts) {
        for (const KavrelloShortcut& entry : KavrelloShortcutTable::all()) {
            // The editor's own chords find the application's rows only where they do the same
            // (the next tests).
            if (!entry.contexts.contains(context) || entry.source == Source::editorView)
                continue;
            const std::optional<KavrelloLinuxChord>& form = entry.form(context);
            // This has to stop the test, since the form is dereferenced on the next line.
            ASSERT_TRUE(form) << entry.title.toStdString();
            const auto linux = KavrelloKeyBinding::actionFor(usPress(*form), context);
            const auto reference = referenceLookup(entry.chord, context);
            // Nothing on both sides counts as agreement. What fails is a form that loses its
            // chord's action or lands on a different one.
            EXPECT_EQ(text(linux), text(reference))
                << caseName(context).toStdString() << ": " << entry.title.toStdString() << " as "
                << form->displayString().toStdString();
        }
    }
}

TEST(KavrelloKeyBindingTable, NoTwoChordsMeetInAnyContext)
{
    const auto& table = KavrelloShortcutTable::all();
    for (Context context : allKeyContexts) {
        for (const KavrelloShortcut& a : table) {
            if (!a.contexts.contains(context))
                continue;
            // The form is dereferenced unchecked, so an entry must have a form in each context it
            // lists.
            const KavrelloKeyPress press = usPress(*a.form(context));
            for (const KavrelloShortcut& b : table) {
                // Entries with the same chord are meant to meet, such as the command row and the
                // menu item that both show Ctrl+T. Only different chords whose forms coincide are
                // of interest.
                if (&a == &b || !b.contexts.contains(context) || a.chord == b.chord)
                    continue;
                // The editor's Find is the application's Find in Editor.
                const bool editorView = a.source == Source::editorView || b.source == Source::editorView;
                // Both actions must be present before they are compared, so two entries without an
                // action are never excused as doing the same thing.
                if (editorView && a.action && b.action && *a.action == *b.action)
                    continue;
                // The loops visit each pair in both orders, so a's press is tried on b and later
                // b's press on a. That matters because the export accepts more presses than its
                // form alone.
                EXPECT_FALSE(entryMatches(b, *b.form(context), press))
                    << caseName(context).toStdString() << ": " << a.title.toStdString() << " ("
                    << a.form(context)->displayString().toStdString() << ") meets " << b.title.toStdString();
            }
        }
    }
}

// In an editor its own chords win: the application's chords on their keys take their terminal
// forms there, and so do those these then meet; nothing else moves.
TEST(KavrelloKeyBindingTable, InAnEditorTheApplicationsChordsLeaveItItsOwn)
{
    // Collected in table order and compared as a list, so reordering these entries in the table
    // fails the test as surely as moving a chord does.
    QStringList moved;
    for (const KavrelloShortcut& entry : KavrelloShortcutTable::all()) {
        // An entry without an editor form keeps its base form in an editor and is no part of this
        // list.
        if (!entry.editorForm)
            continue;
        // An editor form is never a third variant: it must be the chord the user already knows
        // from the terminal.
        EXPECT_EQ(entry.editorForm, entry.terminalForm) << entry.title.toStdString();
        EXPECT_EQ(entry.shownText(Context::editor), entry.editorForm->displayString());
        moved.append(entry.title + QStringLiteral(": ") + entry.baseText + QStringLiteral(" -> ") + entry.editorText);
    }
    // The moves chain. Split Right gives up Ctrl+D and takes Ctrl+Shift+D, which was Split Down's,
    // so Split Down moves on to Ctrl+Alt+Shift+D. In the same way Ctrl+T goes to Ctrl+Shift+T and
    // pushes Go to Symbol to Ctrl+Alt+Shift+T. A new editor chord can thus move more than one
    // entry.
    const QStringList expected {
        QStringLiteral("command createWorkspaceArea: Ctrl+T -> Ctrl+Shift+T"),
        QStringLiteral("command shell(toggleLeftPanel): Ctrl+B -> Ctrl+Shift+B"),
        QStringLiteral("New Workspace Area: Ctrl+T -> Ctrl+Shift+T"),
        QStringLiteral("Split Right: Ctrl+D -> Ctrl+Shift+D"),
        QStringLiteral("Split Down: Ctrl+Shift+D -> Ctrl+Alt+Shift+D"),
        QStringLiteral("Toggle Tab Panel: Ctrl+B -> Ctrl+Shift+B"),
        QStringLiteral("Go to Symbol: Ctrl+Shift+T -> Ctrl+Alt+Shift+T"),
    };
    EXPECT_EQ(moved, expected) << moved.join(QStringLiteral("\n")).toStdString();

    // The editor's chords find no application action in an editor but the one they share.
    for (const KavrelloShortcut& view : KavrelloShortcutTable::all()) {
        if (view.source != Source::editorView)
            continue;
        const auto found = KavrelloKeyBinding::actionFor(usPress(*view.form(Context::editor)), Context::editor);
        // Most of the editor's chords carry no action, so the lookup must find nothing. Find
        // carries the application's action and must find just that; the text form covers both
        // cases in one comparison.
        EXPECT_EQ(text(found), text(view.action)) << view.title.toStdString();
    }
    // The displayed text has to follow the move: a displaced command shows its new chord, while
    // Find, which the editor shares, stays on Ctrl+F.
    EXPECT_EQ(KavrelloKeyBinding::shortcutDisplay(C::CreateWorkspaceArea {}, Context::editor), QStringLiteral("Ctrl+Shift+T"));
    EXPECT_EQ(KavrelloKeyBinding::shortcutDisplay(C::OpenFind {}, Context::editor), QStringLiteral("Ctrl+F"));
}

TEST(KavrelloKeyBindingTable, ATerminalKeepsItsPlainControlAndAltKeys)
{
    // Counts the entries really examined, so that a table without terminal forms could not pass by
    // skipping them all.
    int checked = 0;
    for (const KavrelloShortcut& entry : KavrelloShortcutTable::all()) {
        if (!entry.terminalForm)
            continue;
        ++checked;
        const Qt::KeyboardModifiers modifiers = entry.terminalForm->modifiers;
        // Ctrl+Tab is the one exception: the workspace switcher keeps it in a terminal too.
        const bool switcher = modifiers == Qt::ControlModifier && entry.terminalForm->key == Qt::Key_Tab;
        // Plain means no modifier, or just one of Ctrl, Alt and Shift, which are the keys a shell
        // or its programs use. Ctrl+Shift+D passes, whereas a terminal form of Ctrl+D would fail
        // here and take the shell's end of input.
        const bool plain = modifiers == Qt::NoModifier || modifiers == Qt::ControlModifier
            || modifiers == Qt::AltModifier || modifiers == Qt::ShiftModifier;
        EXPECT_TRUE(switcher || !plain) << entry.title.toStdString() << ": " << entry.terminalForm->displayString().toStdString();
    }
    EXPECT_GT(checked, 40);
}

// The character is what the press types and the base is what the key gives without Shift. A base
// of 0 means the same as the character: Ctrl+Shift+0 passes ')' and '0', while Ctrl+F passes only
// 'f'. Keys such as Up leave both at 0 and can be found only by key code.
KavrelloKeyPress press(Qt::KeyboardModifiers modifiers, int key, char32_t character = 0, char32_t base = 0)
{
    KavrelloKeyPress made;
    made.key = key;
    made.modifiers = modifiers;
    made.character = character;
    made.baseCharacter = base ? base : character;
    return made;
}

TEST(KavrelloKeyBindingTable, LinuxPressesInContexts)
{
    const auto ctrl = Qt::ControlModifier;
    const auto shift = Qt::ShiftModifier;
    const auto alt = Qt::AltModifier;
    const auto meta = Qt::MetaModifier;
    // An empty action as the expected value says that no row may match and the press belongs to
    // whatever has focus.
    const std::optional<KavrelloBoundAction> nothing;
    // One press is tried in several contexts that share an expected result. Where the results
    // differ, the same press appears in more than one row.
    struct Case {
        const char* what;
        KavrelloKeyPress press;
        std::vector<Context> contexts;
        std::optional<KavrelloBoundAction> expected;
    };
    // Qt's letter keys have the codes of the capitals, so 'f' becomes 'F', which is Qt::Key_F. The
    // character stays lower case even with Shift held.
    const auto letter = [&](Qt::KeyboardModifiers m, char c) { return press(m, c - 'a' + 'A', char32_t(c)); };
    const KavrelloBoundAction allChanges = C::WorkspacePanel {
        WorkspacePanelDomain::WorkspacePanelCommand::Git { GitDomain::GitCommand::LoadAllChanges { std::nullopt } } };
    // Shifted symbols are the delicate rows. Ctrl+Shift+= arrives as Key_Plus with '+' typed and
    // '=' as base, and the context decides whether it sizes the terminal or the editor. Area
    // numbers are one higher than their index, so Ctrl+3 gives index 2, and Ctrl+Shift+9, which
    // types '(', must still give index 8 through its base. The bracket rows carry no character at
    // all, so they must match by key code. Rows expecting nothing guard keys that must reach the
    // shell or a text field.
    const Case cases[] = {
        { "Ctrl+Shift+F in a terminal finds in it", letter(ctrl | shift, 'f'), { Context::terminal }, C::OpenTerminalFind {} },
        { "Ctrl+F elsewhere is the editor's find", letter(ctrl, 'f'),
            { Context::editor, Context::explorer, Context::none, Context::commandPalette }, C::OpenFind {} },
        { "Ctrl+F stays the shell's", letter(ctrl, 'f'), { Context::terminal }, nothing },
        { "Ctrl+= sizes the editor", press(ctrl, Qt::Key_Equal, U'='), { Context::editor }, C::AdjustEditorFontSize { 1 } },
        { "Ctrl+= nowhere else", press(ctrl, Qt::Key_Equal, U'='),
            { Context::terminal, Context::explorer, Context::workspaceTabs, Context::none }, nothing },
        { "Ctrl+Shift+= sizes the terminal", press(ctrl | shift, Qt::Key_Plus, U'+', U'='), { Context::terminal },
            C::AdjustTerminalFontSize { 1 } },
        { "Ctrl+Shift+= is the editor's plus", press(ctrl | shift, Qt::Key_Plus, U'+', U'='), { Context::editor },
            C::AdjustEditorFontSize { 1 } },
        { "Ctrl+Alt+Shift+= is the terminal's plus", press(ctrl | alt | shift, Qt::Key_Plus, U'+', U'='),
            { Context::terminal }, C::AdjustTerminalFontSize { 1 } },
        { "Ctrl+Shift+0 resets the terminal though Qt says )", press(ctrl | shift, Qt::Key_ParenRight, U')', U'0'),
            { Context::terminal }, C::ResetTerminalFontSize {} },
        { "Ctrl+0 resets the editor", press(ctrl, Qt::Key_0, U'0'), { Context::editor }, C::ResetEditorFontSize {} },
        { "Ctrl+0 nowhere else", press(ctrl, Qt::Key_0, U'0'), { Context::explorer, Context::none, Context::terminal }, nothing },
        { "Shift+R renames", letter(shift, 'r'), { Context::explorer }, P::explorerRename },
        { "Ctrl+Shift+R reveals", letter(ctrl | shift, 'r'), { Context::explorer }, P::explorerRevealInFinder },
        { "Ctrl+R is no row", letter(ctrl, 'r'), { Context::explorer, Context::terminal, Context::editor }, nothing },
        { "Up in the tabs panel", press({}, Qt::Key_Up), { Context::workspaceTabs }, P::workspaceAreaUp },
        { "Up in lists", press({}, Qt::Key_Up), { Context::explorer, Context::sourceControl, Context::worktrees },
            P::selectionUp },
        { "Up elsewhere", press({}, Qt::Key_Up),
            { Context::search, Context::terminal, Context::editor, Context::commandPalette, Context::none }, nothing },
        { "Escape in panels", press({}, Qt::Key_Escape),
            { Context::explorer, Context::search, Context::sourceControl, Context::worktrees, Context::workspaceTabs },
            C::FocusReturnHome {} },
        { "Escape elsewhere", press({}, Qt::Key_Escape), { Context::terminal, Context::editor, Context::commandPalette },
            nothing },
        { "Backspace deletes", press({}, Qt::Key_Backspace), { Context::explorer }, P::delete_ },
        { "Delete deletes", press({}, Qt::Key_Delete), { Context::explorer }, P::delete_ },
        { "Ctrl+Backspace does not", press(ctrl, Qt::Key_Backspace), { Context::explorer }, nothing },
        { "Ctrl+Tab everywhere", press(ctrl, Qt::Key_Tab), { allKeyContexts.begin(), allKeyContexts.end() },
            C::AdvanceWorkspaceSwitcher { false } },
        { "Ctrl+Shift+Tab everywhere", press(ctrl | shift, Qt::Key_Tab), { allKeyContexts.begin(), allKeyContexts.end() },
            C::AdvanceWorkspaceSwitcher { true } },
        { "Ctrl+3", press(ctrl, Qt::Key_3, U'3'), { Context::none, Context::editor, Context::commandPalette },
            C::FocusWorkspaceAreaAtIndex { 2 } },
        { "Ctrl+Shift+9 in a terminal", press(ctrl | shift, Qt::Key_ParenLeft, U'(', U'9'), { Context::terminal },
            C::FocusWorkspaceAreaAtIndex { 8 } },
        { "Ctrl+W in the palette", letter(ctrl, 'w'), { Context::commandPalette }, C::CloseActiveSurface {} },
        { "Return in the palette", press({}, Qt::Key_Return), { Context::commandPalette }, nothing },
        { "an extra modifier", letter(ctrl | alt, 'f'), { Context::editor }, nothing },
        { "Ctrl+Shift+/ types ? and opens the cheat sheet", press(ctrl | shift, Qt::Key_Question, U'?', U'/'),
            { Context::editor, Context::none }, C::ToggleShortcutsCheatSheet {} },
        { "its terminal form", press(ctrl | alt | shift, Qt::Key_Question, U'?', U'/'), { Context::terminal },
            C::ToggleShortcutsCheatSheet {} },
        { "Ctrl+[ goes back", press(ctrl, Qt::Key_BracketLeft), { Context::editor }, C::NavigateBack {} },
        { "Ctrl+Shift+[ is the previous tab", press(ctrl | shift, Qt::Key_BracketLeft), { Context::editor },
            C::CycleEditorTab { true } },
        { "Ctrl+Shift+[ goes back in a terminal", press(ctrl | shift, Qt::Key_BracketLeft), { Context::terminal },
            C::NavigateBack {} },
        { "Ctrl+[ stays the terminal's escape", press(ctrl, Qt::Key_BracketLeft), { Context::terminal }, nothing },
        { "Meta+Shift+G shows source control", letter(meta | shift, 'g'), { Context::terminal, Context::editor },
            C::SelectRightWorkspacePanelTab { WorkspacePanelDomain::WorkspacePanelTab::sourceControl } },
        { "Ctrl+Shift+G loads all changes", letter(ctrl | shift, 'g'), { Context::editor, Context::explorer },
            allChanges },
        { "Ctrl+Alt+Shift+G loads them from a terminal", letter(ctrl | alt | shift, 'g'), { Context::terminal },
            allChanges },
        { "Meta+Ctrl+Left resizes", press(meta | ctrl, Qt::Key_Left), { Context::editor, Context::explorer },
            C::ResizeFocusedSurface { KavrelloResizeDirection::left } },
        { "Meta+Ctrl+Shift+Left resizes in a terminal", press(meta | ctrl | shift, Qt::Key_Left), { Context::terminal },
            C::ResizeFocusedSurface { KavrelloResizeDirection::left } },
        { "Ctrl+P stays the shell's", letter(ctrl, 'p'), { Context::terminal }, nothing },
        { "Ctrl+Shift+P opens files from a terminal", letter(ctrl | shift, 'p'), { Context::terminal },
            C::OpenCommandPalette { Mode::files } },
        { "Ctrl+Alt+Shift+P opens commands from a terminal", letter(ctrl | alt | shift, 'p'), { Context::terminal },
            C::OpenCommandPalette { Mode::commands } },
        { "Ctrl+Shift+P opens commands elsewhere", letter(ctrl | shift, 'p'), { Context::editor },
            C::OpenCommandPalette { Mode::commands } },
    };
    for (const Case& c : cases) {
        for (Context context : c.contexts) {
            // The context is part of the message because one row may cover all contexts, as the
            // Ctrl+Tab rows do.
            EXPECT_EQ(text(KavrelloKeyBinding::actionFor(c.press, context)), text(c.expected))
                << c.what << " in " << caseName(context).toStdString();
        }
    }
    // Nothing binds these two.
    for (const KavrelloKeyBinding& row : KavrelloKeyBinding::defaultBindings()) {
        // The executor can still perform both actions when called directly; the point is that no
        // key press leads to them.
        EXPECT_NE(row.action, KavrelloBoundAction(P::explorerTrash));
        EXPECT_NE(row.action, KavrelloBoundAction(P::cancelInlineEdit));
    }
}

TEST(KavrelloKeyBindingTable, DisplayStringsAreTheLinuxForms)
{
    struct Case {
        KavrelloCommand command;
        std::optional<QString> base;
        std::optional<QString> terminal;
    };
    // The second column is the form without a context, the third the form in a terminal. The
    // editor's font size shows Ctrl+= in both, although that press finds nothing in a terminal:
    // display falls back to the base form. Index 9 has no chord because the digits 1 to 9 cover
    // only indexes 0 to 8, and committing the switcher has none either, so both give an empty
    // optional rather than an empty string.
    const Case cases[] = {
        { C::AdjustTerminalFontSize { 1 }, "Ctrl+=", "Ctrl+Shift+=" },
        { C::AdjustEditorFontSize { 1 }, "Ctrl+=", "Ctrl+=" },
        { C::OpenFind {}, "Ctrl+F", "Ctrl+Shift+F" },
        { C::CreateWorkspaceArea {}, "Ctrl+T", "Ctrl+Shift+T" },
        { C::FocusWorkspaceAreaAtIndex { 2 }, "Ctrl+3", "Ctrl+Shift+3" },
        { C::ToggleShortcutsCheatSheet {}, "Ctrl+Shift+/", "Ctrl+Alt+Shift+/" },
        { C::NavigateBack {}, "Ctrl+[", "Ctrl+Shift+[" },
        { C::ResizeFocusedSurface { KavrelloResizeDirection::left }, "Meta+Ctrl+Left", "Meta+Ctrl+Shift+Left" },
        { C::AdvanceWorkspaceSwitcher { true }, "Ctrl+Shift+Tab", "Ctrl+Shift+Tab" },
        { C::FocusWorkspaceAreaAtIndex { 9 }, std::nullopt, std::nullopt },
        { C::CommitWorkspaceSwitcher {}, std::nullopt, std::nullopt },
    };
    for (const Case& c : cases) {
        // Leaving out the context asks for the base form, which is what callers get if they forget
        // to pass the terminal.
        EXPECT_EQ(KavrelloKeyBinding::shortcutDisplay(c.command), c.base) << c.command.description().toStdString();
        EXPECT_EQ(KavrelloKeyBinding::shortcutDisplay(c.command, Context::terminal), c.terminal)
            << c.command.description().toStdString();
    }
    // Row numbers start at 1, so 69 is the last valid one. The size is asserted first because the
    // numbers below mean something only while it holds; a row inserted in the middle shifts those
    // after it and has to be followed here.
    ASSERT_EQ(KavrelloKeyBinding::defaultBindings().size(), 69u);
    // Row 49 is checked by title as well as by chord, which ties the number to a command and not
    // merely to a key.
    EXPECT_EQ(KavrelloShortcutTable::bindingRow(49).title, "command workspacePanel(git(loadAllChanges(revealPath: nil)))");
    EXPECT_EQ(KavrelloShortcutTable::bindingRow(49).chord.displayString(), "Ctrl+Shift+G");
    EXPECT_EQ(KavrelloShortcutTable::bindingRow(69).chord.displayString(), "Ctrl+Shift+H");
    EXPECT_EQ(KavrelloShortcutTable::bindingRow(28).chord.displayString(), "Backspace");
    EXPECT_EQ(KavrelloShortcutTable::bindingRow(47).chord.displayString(), "Meta+Shift+G");
    EXPECT_EQ(KavrelloShortcutTable::bindingRow(19).chord.displayString(), "Ctrl+Alt+C");
    // Menu items are found by their exact title, so renaming one in the table breaks its lookup.
    // The result is a pointer into the table.
    EXPECT_EQ(KavrelloShortcutTable::menuItem(u"Split Down")->terminalForm->displayString(), "Ctrl+Alt+Shift+D");
    EXPECT_EQ(KavrelloShortcutTable::menuItem(u"Go to Definition")->terminalForm->displayString(), "Meta+Ctrl+Shift+D");
    // A title the table does not hold gives a null pointer, so a caller unsure of the title must
    // check before using the result.
    EXPECT_EQ(KavrelloShortcutTable::menuItem(u"Split Editor Right"), nullptr);
    // The resize mode toggle and the diagnostics export have accessors of their own instead of a
    // row number or a menu title.
    EXPECT_EQ(KavrelloShortcutTable::resizeModeToggle().terminalForm->displayString(), "Ctrl+Shift+R");
    EXPECT_EQ(KavrelloShortcutTable::diagnosticsExport().terminalForm->displayString(), "Ctrl+Shift+L");
}

TEST(KavrelloKeyBindingTable, PaletteModeHintsAreTheTablesForms)
{
    using CommandPaletteDomain::shortcutHint;
    // The palette gets its hints from a function in its own domain. Comparing them with the
    // table's base forms keeps a changed chord from leaving an outdated hint behind.
    EXPECT_EQ(shortcutHint(Mode::files), KavrelloKeyBinding::shortcutDisplay(C::OpenCommandPalette { Mode::files }));
    EXPECT_EQ(shortcutHint(Mode::commands), KavrelloKeyBinding::shortcutDisplay(C::OpenCommandPalette { Mode::commands }));
    EXPECT_EQ(shortcutHint(Mode::agents), KavrelloKeyBinding::shortcutDisplay(C::OpenCommandPalette { Mode::agents }));
    // History is reached by a command of its own and not by opening the palette in a mode, so its
    // chord is looked up under that command.
    EXPECT_EQ(shortcutHint(Mode::history), KavrelloKeyBinding::shortcutDisplay(C::ToggleSessionHistory {}));
    // The symbols hint is compared with the menu item instead of a command. Its base form is used,
    // Ctrl+Shift+T, not the one it moves to in an editor.
    EXPECT_EQ(shortcutHint(Mode::symbols), KavrelloShortcutTable::menuItem(u"Go to Symbol")->baseForm->displayString());
}

} // namespace
} // namespace Kavrello
