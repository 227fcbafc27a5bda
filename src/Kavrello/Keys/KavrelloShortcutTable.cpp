#include "Kavrello/Keys/KavrelloShortcutTable.h"

#include "Kavrello/Keys/KavrelloKeyBinding.h"

#include <QSet>

#include <algorithm>

namespace Kavrello {

namespace {

using Source = KavrelloShortcut::Source;

KavrelloKeyChord chord(bool command, bool option, bool control, bool shift, const char* character)
{
    return { QString::fromLatin1(character), std::nullopt, command, option, control, shift };
}

KavrelloKeyChord chord(bool command, bool option, bool control, bool shift, Qt::Key key)
{
    return { std::nullopt, key, command, option, control, shift };
}

KavrelloShortcut entry(Source source, const char* title, KavrelloKeyChord chord, KavrelloKeyContexts contexts)
{
    KavrelloShortcut shortcut;
    shortcut.source = source;
    shortcut.title = QString::fromUtf8(title);
    shortcut.chord = std::move(chord);
    shortcut.contexts = contexts;
    return shortcut;
}

// The menu bar's items that have a chord, in menu order.
std::vector<KavrelloShortcut> menuItems()
{
    const auto all = KavrelloKeyContexts::all();
    const auto item = [&](const char* title, KavrelloKeyChord chord) { return entry(Source::menu, title, std::move(chord), all); };
    return {
        item("New Window", chord(true, false, false, false, "n")),
        item("Settings\u2026", chord(true, false, false, false, ",")),
        item("Keyboard Shortcuts", chord(true, false, false, true, "/")),
        item("New Workspace Area", chord(true, false, false, false, "t")),
        item("New Terminal", chord(true, false, false, true, "n")),
        item("Split Right", chord(true, false, false, false, "d")),
        item("Split Down", chord(true, false, false, true, "d")),
        item("Toggle Tab Panel", chord(true, false, false, false, "b")),
        item("Toggle Workspace Panel", chord(true, true, false, false, "b")),
        item("Open Command Palette", chord(true, false, false, false, "p")),
        item("Command Palette (All Commands)", chord(true, false, false, true, "p")),
        item("Go to Symbol", chord(true, false, false, true, "t")),
        item("Show Agents", chord(true, false, false, true, "a")),
        item("Go to Definition", chord(true, true, false, false, "d")),
        item("Find References", chord(true, true, false, false, "r")),
        item("Focus Left", chord(true, true, false, false, Qt::Key_Left)),
        item("Focus Right", chord(true, true, false, false, Qt::Key_Right)),
        item("Focus Up", chord(true, true, false, false, Qt::Key_Up)),
        item("Focus Down", chord(true, true, false, false, Qt::Key_Down)),
        item("Next Workspace", chord(false, false, true, false, Qt::Key_Tab)),
        item("Previous Workspace", chord(false, false, true, true, Qt::Key_Tab)),
        item("Next Editor Tab", chord(true, false, false, true, Qt::Key_BracketRight)),
        item("Previous Editor Tab", chord(true, false, false, true, Qt::Key_BracketLeft)),
        item("Back", chord(true, false, false, false, Qt::Key_BracketLeft)),
        item("Forward", chord(true, false, false, false, Qt::Key_BracketRight)),
    };
}

// The terminal view's own actions; its Command is Ctrl+Shift.
std::vector<KavrelloShortcut> terminalViewItems()
{
    const KavrelloKeyContexts terminal { KavrelloKeyContext::terminal };
    const auto item = [&](const char* title, KavrelloKeyChord chord) {
        return entry(Source::terminalView, title, std::move(chord), terminal);
    };
    return {
        item("Copy", chord(true, false, false, false, "c")),
        item("Paste", chord(true, false, false, false, "v")),
        item("Select All", chord(true, false, false, false, "a")),
        item("Find\u2026", chord(true, false, false, false, "f")),
        item("Option as Meta", chord(true, true, false, false, "o")),
    };
}

// The editor text view's and its bars' own chords (its text editing and moving keys are Qt's
// standard keys).
// In an editor these win: an application chord on the same keys takes other keys there
// (`placeEditorForms`), unless it does what the editor's chord does.
std::vector<KavrelloShortcut> editorViewItems()
{
    const KavrelloKeyContexts editor { KavrelloKeyContext::editor };
    const auto item = [&](const char* title, KavrelloKeyChord chord) { return entry(Source::editorView, title, std::move(chord), editor); };
    KavrelloShortcut find = item("Find\u2026", chord(true, false, false, false, "f"));
    find.action = KavrelloCommand::OpenFind {};
    return {
        item("Trigger Completion", chord(false, false, true, false, Qt::Key_Space)),
        item("Go to Definition", chord(false, false, false, false, Qt::Key_F12)),
        item("Find References", chord(false, false, false, true, Qt::Key_F12)),
        item("Undo", chord(true, false, false, false, "z")),
        item("Redo", chord(true, false, false, true, "z")),
        item("Redo", chord(true, false, false, false, "y")),
        find,
        item("Use Selection for Find", chord(true, false, false, false, "e")),
        item("Select Next Occurrence", chord(true, false, false, false, "d")),
        item("Go to Definition", chord(true, false, false, false, "b")),
        item("Find References", chord(true, false, false, false, "t")),
        item("Insert Line Below", chord(true, false, false, false, Qt::Key_Return)),
        item("Insert Line Above", chord(true, false, false, true, Qt::Key_Return)),
        item("Move Line Up", chord(false, true, false, false, Qt::Key_Up)),
        item("Move Line Down", chord(false, true, false, false, Qt::Key_Down)),
        item("Copy Line Up", chord(false, true, false, true, Qt::Key_Up)),
        item("Copy Line Down", chord(false, true, false, true, Qt::Key_Down)),
        item("Delete Line", chord(true, false, false, true, "k")),
        item("Toggle Line Comment", chord(true, false, false, false, "/")),
        // The find and go-to-line bars' fields.
        item("Find Next", chord(false, false, false, false, Qt::Key_Return)),
        item("Find Next", chord(true, false, false, false, "g")),
        item("Find Previous", chord(false, false, false, true, Qt::Key_Return)),
        item("Close Find", chord(false, false, false, false, Qt::Key_Escape)),
        item("Go to Line", chord(false, false, false, false, Qt::Key_Return)),
        item("Close Go to Line", chord(false, false, false, false, Qt::Key_Escape)),
    };
}

// A key's identity for the twin rule: its named key or its character.
QString keyName(const KavrelloKeyChord& chord)
{
    return chord.keyCode ? QString::number(int(*chord.keyCode)) : chord.character.value_or(QString());
}

// In an editor an application chord whose base form one of the editor's own chords takes gets
// its terminal form there (Ctrl+D's Split Right becomes Ctrl+Shift+D, as in a terminal), and so
// does every chord that a moved form then meets (Split Down, Ctrl+Shift+D, goes on to
// Ctrl+Alt+Shift+D): the keys a user learns in a terminal serve in an editor too.
void placeEditorForms(std::vector<KavrelloShortcut>& table)
{
    struct Taken {
        KavrelloLinuxChord form;
        const KavrelloShortcut* by;
    };
    std::vector<Taken> taken;
    for (const KavrelloShortcut& shortcut : table) {
        if (shortcut.source == Source::editorView && shortcut.baseForm)
            taken.push_back({ *shortcut.baseForm, &shortcut });
    }
    const auto meets = [](const KavrelloShortcut& shortcut, const Taken& other) {
        if (other.form != *shortcut.baseForm)
            return false;
        // An editor chord that does the application's action leaves it its keys.
        if (other.by->source == Source::editorView)
            return !(other.by->action && shortcut.action && *other.by->action == *shortcut.action);
        // A row and a menu item of one chord move together.
        return !(other.by->chord == shortcut.chord);
    };
    for (bool moved = true; moved;) {
        moved = false;
        for (KavrelloShortcut& shortcut : table) {
            if (shortcut.source == Source::editorView || shortcut.editorForm || !shortcut.baseForm
                || !shortcut.contexts.contains(KavrelloKeyContext::editor))
                continue;
            if (std::none_of(taken.cbegin(), taken.cend(), [&](const Taken& other) { return meets(shortcut, other); }))
                continue;
            shortcut.editorForm = shortcut.terminalForm ? shortcut.terminalForm : KavrelloLinuxChord::terminalForm(shortcut.chord);
            taken.push_back({ *shortcut.editorForm, &shortcut });
            moved = true;
        }
    }
}

std::vector<KavrelloShortcut> makeTable()
{
    std::vector<KavrelloShortcut> table;
    int number = 0;
    for (const KavrelloKeyBinding& binding : KavrelloKeyBinding::defaultBindings()) {
        KavrelloShortcut shortcut = entry(Source::binding, "", binding.chord, binding.when.value_or(KavrelloKeyContexts::all()));
        shortcut.row = ++number;
        shortcut.title = binding.action.description();
        shortcut.action = binding.action;
        table.push_back(std::move(shortcut));
    }
    const auto all = KavrelloKeyContexts::all();
    table.push_back(entry(Source::handler, "Resize Mode", chord(true, false, false, false, "r"), all));
    table.push_back(entry(Source::handler, "Export Diagnostics", chord(true, false, false, true, "l"), all));
    for (auto& item : menuItems())
        table.push_back(std::move(item));
    for (auto& item : terminalViewItems())
        table.push_back(std::move(item));
    for (auto& item : editorViewItems())
        table.push_back(std::move(item));

    // Command+Shift chords that apply in a terminal: a Command+Option chord of the same key takes
    // Meta there in place of Alt.
    QSet<QString> shiftTwins;
    for (const KavrelloShortcut& shortcut : table) {
        const KavrelloKeyChord& c = shortcut.chord;
        if (shortcut.contexts.contains(KavrelloKeyContext::terminal) && c.command && c.shift && !c.option && !c.control)
            shiftTwins.insert(keyName(c));
    }
    for (KavrelloShortcut& shortcut : table) {
        if (shortcut.source != Source::terminalView)
            shortcut.baseForm = KavrelloLinuxChord::baseForm(shortcut.chord);
        if (shortcut.contexts.contains(KavrelloKeyContext::terminal)) {
            const KavrelloKeyChord& c = shortcut.chord;
            const bool twin = c.command && c.option && !c.shift && shiftTwins.contains(keyName(c));
            shortcut.terminalForm = KavrelloLinuxChord::terminalForm(c, twin);
        }
        // The export looks at Ctrl and Shift only: one form serves everywhere.
        if (shortcut.source == Source::handler && shortcut.chord.shift)
            shortcut.terminalForm = shortcut.baseForm;
    }
    placeEditorForms(table);
    for (KavrelloShortcut& shortcut : table) {
        // Written once: Qt's text of a key sequence is slow to make.
        shortcut.baseText = shortcut.baseForm ? shortcut.baseForm->displayString() : QString();
        shortcut.terminalText = shortcut.terminalForm ? shortcut.terminalForm->displayString() : QString();
        shortcut.editorText = shortcut.editorForm ? shortcut.editorForm->displayString() : QString();
    }
    return table;
}

} // namespace

const std::vector<KavrelloShortcut>& KavrelloShortcutTable::all()
{
    static const std::vector<KavrelloShortcut> table = makeTable();
    return table;
}

const KavrelloShortcut& KavrelloShortcutTable::bindingRow(int row)
{
    Q_ASSERT(row >= 1 && std::size_t(row) <= KavrelloKeyBinding::defaultBindings().size());
    return all()[std::size_t(row - 1)];
}

const KavrelloShortcut* KavrelloShortcutTable::menuItem(QStringView title)
{
    for (const KavrelloShortcut& shortcut : all()) {
        if (shortcut.source == Source::menu && shortcut.title == title)
            return &shortcut;
    }
    return nullptr;
}

const KavrelloShortcut& KavrelloShortcutTable::resizeModeToggle()
{
    return all()[KavrelloKeyBinding::defaultBindings().size()];
}

const KavrelloShortcut& KavrelloShortcutTable::diagnosticsExport()
{
    return all()[KavrelloKeyBinding::defaultBindings().size() + 1];
}

} // namespace Kavrello
