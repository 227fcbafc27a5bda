/*
 * Builds the cheat sheet's sections from the default key bindings and the shortcut table's texts.
 * sections() walks the bindings in order, asks label() for a text and sectionOf() for a place, and
 * hands both to a Builder with the table's entry for that binding. Chosen menu items and a few
 * fixed terminal keys follow. The Builder keeps one set of used labels across the sections, so the
 * order of these three passes decides which shortcut a repeated label shows.
 */
#include "Kavrello/Keys/KavrelloShortcutCatalog.h"

#include "Kavrello/Keys/KavrelloKeyBinding.h"
#include "Kavrello/Keys/KavrelloShortcutTable.h"

#include <QKeySequence>
#include <QSet>

#include <array>

namespace Kavrello::KavrelloShortcutCatalog {

namespace {

using C = KavrelloCommand;
using P = KavrelloPanelAction;
using Context = KavrelloKeyContext;
using CommandPaletteDomain::CommandPaletteMode;
using ShellDomain::ShellLayoutCommand;
using WorkspacePanelDomain::WorkspacePanelTab;

// The values index both `titles` and Builder::rows, and their order is the order in which
// sections() returns the sections. sectionCount must stay last, since it sizes both arrays.
enum SectionIndex { general, terminal, editor, files, sourceControl, workspaceTabs, sectionCount };

// One title per SectionIndex, in the same order. sections() reads them as Latin-1.
const std::array<const char*, sectionCount> titles { "General", "Terminal", "Editor", "Files", "Source Control", "Workspace Tabs" };

// Where a binding of these contexts is listed; none for a binding the sheet leaves out.
std::optional<SectionIndex> sectionOf(const std::optional<KavrelloKeyContexts>& when)
{
    // A binding without contexts applies everywhere.
    if (!when)
        return general;
    // The order is a priority. A binding whose contexts hold both the terminal and the editor is
    // listed under Terminal, because the loop returns at its first match.
    constexpr std::array<std::pair<Context, SectionIndex>, 5> order { { { Context::terminal, terminal }, { Context::editor, editor },
        { Context::explorer, files }, { Context::sourceControl, sourceControl }, { Context::workspaceTabs, workspaceTabs } } };
    for (const auto& [context, section] : order) {
        if (when->contains(context))
            return section;
    }
    // The contexts name none of the five above, so sections() skips the binding.
    return std::nullopt;
}

// A form's text with its key replaced by `keys` ("Ctrl+Alt+Left" → "Ctrl+Alt+←→↑↓").
QString withKeys(const QString& form, const QString& keys)
{
    // The search starts at the last character but one, so a key that is itself a plus is not taken
    // for a separator: in "Ctrl++" it starts at index 4, finds the plus there and keeps "Ctrl+". A
    // form without a separator is replaced whole.
    const qsizetype plus = form.lastIndexOf(u'+', form.size() - 2);
    return plus < 0 ? keys : form.left(plus + 1) + keys;
}

// Rows that stand for a group of chords show the group's keys.
QString groupKeys(const KavrelloCommand& command, const QString& form)
{
    // The chords of this group share one label, so only the first of them becomes a row, and its
    // single key has to give way to the range.
    if (std::holds_alternative<C::FocusWorkspaceAreaAtIndex>(command.value))
        return withKeys(form, QStringLiteral("1\u20139"));
    // The arrows replace whatever key the first listed chord of the group has, while its modifiers
    // stay as they are.
    if (std::holds_alternative<C::Focus>(command.value) || std::holds_alternative<C::FocusHighLevelHorizontal>(command.value)
        || std::holds_alternative<C::ResizeFocusedSurface>(command.value))
        return withKeys(form, QStringLiteral("\u2190\u2192\u2191\u2193"));
    return form;
}

// Collects rows by section while sections() runs. Code that appends to `rows` directly has to
// check and fill `used` itself, as the pass over the terminal's fixed keys does.
struct Builder {
    std::array<QList<Row>, sectionCount> rows;
    QSet<QString> used;

