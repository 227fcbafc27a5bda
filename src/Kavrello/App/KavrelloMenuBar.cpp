/*
 * Builds a window's menus and keeps their chords and recent locations current. Each fixed item is
 * added under a title, which is also the key that finds the item again and looks up its chord.
 * Application-wide focus changes are narrowed to this window and turned into a keyboard context,
 * and a changed context resets the chords of the fixed items. The recent locations live in a
 * separate list without chords, which is thrown away and rebuilt whenever the History menu is
 * about to open.
 */
#include "Kavrello/App/KavrelloMenuBar.h"

#include "CommandPalette/Views/CommandPaletteView.h"
#include "Kavrello/Keys/ChordContext.h"
#include "Kavrello/Keys/KavrelloLinuxChord.h"
#include "Kavrello/Keys/KavrelloShortcutTable.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace Kavrello {

namespace {

using C = KavrelloCommand;
using CommandPaletteDomain::CommandPaletteAction;
using CommandPaletteDomain::CommandPaletteMode;
using ShellDomain::ShellLayoutCommand;
using TerminalDomain::TerminalSplitAxis;

// Quit is the window's own item, outside the binding table: Ctrl+Q, by the same rule.
const KavrelloKeyChord quitChord { QStringLiteral("q"), std::nullopt, true, false, false, false };

// Finds an item's chord by its title, so renaming an item without its entry in the shortcut table
// loses the chord. No value means the item shows and takes none: the title is not in the table, or
// its shortcut is left to the palette in this context.
std::optional<KavrelloLinuxChord> chordFor(const QString& title, KavrelloKeyContext context)
{
    if (title == u"Quit")
        return context == KavrelloKeyContext::terminal ? KavrelloLinuxChord::terminalForm(quitChord) : KavrelloLinuxChord::baseForm(quitChord);
    const KavrelloShortcut* shortcut = KavrelloShortcutTable::menuItem(title);
    if (shortcut == nullptr || shortcut->isLeftToPalette(context))
        return std::nullopt;
    return shortcut->shownForm(context);
}

// Wraps a command id as a palette action, so the item goes through the same send function as the
// other commands.
KavrelloCommand runCommand(const QString& id, const QString& title)
{
    return C::CommandPaletteAction { CommandPaletteAction { CommandPaletteAction::RunCommand {
        CommandPaletteDomain::CommandPaletteCommandInvocation { { id }, title, std::nullopt } } } };
}

// The walk starts at the widget itself and climbs its parents, so a field deep inside the palette
// counts; null gives false.
bool isInPalette(const QWidget* widget)
{
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (qobject_cast<const CommandPalette::CommandPaletteView*>(widget) != nullptr)
            return true;
    }
    return false;
}

} // namespace