    // Adds one row unless its label is already listed in some section; the first caller wins.
    // `command` is empty for panel actions and menu items, whose keys are then shown unchanged,
    // without the group treatment.
    void add(SectionIndex section, const QString& label, const KavrelloShortcut& shortcut, const std::optional<KavrelloCommand>& command)
    {
        if (used.contains(label))
            return;
        used.insert(label);
        const auto text = [&](const QString& shown) { return command ? groupKeys(*command, shown) : shown; };
        Row row { {}, label, {} };
        if (section == terminal) {
            // Under Terminal the form that works in a terminal is the main one: Split Right,
            // Ctrl+D elsewhere, is listed as Ctrl+Shift+D. The usual form serves only when the
            // entry has no terminal form.
            row.keys = text(shortcut.terminalForm ? shortcut.terminalText : shortcut.baseText);
        } else {
            row.keys = text(shortcut.baseText);
            // Everywhere-rows: a terminal may take them with other modifiers.
            if (section == general && shortcut.terminalForm && *shortcut.terminalForm != *shortcut.baseForm) {
                row.terminalKeys = text(shortcut.terminalText);
                // terminalForm is set at this point, so the two are equal only when the table has
                // moved the chord in an editor as well, and to the same keys.
                row.editorTakesTerminalKeys = shortcut.editorForm == shortcut.terminalForm;
            }
        }
        rows[section].append(std::move(row));
    }
};

} // namespace

// Chooses the text by the command's type and, where one type covers several actions, by its
// payload. Commands that get the same text end up as a single row, which is how a group of chords
// is folded together.
std::optional<QString> label(const KavrelloCommand& command)
{
    return std::visit(
        [](const auto& c) -> std::optional<QString> {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, C::Shell>) {
                if (std::holds_alternative<ShellLayoutCommand::ToggleLeftPanel>(c.command.value))
                    return QStringLiteral("Toggle Tab Panel");
                if (std::holds_alternative<ShellLayoutCommand::ToggleRightPanel>(c.command.value))
                    return QStringLiteral("Toggle Workspace Panel");
                return std::nullopt;
            } else if constexpr (std::is_same_v<T, C::FocusWorkspaceAreaAtIndex>) {
                return QStringLiteral("Jump to Workspace 1\u20139");
            } else if constexpr (std::is_same_v<T, C::WorkspacePanel>) {
                return QStringLiteral("All Changes");
            } else if constexpr (std::is_same_v<T, C::Focus> || std::is_same_v<T, C::FocusHighLevelHorizontal>) {
                // Two command types share this label, so whichever is bound first supplies the
                // row's modifiers.
                return QStringLiteral("Focus Pane");
            } else if constexpr (std::is_same_v<T, C::OpenCommandPalette>) {
                if (c.mode == CommandPaletteMode::files)
                    return QStringLiteral("Command Palette");
                if (c.mode == CommandPaletteMode::commands)
                    return QStringLiteral("All Commands");
                return std::nullopt;
            } else if constexpr (std::is_same_v<T, C::ResizeFocusedSurface>) {
                return QStringLiteral("Resize Surface");
            } else if constexpr (std::is_same_v<T, C::SelectRightWorkspacePanelTab>) {
                switch (c.tab) {
                case WorkspacePanelTab::files:
                    return QStringLiteral("Show Files");
                case WorkspacePanelTab::search:
                    return QStringLiteral("Show Search");
                case WorkspacePanelTab::sourceControl:
                    return QStringLiteral("Show Source Control");
                case WorkspacePanelTab::worktrees:
                    return QStringLiteral("Show Worktrees");
                }
                // Reached only by a tab value that the switch does not name.
                return std::nullopt;
            } else if constexpr (std::is_same_v<T, C::AdvanceWorkspaceSwitcher>) {
                return c.reverse ? QStringLiteral("Previous Workspace") : QStringLiteral("Next Workspace");
            } else if constexpr (std::is_same_v<T, C::CycleEditorTab>) {
                return c.reverse ? QStringLiteral("Previous Editor Tab") : QStringLiteral("Next Editor Tab");
            } else if constexpr (std::is_same_v<T, C::AdjustEditorFontSize>) {
                // A step of zero counts as an increase, here and for the terminal font.
                return c.step >= 0 ? QStringLiteral("Increase Editor Font") : QStringLiteral("Decrease Editor Font");
            } else if constexpr (std::is_same_v<T, C::AdjustTerminalFontSize>) {
                return c.step >= 0 ? QStringLiteral("Increase Terminal Font") : QStringLiteral("Decrease Terminal Font");
            } else if constexpr (std::is_same_v<T, C::TerminalPromptJump>) {
                return c.previous ? QStringLiteral("Jump to Previous Prompt") : QStringLiteral("Jump to Next Prompt");
            } else if constexpr (std::is_same_v<T, C::CreateWorkspaceArea>) {
                return QStringLiteral("New Workspace Area");
            } else if constexpr (std::is_same_v<T, C::CloseActiveSurface>) {
                return QStringLiteral("Close Pane");
            } else if constexpr (std::is_same_v<T, C::SaveActiveDocument>) {
                return QStringLiteral("Save");
            } else if constexpr (std::is_same_v<T, C::OpenFind>) {
                return QStringLiteral("Find in Editor");
            } else if constexpr (std::is_same_v<T, C::OpenGoToLine>) {
                return QStringLiteral("Go to Line");
            } else if constexpr (std::is_same_v<T, C::ResetEditorFontSize>) {
                return QStringLiteral("Reset Editor Font");
            } else if constexpr (std::is_same_v<T, C::ResetTerminalFontSize>) {
                return QStringLiteral("Reset Terminal Font");
            } else if constexpr (std::is_same_v<T, C::OpenTerminalFind>) {
                return QStringLiteral("Find in Terminal");
            } else if constexpr (std::is_same_v<T, C::CopyLastCommandOutput>) {
                return QStringLiteral("Copy Last Output");
            } else if constexpr (std::is_same_v<T, C::ToggleShortcutsCheatSheet>) {
                return QStringLiteral("Keyboard Shortcuts");
            } else {
                // A command type without a branch above still compiles and stays off the sheet.
                return std::nullopt;
            }
        },
        command.value);
}