KavrelloMenuBar::KavrelloMenuBar(QMenuBar* bar, Hooks hooks)
    : QObject(bar)
    , bar_(bar)
    , hooks_(std::move(hooks))
{
    file_ = bar->addMenu(QStringLiteral("&File"));
    file_->setObjectName(QStringLiteral("kavrello.menu.file"));
    add(file_, QStringLiteral("New Window"), std::nullopt, [this] {
        if (hooks_.openWindow)
            hooks_.openWindow();
    });
    file_->addSeparator();
    QAction* settings = add(file_, QStringLiteral("Settings\u2026"), std::nullopt, [this] {
        if (hooks_.openSettings)
            hooks_.openSettings();
    });
    settings->setMenuRole(QAction::PreferencesRole);
    file_->addSeparator();
    QAction* quit = add(file_, QStringLiteral("Quit"), std::nullopt, [this] {
        if (hooks_.quit)
            hooks_.quit();
    });
    quit->setMenuRole(QAction::QuitRole);

    terminal_ = bar->addMenu(QStringLiteral("&Terminal"));
    terminal_->setObjectName(QStringLiteral("kavrello.menu.terminal"));
    // For items that only send a command. The title has to match the shortcut table's for the item
    // to get a chord.
    const auto item = [this](const char* title, KavrelloCommand command) { add(terminal_, QString::fromUtf8(title), std::move(command)); };
    item("New Workspace Area", C::CreateWorkspaceArea {});
    item("New Terminal", C::OpenTerminal {});
    // Right goes with the vertical axis and Down with the horizontal one, which is easy to swap by
    // mistake.
    item("Split Right", C::SplitTerminal { TerminalSplitAxis::vertical });
    item("Split Down", C::SplitTerminal { TerminalSplitAxis::horizontal });
    terminal_->addSeparator();
    item("Toggle Tab Panel", C::Shell { ShellLayoutCommand::ToggleLeftPanel {} });
    item("Toggle Workspace Panel", C::Shell { ShellLayoutCommand::ToggleRightPanel {} });
    terminal_->addSeparator();
    item("Open Command Palette", C::OpenCommandPalette { CommandPaletteMode::files });
    item("Command Palette (All Commands)", C::OpenCommandPalette { CommandPaletteMode::commands });
    item("Go to Symbol", C::OpenCommandPalette { CommandPaletteMode::symbols });
    item("Show Agents", C::OpenCommandPalette { CommandPaletteMode::agents });
    terminal_->addSeparator();
    item("Split Editor Right", C::SplitEditorRight {});
    item("Split Editor Down", C::SplitEditorDown {});
    terminal_->addSeparator();
    item("Go to Definition", runCommand(QStringLiteral("kavrello.editor.goToDefinition"), QStringLiteral("Go to Definition")));
    item("Find References", runCommand(QStringLiteral("kavrello.editor.findReferences"), QStringLiteral("Find References")));
    terminal_->addSeparator();
    item("Focus Left", C::FocusHighLevelHorizontal { KavrelloFocusDirection::left });
    item("Focus Right", C::FocusHighLevelHorizontal { KavrelloFocusDirection::right });
    item("Focus Up", C::Focus { KavrelloFocusDirection::up });
    item("Focus Down", C::Focus { KavrelloFocusDirection::down });
    terminal_->addSeparator();
    item("Resize Left", C::ResizeFocusedSurface { KavrelloResizeDirection::left });
    item("Resize Right", C::ResizeFocusedSurface { KavrelloResizeDirection::right });
    item("Resize Up", C::ResizeFocusedSurface { KavrelloResizeDirection::up });
    item("Resize Down", C::ResizeFocusedSurface { KavrelloResizeDirection::down });
    terminal_->addSeparator();
    // The flag means backwards: false for next, true for previous. The editor tab items below use
    // it the same way.
    item("Next Workspace", C::AdvanceWorkspaceSwitcher { false });
    item("Previous Workspace", C::AdvanceWorkspaceSwitcher { true });
    terminal_->addSeparator();
    item("Next Editor Tab", C::CycleEditorTab { false });
    item("Previous Editor Tab", C::CycleEditorTab { true });

    // The mnemonic is S because Help already takes H.
    history_ = bar->addMenu(QStringLiteral("Hi&story"));
    history_->setObjectName(QStringLiteral("kavrello.menu.history"));
    add(history_, QStringLiteral("Back"), C::NavigateBack {});
    add(history_, QStringLiteral("Forward"), C::NavigateForward {});
    history_->addSeparator();
    // Rebuilt on each opening, since nothing here is told when the locations change. The call
    // below fills the menu once before that, so action() can find its entries from the start.
    connect(history_, &QMenu::aboutToShow, this, &KavrelloMenuBar::rebuildHistory);
    rebuildHistory();

    help_ = bar->addMenu(QStringLiteral("&Help"));
    help_->setObjectName(QStringLiteral("kavrello.menu.help"));
    add(help_, QStringLiteral("Keyboard Shortcuts"), C::ToggleShortcutsCheatSheet {});
    add(help_, QStringLiteral("Check for Updates\u2026"), std::nullopt, [this] {
        if (hooks_.checkForUpdates)
            hooks_.checkForUpdates();
    });

    connect(qApp, &QApplication::focusChanged, this, &KavrelloMenuBar::focusChanged);
    // Has to follow the last add(), as it sets chords on the items added so far. It is called
    // directly because focusChanged applies a context only when it differs from context_, which
    // already starts as none.
    applyContext(KavrelloKeyContext::none);
}