// Texts for actions that belong to a panel rather than to a command. Actions not named here fall
// to the default and are not listed.
std::optional<QString> label(KavrelloPanelAction action)
{
    switch (action) {
    case P::explorerNewFile:
        return QStringLiteral("New File");
    case P::explorerNewFolder:
        return QStringLiteral("New Folder");
    case P::explorerRename:
        return QStringLiteral("Rename");
    case P::explorerTrash:
    // Both delete actions get one label, so the sheet has at most one Delete row, placed in the
    // section of the binding that comes first.
    case P::delete_:
        return QStringLiteral("Delete");
    case P::explorerRevealInFinder:
        return QStringLiteral("Reveal in File Manager");
    case P::explorerCopyPath:
        return QStringLiteral("Copy Path");
    default:
        return std::nullopt;
    }
}

// Makes a new list at each call. Within a section, rows from bindings come first, then menu items,
// then the terminal's fixed keys.
QList<Section> sections()
{
    Builder builder;
    const std::vector<KavrelloKeyBinding>& bindings = KavrelloKeyBinding::defaultBindings();
    for (std::size_t index = 0; index < bindings.size(); ++index) {
        const KavrelloKeyBinding& binding = bindings[index];
        const KavrelloCommand* command = binding.action.command();
        // An action without a command is taken to hold a panel action, which is dereferenced
        // unchecked.
        const std::optional<QString> text = command ? label(*command) : label(*binding.action.panelAction());
        if (!text)
            continue;
        const std::optional<SectionIndex> section = sectionOf(binding.when);
        // Skipping before add() matters: a binding that is left out does not use up its label, so
        // a later binding with the same label can still be listed.
        if (!section)
            continue;
        // Rows are numbered from 1, so index 0 asks for row 1. The lookup fits because the table
        // puts the bindings first, in the order of defaultBindings().
        builder.add(*section, *text, KavrelloShortcutTable::bindingRow(int(index) + 1),
            command ? std::optional<KavrelloCommand>(*command) : std::nullopt);
    }
    // Menu items the binding table leaves out, with the menus' own chords.
    const std::array<std::tuple<SectionIndex, const char*, const char*>, 7> extras { {
        { general, "Go to Symbol", "Go to Symbol" },
        { general, "Show Agents", "Show Agents" },
        { terminal, "New Terminal", "New Terminal" },
        { terminal, "Split Terminal Right", "Split Right" },
        { terminal, "Split Terminal Down", "Split Down" },
        { editor, "Go to Definition", "Go to Definition" },
        { editor, "Find References", "Find References" },
    } };
    for (const auto& [section, text, menuTitle] : extras) {
        // The title must match the menu's exactly; an unknown one gives null and no row. Only menu
        // entries are searched, so "Go to Definition" yields the menu's chord and not the editor
        // view's F12.
        if (const KavrelloShortcut* item = KavrelloShortcutTable::menuItem(QString::fromUtf8(menuTitle)))
            builder.add(section, QString::fromUtf8(text), *item, std::nullopt);
    }
    // The terminal's own keys, which no binding takes: every other key goes to the program.
    const std::array<std::pair<const char*, QKeyCombination>, 5> terminalKeys { {
        { "Scroll Up a Page", Qt::SHIFT | Qt::Key_PageUp },
        { "Scroll Down a Page", Qt::SHIFT | Qt::Key_PageDown },
        { "Scroll to Top", Qt::SHIFT | Qt::Key_Home },
        { "Scroll to Bottom", Qt::SHIFT | Qt::Key_End },
        { "Paste Selection", Qt::SHIFT | Qt::Key_Insert },
    } };
    for (const auto& [text, keys] : terminalKeys) {
        const QString label = QString::fromUtf8(text);
        // These keys have no table entry to pass to add(), so the check for repeated labels is
        // made here.
        if (!builder.used.contains(label)) {
            builder.used.insert(label);
            builder.rows[terminal].append({ QKeySequence(keys).toString(QKeySequence::NativeText), label, {} });
        }
    }
    QList<Section> result;
    for (int section = 0; section < sectionCount; ++section) {
        // A section without rows is left out, title included.
        if (!builder.rows[std::size_t(section)].isEmpty())
            result.append({ QString::fromLatin1(titles[std::size_t(section)]), builder.rows[std::size_t(section)] });
    }
    return result;
}

} // namespace Kavrello::KavrelloShortcutCatalog