// Adds a fixed item and records it for action() and applyContext. A command takes precedence over
// `run`; with neither, the item does nothing when chosen.
QAction* KavrelloMenuBar::add(QMenu* menu, const QString& title, std::optional<KavrelloCommand> command, std::function<void()> run)
{
    QAction* action = menu->addAction(title);
    action->setObjectName(title);
    // Main windows carry the same chords, so each item answers only in its own window.
    action->setShortcutContext(Qt::WindowShortcut);
    if (command) {
        // The window's send function as it is when the item is chosen.
        connect(action, &QAction::triggered, this, [this, command = *command] {
            if (hooks_.send)
                hooks_.send(command);
        });
    } else if (run) {
        connect(action, &QAction::triggered, this, std::move(run));
    }
    items_.append({ action, title });
    return action;
}

QAction* KavrelloMenuBar::action(const QString& title) const
{
    for (const Item& item : items_) {
        if (item.title == title)
            return item.action;
    }
    for (QAction* recent : recentActions_) {
        if (recent->text() == title)
            return recent;
    }
    return nullptr;
}

void KavrelloMenuBar::applyContext(KavrelloKeyContext context)
{
    context_ = context;
    for (const Item& item : std::as_const(items_)) {
        if (!item.action)
            continue;
        const auto chord = chordFor(item.title, context);
        // An empty sequence clears the chord of the previous context, which would otherwise stay
        // active.
        item.action->setShortcut(chord ? chord->keySequence() : QKeySequence());
    }
}

void KavrelloMenuBar::focusChanged(QWidget* old, QWidget* now)
{
    if (!bar_)
        return;
    // Escape in a menu hands the keyboard to the bar itself, which then eats typed text as menu
    // mnemonics until a click. The keyboard goes back to the widget that had it, on the next turn:
    // the bar is still taking it as this runs.
    if (now == bar_ && old != nullptr && old->window() == bar_->window() && QApplication::activePopupWidget() == nullptr) {
        // Queued on `old`, so the call is dropped if that widget is destroyed first. The focus
        // check inside leaves the keyboard alone if it has moved on from the bar meanwhile.
        QMetaObject::invokeMethod(
            old,
            [old, bar = bar_] {
                if (bar && bar->hasFocus())
                    old->setFocus(Qt::PopupFocusReason);
            },
            Qt::QueuedConnection);
        // The context stays as it was, since the keyboard is about to return to the same widget.
        return;
    }
    const QWidget* focus = QApplication::focusWidget();
    // Only this window's keyboard decides its chords.
    if (focus == nullptr || focus->window() != bar_->window())
        return;
    // The palette is tested first, so a field inside it gets the palette's context whatever
    // chordContextOf would say.
    const KavrelloKeyContext context = isInPalette(focus) ? KavrelloKeyContext::commandPalette : chordContextOf(focus);
    if (context != context_)
        applyContext(context);
}

void KavrelloMenuBar::rebuildHistory()
{
    // The list holds only what this method added, so Back, Forward and their separator stay.
    // Deletion is deferred because an action may still be delivering its signal.
    for (QAction* recent : std::as_const(recentActions_)) {
        history_->removeAction(recent);
        recent->deleteLater();
    }
    recentActions_.clear();
    const QList<NavigationMenuEntry> entries = hooks_.navigationItems ? hooks_.navigationItems() : QList<NavigationMenuEntry> {};
    if (entries.isEmpty()) {
        QAction* placeholder = history_->addAction(QStringLiteral("Recently Focused"));
        placeholder->setEnabled(false);
        recentActions_.append(placeholder);
        return;
    }
    // The heading is listed with the entries so that the next rebuild removes it too.
    recentActions_.append(history_->addSection(QStringLiteral("Recently Focused")));
    for (const NavigationMenuEntry& entry : entries) {
        QAction* recent = history_->addAction(entry.isCurrent ? QStringLiteral("\u25CF ") + entry.title : entry.title);
        // The id is captured by value, so the item still names its own location after `entries` is
        // gone.
        connect(recent, &QAction::triggered, this, [this, id = entry.id] {
            if (hooks_.send)
                hooks_.send(C::NavigateToHistory { id });
        });
        recentActions_.append(recent);
    }
}

} // namespace Kavrello
