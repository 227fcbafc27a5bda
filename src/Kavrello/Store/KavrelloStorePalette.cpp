/*
 * Fills the command palette, runs what it offers and holds a set of small helpers for panes,
 * splits and sessions. Configuration gives the palette its item providers and a callback that puts
 * a chosen action on the command bus, while runPaletteCommand turns a plain identifier into calls
 * on the store. The item list and that dispatch are tied together by identifier strings alone, so
 * both have to change at once. Providers look up the active workspace, the focus and the agents
 * when they are asked, not when they are set up. The helpers at the end work from their arguments,
 * except takeResumedSession, which uses up an entry of the store.
 */
#include "Kavrello/Store/KavrelloStore.h"

#include "Common/LetterMarkOrNumber.h"

#include "CommandPalette/StaticCommandPaletteItemProvider.h"
#include "CommandPaletteWorkspaceIndexing/WorkspaceIndexCommandPaletteProvider.h"
#include "DomainCoding/RawValues.h"
#include "Kavrello/Agents/AgentCommandPaletteProvider.h"
#include "Kavrello/Agents/AgentHookFiles.h"
#include "Kavrello/Keys/KavrelloKeyBinding.h"
#include "Kavrello/Keys/KavrelloShortcutTable.h"
#include "Kavrello/Store/KavrelloOnDemandFileCommandPaletteProvider.h"
#include "ShellDomain/ShellThemeMode.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcessEnvironment>
#include <QTextBoundaryFinder>

namespace Kavrello {

namespace {

using namespace TerminalDomain;
using namespace CommandPaletteDomain;
using C = KavrelloCommand;
using NavigationHistoryDomain::NavigationHistoryCommand;
using NavigationHistoryDomain::NavigationSelection;

// Takes a whole code point, not a UTF-16 unit, so paneTitle has to join surrogate pairs before it
// asks.
bool isAlphanumeric(char32_t scalar)
{
    return Common::isLetterMarkOrNumber(scalar);
}

// The hint of a command item: the chord that works in the context, from the binding row of the
// command when one binds it, else from the menu item of the same title; none when neither has one.
std::optional<QString> chordHint(const std::optional<KavrelloCommand>& command, QStringView menuTitle, KavrelloKeyContext context)
{
    // A command without a chord in this context does not end the search: control falls through to
    // the menu title below.
    if (command) {
        if (auto bound = KavrelloKeyBinding::shortcutDisplay(*command, context))
            return bound;
    }
    // The title is the lookup key here, so a title changed on one side only loses its hint without
    // any error.
    if (const KavrelloShortcut* item = KavrelloShortcutTable::menuItem(menuTitle))
        return item->shownText(context);
    return std::nullopt;
}

// Builds one plain command row. The identifier is used twice: with "command:" in front it is the
// item's id, and bare it is what the action carries. For the find row the id is
// "command:kavrello.editor.find", while the action names "kavrello.editor.find", the form that
// runPaletteCommand compares with.
CommandPaletteItem commandItem(const QString& identifier, const QString& title, const QString& image, const QStringList& keywords,
    const std::optional<QString>& hint)
{
    CommandPaletteItem item;
    item.id = { QStringLiteral("command:") + identifier };
    item.title = title;
    item.subtitle = QStringLiteral("Tolva");
    item.detail = QStringLiteral("Command");
    item.systemImage = image;
    item.kind = CommandPaletteItemKind::command;
    // The last value stays empty: for these rows the identifier alone decides what runs.
    item.action = CommandPaletteAction::runCommand({ { identifier }, title, std::nullopt });
    item.keywords = keywords;
    item.shortcutHint = hint;
    return item;
}

} // namespace

// MARK: palette commands

void KavrelloStore::runPaletteCommand(const QString& id, const std::optional<QString>& payload)
{
    // Two families of identifiers carry their argument as a suffix and are matched by prefix; the
    // others are compared whole. An identifier that fits no branch falls through the chain and has
    // no effect.
    static const QString editorThemePrefix = QStringLiteral("kavrello.editorTheme.");
    static const QString hooksPrefix = QStringLiteral("kavrello.hooks.install.");
    const auto run = [this](const KavrelloCommand& command) { perform(command); };
    const auto theme = [this](ShellDomain::ShellThemeMode mode) { workspaceStore_->setThemeMode(mode); };
    // Without an active workbench the action is dropped, so going to a definition or finding
    // references does nothing when no editor is there to take it.
    const auto onWorkbench = [this](const auto& action) {
        if (KavrelloEditorWorkbenchInterface* bench = editorStore_->activeWorkbench())
            action(*bench);
    };

    if (id == u"kavrello.theme.system")
        theme(ShellDomain::ShellThemeMode::system);
    else if (id == u"kavrello.theme.light")
        theme(ShellDomain::ShellThemeMode::light);
    else if (id == u"kavrello.theme.dark")
        theme(ShellDomain::ShellThemeMode::dark);
    else if (id == u"kavrello.editor.splitRight")
        run(C::SplitEditorRight {});
    else if (id == u"kavrello.editor.splitDown")
        run(C::SplitEditorDown {});
    else if (id == u"kavrello.workspace.new")
        run(C::CreateWorkspaceArea {});
    else if (id == u"kavrello.terminal.new")
        run(C::OpenTerminal {});
    else if (id == u"kavrello.terminal.splitRight")
        run(C::SplitTerminal { TerminalSplitAxis::vertical });
    else if (id == u"kavrello.terminal.splitDown")
        run(C::SplitTerminal { TerminalSplitAxis::horizontal });
    else if (id == u"kavrello.panel.toggleLeft")
        run(C::Shell { ShellDomain::ShellLayoutCommand::ToggleLeftPanel {} });
    else if (id == u"kavrello.panel.toggleRight")
        run(C::Shell { ShellDomain::ShellLayoutCommand::ToggleRightPanel {} });
    else if (id == u"kavrello.document.save")
        run(C::SaveActiveDocument {});
    else if (id == u"kavrello.editor.find")
        run(C::OpenFind {});
    else if (id == u"kavrello.workspace.next")
        run(C::AdvanceWorkspaceSwitcher { false });
    else if (id == u"kavrello.workspace.previous")
        run(C::AdvanceWorkspaceSwitcher { true });
    else if (id == u"kavrello.editor.nextTab")
        run(C::CycleEditorTab { false });
    else if (id == u"kavrello.editor.previousTab")
        run(C::CycleEditorTab { true });
    else if (id == u"kavrello.editor.goToDefinition")
        onWorkbench([](KavrelloEditorWorkbenchInterface& bench) { bench.goToDefinition(); });
    else if (id == u"kavrello.editor.findReferences")
        onWorkbench([](KavrelloEditorWorkbenchInterface& bench) { bench.findReferences(); });
    else if (id == u"kavrello.navigation.back")
        navigate(NavigationHistoryCommand::GoBack {});
    else if (id == u"kavrello.navigation.forward")
        navigate(NavigationHistoryCommand::GoForward {});
    else if (id == u"kavrello.agent.reveal") {
        // The payload is the id of the pane to show. Without one there is nothing to reveal, and
        // the command is ignored.
        if (payload)
            revealTerminalPane(TerminalPaneID(*payload));
    } else if (id == u"kavrello.agent.resume") {
        if (payload) {
            // The payload is matched against the agents known now, so a session that has left the
            // list since the palette was filled is skipped. Stopping at the first match resumes
            // one session at most.
            for (const AgentSession& session : workspaceNavigator().codingAgents()) {
                if (session.id == *payload) {
                    resumeAgent(session);
                    break;
                }
            }
        }
    } else if (id.startsWith(hooksPrefix)) {
        // The text after the prefix is read as a process name. The raw value that
        // staticPaletteItems appends must therefore be one that agentKindFromProcessName knows;
        // anything else comes back as unknown and installs nothing.
        const AgentKind kind = agentKindFromProcessName(id.mid(hooksPrefix.size()));
        if (kind != AgentKind::unknown)
            workspaceNavigator().installHooks(kind, focusedPane());
    } else if (id == u"kavrello.session.resume") {
        // The three session commands share one call and differ only in its last two arguments.
        // Each needs a payload to name the session and does nothing without it.
        if (payload)
            resumeSession(*payload, 0, false);
    } else if (id == u"kavrello.session.resume.split") {
        if (payload)
            resumeSession(*payload, 1, false);
    } else if (id == u"kavrello.session.fork") {
        if (payload)
            resumeSession(*payload, 2, true);
    } else if (id.startsWith(editorThemePrefix)) {
        // The suffix has to be the raw value of a known mode, or the present editor theme stays.
        // The parsed mode is turned back into its raw value, so what is stored is a spelling the
        // enum itself produces.
        if (const auto mode = DomainCoding::fromRawValue<EditorEngine::EditorThemeMode>(id.mid(editorThemePrefix.size())))
            editorStore_->setEditorThemeSelection(DomainCoding::rawValue(*mode));
    }
}

// Lists the fixed commands, with hints that suit the given key context, so the list is built anew
// for each request. A row needs a branch with the same identifier in runPaletteCommand; without
// one it would show up and do nothing when run.
QList<CommandPaletteItem> KavrelloStore::staticPaletteItems(KavrelloKeyContext context)
{
    // Rows that use this take their chord from the key bindings alone, while rows that use hint
    // can fall back to the menu item of the same title. Rows given nullopt show no chord.
    const auto bound = [context](const KavrelloCommand& command) { return KavrelloKeyBinding::shortcutDisplay(command, context); };
    const auto hint = [context](const std::optional<KavrelloCommand>& command, QStringView menuTitle) {
        return chordHint(command, menuTitle, context);
    };
    QList<CommandPaletteItem> items {
        commandItem("kavrello.workspace.new", "New Workspace Area", "rectangle.stack.badge.plus", { "workspace", "area", "new", "tab" },
            bound(C::CreateWorkspaceArea {})),
        // New Terminal's own chord (the menu's); New Window's is another.
        commandItem("kavrello.terminal.new", "New Terminal", "terminal", { "terminal", "new", "shell" },
            hint(C::OpenTerminal {}, u"New Terminal")),
        commandItem("kavrello.terminal.splitRight", "Split Right", "rectangle.split.2x1", { "terminal", "split", "right", "vertical" },
            hint(C::SplitTerminal { TerminalSplitAxis::vertical }, u"Split Right")),
        commandItem("kavrello.terminal.splitDown", "Split Down", "rectangle.split.1x2", { "terminal", "split", "down", "horizontal" },
            hint(C::SplitTerminal { TerminalSplitAxis::horizontal }, u"Split Down")),
        commandItem("kavrello.panel.toggleLeft", "Toggle Tab Panel", "sidebar.left", { "panel", "tabs", "left", "toggle", "sidebar" },
            bound(C::Shell { ShellDomain::ShellLayoutCommand::ToggleLeftPanel {} })),
        commandItem("kavrello.panel.toggleRight", "Toggle Workspace Panel", "sidebar.right",
            { "panel", "workspace", "right", "toggle", "sidebar" }, bound(C::Shell { ShellDomain::ShellLayoutCommand::ToggleRightPanel {} })),
        commandItem("kavrello.document.save", "Save", "square.and.arrow.down", { "save", "document", "file", "write" },
            bound(C::SaveActiveDocument {})),
        commandItem("kavrello.editor.find", "Find", "magnifyingglass", { "find", "search", "editor" }, bound(C::OpenFind {})),
        commandItem("kavrello.theme.system", "Theme: System", "circle.lefthalf.filled", { "theme", "system" }, std::nullopt),
        commandItem("kavrello.theme.dark", "Theme: Dark", "moon", { "theme", "dark" }, std::nullopt),
        commandItem("kavrello.theme.light", "Theme: Light", "sun.max", { "theme", "light" }, std::nullopt),
        commandItem("kavrello.editor.splitRight", "Split Editor Right", "rectangle.split.2x1", { "editor", "split" }, std::nullopt),
        commandItem("kavrello.editor.splitDown", "Split Editor Down", "rectangle.split.1x2", { "editor", "split" }, std::nullopt),
        commandItem("kavrello.editor.goToDefinition", "Go to Definition", "arrow.down.doc", { "definition", "symbol", "navigation" },
            hint(std::nullopt, u"Go to Definition")),
        commandItem("kavrello.editor.findReferences", "Find References", "point.3.connected.trianglepath.dotted",
            { "references", "symbol", "navigation" }, hint(std::nullopt, u"Find References")),
        commandItem("kavrello.navigation.back", "Navigate Back", "chevron.left", { "back", "history" }, std::nullopt),
        commandItem("kavrello.navigation.forward", "Navigate Forward", "chevron.right", { "forward", "history" }, std::nullopt),
        commandItem("kavrello.workspace.next", "Next Workspace", "arrow.right.to.line", { "workspace", "next", "cycle" },
            hint(C::AdvanceWorkspaceSwitcher { false }, u"Next Workspace")),
        commandItem("kavrello.workspace.previous", "Previous Workspace", "arrow.left.to.line", { "workspace", "previous", "cycle" },
            hint(C::AdvanceWorkspaceSwitcher { true }, u"Previous Workspace")),
        commandItem("kavrello.editor.nextTab", "Next Editor Tab", "arrow.right", { "editor", "tab", "next" },
            hint(C::CycleEditorTab { false }, u"Next Editor Tab")),
        commandItem("kavrello.editor.previousTab", "Previous Editor Tab", "arrow.left", { "editor", "tab", "previous" },
            hint(C::CycleEditorTab { true }, u"Previous Editor Tab")),
    };
    // Without the agent running too: its banner shows only while it runs without them.
    for (const AgentKind kind : { AgentKind::codex, AgentKind::gemini, AgentKind::cursor, AgentKind::grok, AgentKind::kiro }) {
        // The display name is used as it stands in the title and in lower case among the keywords.
        const QString name = displayName(kind);
        // The identifier ends in the raw value of the kind, which runPaletteCommand cuts off again
        // and parses to learn whose hooks to install.
        items.append(commandItem(QStringLiteral("kavrello.hooks.install.") + rawValue(kind), QStringLiteral("Install Hooks for ") + name,
            QStringLiteral("puzzlepiece.extension"), { QStringLiteral("install"), QStringLiteral("hooks"), QStringLiteral("agent"), name.toLower() },
            std::nullopt));
    }
    // The theme rows come from the engine's own list of modes, so a mode added there appears here
    // without an edit.
    items.append(editorThemePaletteItems());
    return items;
}

// Chooses the context whose chords the palette rows show, from the focus the coordinator wants. No
// target, or a target that is neither a terminal pane nor an editor panel, gives none, which
// stands for the base chords.
KavrelloKeyContext KavrelloStore::paletteChordContext() const
{
    // Only a terminal and an editor take other forms than the base ones.
    const std::optional<KavrelloFocusTarget>& base = focusCoordinator_->desiredFocus();
    if (base && base->kind() == KavrelloFocusTarget::Kind::terminalPane)
        return KavrelloKeyContext::terminal;
    return base && base->kind() == KavrelloFocusTarget::Kind::editorPanel ? KavrelloKeyContext::editor : KavrelloKeyContext::none;
}

QList<CommandPaletteItem> KavrelloStore::editorThemePaletteItems()
{
    QList<CommandPaletteItem> items;
    for (const EditorEngine::EditorThemeMode mode : EditorEngine::allEditorThemeModes)
        items.append(editorThemePaletteItem(mode));
    return items;
}

// Builds its row without commandItem because the subtitle, image and keywords depend on the mode.
// The raw value of the mode goes into the item's id, the action's identifier and the action's last
// value; runPaletteCommand reads it from the identifier.
CommandPaletteItem KavrelloStore::editorThemePaletteItem(EditorEngine::EditorThemeMode mode)
{
    const QString key = DomainCoding::rawValue(mode);
    const QString title = QStringLiteral("Editor Theme: ") + EditorEngine::displayName(mode);
    CommandPaletteItem item;
    item.id = { QStringLiteral("command:kavrello.editorTheme.") + key };
    item.title = title;
    // System is singled out before paletteKind is asked, so it gets a label of its own instead of
    // being filed under light or dark.
    if (mode == EditorEngine::EditorThemeMode::system)
        item.subtitle = QStringLiteral("Editor Appearance");
    else if (EditorEngine::paletteKind(mode) == EditorEngine::EditorThemePaletteKind::light)
        item.subtitle = QStringLiteral("Editor Light");
    else
        item.subtitle = QStringLiteral("Editor Dark");
    item.detail = QStringLiteral("Editor");
    item.systemImage = EditorEngine::systemImage(mode);
    item.kind = CommandPaletteItemKind::command;
    item.action = CommandPaletteAction::runCommand({ { QStringLiteral("kavrello.editorTheme.") + key }, title, key });
    item.keywords = EditorEngine::keywords(mode);
    return item;
}

// Connects the palette with its sources, with the bus and with the events that make its rows
// stale. The closures stay in use after this call returns, so they reach the store through a
// QPointer and the shared objects through weak pointers, and give an empty answer or do nothing
// once the target is gone.
void KavrelloStore::configureCommandPalette(const std::shared_ptr<KavrelloCommandBus>& commandBus)
{
    // Automatic workspace titles are renames on the bus, palette or not.
    workspaceNavigator().onAutoTitle = [send = KavrelloCommandActions::forBus(commandBus).send](const QUuid& area, const QString& title) {
        send(C::RenameWorkspaceArea { area, title });
    };
    if (!commandPaletteStore_)
        return;
    const QPointer<KavrelloStore> self(this);
    // Held weakly so that a provider or an observer does not keep the editor store alive.
    const std::weak_ptr<KavrelloEditorStoreInterface> editor = editorStore_;
    workspaceNavigator();
    const std::weak_ptr<KavrelloAgentsNavigatorInterface> navigator = navigator_;
    QList<std::shared_ptr<CommandPalette::CommandPaletteItemProvider>> providers;
    // Asking for the workspace's files or symbols indexes the folders the user works in (at no
    // cost when they are indexed already); what the run finds reaches an open palette below.
    providers.append(std::make_shared<CommandPaletteWorkspaceIndexing::WorkspaceIndexCommandPaletteProvider>(
        [self, editor]() -> std::optional<WorkspaceIndexingDomain::WorkspaceIndexCollectionSnapshot> {
            const auto store = editor.lock();
            if (!store)
                return std::nullopt;
            // Only the indexing request depends on the store and on an active area. Without them
            // the snapshot is still returned, so what has been indexed so far stays searchable.
            if (self && self->workspaceStore_->activeWorkspaceArea())
                store->requestIndexing({ KavrelloIndexingIntent::Kind::search, {}, KavrelloWorkspaceStore::roots(*self->workspaceStore_->activeWorkspaceArea()) });
            return store->indexSnapshot();
        }));
    // The roots are read at each request, so a switch of workspace needs no new provider. With no
    // active area the list is empty and there are no folders to look in.
    providers.append(std::make_shared<KavrelloOnDemandFileCommandPaletteProvider>([self]() -> QList<QUrl> {
        if (!self || !self->workspaceStore_->activeWorkspaceArea())
            return {};
        return KavrelloWorkspaceStore::roots(*self->workspaceStore_->activeWorkspaceArea());
    }));
    // The context is worked out at each request, so the hints follow the focus of that moment and
    // not the one at configuration.
    providers.append(std::make_shared<CommandPalette::StaticCommandPaletteItemProvider>([self]() -> QList<CommandPaletteItem> {
        return self ? staticPaletteItems(self->paletteChordContext()) : QList<CommandPaletteItem> {};
    }));
    // The agents are read from the navigator at each request; when it is gone the list is simply
    // empty.
    providers.append(std::make_shared<AgentCommandPaletteProvider>([navigator]() -> QList<AgentSession> {
        const auto agents = navigator.lock();
        return agents ? agents->codingAgents() : QList<AgentSession> {};
    }));
    providers.append(navigator_->sessionHistoryProvider());
    const KavrelloCommandActions actions = KavrelloCommandActions::forBus(commandBus);
    // Nothing runs here. The chosen action is wrapped as a command and sent on the bus, so a
    // palette choice takes the same route as other bus commands.
    commandPaletteStore_->configure(std::move(providers), [send = actions.send](const CommandPaletteAction& action) {
        send(C::CommandPaletteAction { action });
    });
    commandPaletteStore_->setOnPureDismiss([self] {
        if (!self)
            return;
        // The coordinator hears of the closing first. Whoever reacts to the event below, and the
        // rebuild of the focus map after it, then meets a coordinator that no longer counts the
        // palette as open.
        self->focusCoordinator_->paletteDidClose();
        self->internalEventBus_->publish(KavrelloInternalEvent::FocusTargetChanged {});
        self->rebuildFocusNavigationMap();
    });
    const std::weak_ptr<KavrelloCommandPaletteStoreInterface> palette = commandPaletteStore_;
    // Agents that come or go are shown by reloading the palette's sources. The navigator keeps
    // this closure, so a strong pointer here would let it hold on to the palette store.
    workspaceNavigator().onAgentsRebuilt = [palette] {
        if (const auto store = palette.lock())
            store->refreshSources();
    };
    // An index that finishes while the palette lists files or symbols is shown without another
    // keystroke.
    editorStore_->observeIndexing(this, [palette, editor] {
        // Reports that arrive while indexing still runs are passed over. The rows are reloaded
        // once it has stopped, not at every step of a long run.
        const auto store = palette.lock();
        const auto indexing = editor.lock();
        if (!store || !indexing || indexing->indexingProgress().isIndexing)
            return;
        // In other modes a finished index is no reason to reload the rows.
        const auto mode = store->presentedMode();
        if (mode == CommandPaletteDomain::CommandPaletteMode::files || mode == CommandPaletteDomain::CommandPaletteMode::symbols)
            store->refreshSources();
    });
}

// MARK: small pure functions

std::optional<QString> KavrelloStore::paneTitle(const QString& terminalTitle)
{
    // Finds where the readable part of the title begins, so leading symbols and blanks are
    // dropped. In "* fix tests" the star and the blank are passed over, start becomes 2 and the
    // title is "fix tests". If it stays at -1 the text has no letter, mark or number, and the pane
    // gets no title.
    qsizetype start = -1;
    for (qsizetype i = 0; i < terminalTitle.size();) {
        char32_t scalar = terminalTitle[i].unicode();
        qsizetype width = 1;
        // A character outside the basic plane takes two QChars, which are joined for the test and
        // stepped over together. The bounds check comes before the look at the next unit. A
        // surrogate without its partner counts as one unit, so the loop still moves on.
        if (terminalTitle[i].isHighSurrogate() && i + 1 < terminalTitle.size() && terminalTitle[i + 1].isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(terminalTitle[i], terminalTitle[i + 1]);
            width = 2;
        }
        if (isAlphanumeric(scalar)) {
            start = i;
            break;
        }
        i += width;
    }
    if (start < 0)
        return std::nullopt;
    // The text now begins with a letter, mark or number, so trimming only shortens its tail.
    QString rest = terminalTitle.mid(start).trimmed();
    // The bare program name says nothing about what the pane is doing, so it counts as no title.
    // The comparison is exact: "* Claude Code" gives none, while "Claude Code docs" is kept.
    if (rest.isEmpty() || rest == u"Claude Code")
        return std::nullopt;
    // The length is counted in graphemes, so the cut cannot fall inside a surrogate pair or
    // between a letter and its combining accent.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, rest);
    int count = 0;
    // The finder starts at 0 and each step lands on the end of one grapheme, so the 80th boundary
    // closes the 80th visible character. A title of 80 comes back whole, one of 81 loses its last,
    // and a shorter one leaves the loop when no boundary is left.
    while (graphemes.toNextBoundary() >= 0) {
        if (++count == 80)
            return rest.left(graphemes.position());
    }
    return rest;
}

// A split is named by the panes on its two sides and not by its place in the tree, so the key
// stays the same when the tree is rebuilt with the same panes in the same order.
QString KavrelloStore::splitRatioKey(TerminalSplitAxis axis, const TerminalLayoutNode& leading, const TerminalLayoutNode& trailing)
{
    return splitRatioKey(axis, leading.paneIDs(), trailing.paneIDs());
}

// Writes the axis, a colon, the leading ids, a bar and the trailing ids. With panes a and b
// leading and c trailing, the part after the axis is ":a,b|c". Order counts: swapping the sides or
// two panes within a side gives another key.
QString KavrelloStore::splitRatioKey(TerminalSplitAxis axis, const QList<TerminalPaneID>& leading, const QList<TerminalPaneID>& trailing)
{
    const auto joined = [](const QList<TerminalPaneID>& panes) {
        QStringList ids;
        for (const TerminalPaneID& id : panes)
            ids.append(id.rawValue);
        return ids.join(u',');
    };
    return DomainCoding::rawValue(axis) + u':' + joined(leading) + u'|' + joined(trailing);
}

// Finds the key of the innermost split around the pane whose divider can move in the given
// direction. Take a vertical split of a and a horizontal split of b over c, with the pane b: up
// finds the inner split, "b|c", while left passes it by and finds the outer one, "a|b,c".
std::optional<QString> KavrelloStore::splitRatioKey(const TerminalPaneID& pane, KavrelloResizeDirection direction, const TerminalLayoutNode& node)
{
    const TerminalLayoutNode::Split* split = node.asSplit();
    // Ends the recursion at a single pane, and at once on the side that does not hold the pane.
    if (!split || !node.contains(pane))
        return std::nullopt;
    // The children are asked before this split is considered, so a nearer match wins over an outer
    // one.
    if (auto inner = splitRatioKey(pane, direction, *split->leading))
        return inner;
    if (auto inner = splitRatioKey(pane, direction, *split->trailing))
        return inner;
    const bool sideways = direction == KavrelloResizeDirection::left || direction == KavrelloResizeDirection::right;
    // A vertical split has its sides next to each other, so left and right fit it; up and down fit
    // a horizontal one, where both halves of the comparison are false. A split of the wrong axis
    // gives none and leaves the choice to its parent.
    if ((split->axis == TerminalSplitAxis::vertical) == sideways)
        return splitRatioKey(split->axis, *split->leading, *split->trailing);
    return std::nullopt;
}

bool KavrelloStore::isDirectory(const QUrl& url)
{
    // What exists on disk is judged by what it is. A path that is missing, or a URL that is not a
    // local file and so has an empty local path, is judged by its spelling: "/work/gone/" counts
    // as a folder, "/work/gone" does not.
    const QFileInfo info(url.toLocalFile());
    return info.exists() ? info.isDir() : url.path().endsWith(u'/');
}

// Turns a selection into a range whose lines and columns start at 1 and whose start does not come
// after its end. A selection that is neither a text position nor a range gives none.
std::optional<KavrelloOrderedTextRange> KavrelloStore::orderedTextRange(const NavigationSelection& selection)
{
    // Clamps in 64 bits before narrowing to int. Zero and negative values become 1, and a value
    // beyond the int limit becomes that limit instead of wrapping around.
    const auto atLeastOne = [](qint64 value) { return int(std::clamp<qint64>(value, 1, std::numeric_limits<int>::max())); };
    if (const auto* text = selection.as<NavigationSelection::Text>()) {
        // A single position becomes an empty range, with the same start and end.
        const int line = atLeastOne(text->line);
        const int column = atLeastOne(text->column);
        return KavrelloOrderedTextRange { line, column, line, column };
    }
    if (const auto* range = selection.as<NavigationSelection::Range>()) {
        KavrelloOrderedTextRange ordered { atLeastOne(range->startLine), atLeastOne(range->startColumn), atLeastOne(range->endLine),
            atLeastOne(range->endColumn) };
        // Pairs compare by line first and by column only on equal lines. A range from 9:4 to 2:7
        // becomes 2:7 to 9:4, and 5:8 to 5:3 becomes 5:3 to 5:8. Line and column are swapped
        // together, since swapping one alone would name a position nobody selected.
        if (std::pair(ordered.endLine, ordered.endColumn) < std::pair(ordered.startLine, ordered.startColumn)) {
            std::swap(ordered.startLine, ordered.endLine);
            std::swap(ordered.startColumn, ordered.endColumn);
        }
        return ordered;
    }
    return std::nullopt;
}

// Uses the quoting of the hook files, so both places quote a given text alike.
QString KavrelloStore::shellQuoted(const QString& text)
{
    return AgentHookFiles::shellQuoted(text);
}

// The rule stays with the agents navigator, so the store and the navigator accept the same ids.
bool KavrelloStore::isSafeSessionID(const QString& id)
{
    return KavrelloAgentsNavigatorInterface::isSafeSessionID(id);
}

// Gives the id of the session that a restored pane can take up again. The pane needs a local
// folder that still exists, a recorded agent kind and an id that passes the check; the kind must
// also have a launch command for that id.
std::optional<QString> KavrelloStore::restoredPaneSession(const TerminalDomain::TerminalPane& pane)
{
    const QString folder = pane.cwdURL.isLocalFile() ? pane.cwdURL.toLocalFile() : QString();
    // The order of the tests matters: the optional id is known to be set before it is read, and an
    // empty folder, which a URL that is not local gives, is turned away before the disk is asked.
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || !pane.agentKind || !pane.agentSessionId || !isSafeSessionID(*pane.agentSessionId))
        return std::nullopt;
    const AgentKind kind = agentKindFromProcessName(*pane.agentKind);
    // The command is built only to learn whether there is one; the caller gets the id.
    if (!launchCommand(kind, pane.agentSessionId))
        return std::nullopt;
    return pane.agentSessionId;
}

// Hands a pane's resumed session out once. The entry is removed, so a second call for the same
// pane gives none.
std::optional<std::pair<AgentKind, QString>> KavrelloStore::takeResumedSession(const TerminalPaneID& pane)
{
    const auto found = resumedSessions_.constFind(pane);
    if (found == resumedSessions_.constEnd())
        return std::nullopt;
    // Copied before the erase, which leaves the iterator unusable.
    const std::pair<AgentKind, QString> session = *found;
    resumedSessions_.erase(found);
    return session;
}

// Builds the line that enters the folder and then runs the command. The folder is quoted, while
// the command line goes in as it is, since it is shell text already. The "&&" keeps the command
// from running in the wrong place when the folder cannot be entered.
std::optional<QString> KavrelloStore::resumeText(const QString& folder, const QString& commandLine)
{
    // A blank command gives none, as otherwise the line would end in a dangling "&&".
    if (commandLine.trimmed().isEmpty())
        return std::nullopt;
    return QStringLiteral("cd ") + shellQuoted(folder) + QStringLiteral(" && ") + commandLine;
}

// The variable counts as soon as it is present, even with an empty value, and the argument
// overrides it. Both sources are passed in, so the rule can be tried without touching the real
// process.
bool isUnitTestHostWithoutSessionRestoration(const QStringList& arguments, const QProcessEnvironment& environment)
{
    return environment.contains(QStringLiteral("TOLVA_TEST_HOST")) && !arguments.contains(QStringLiteral("--uitest-session-restoration"));
}

// Needs the application object to exist: without it Qt has no arguments to give, and the override
// would go unnoticed.
bool isUnitTestHostWithoutSessionRestoration()
{
    return isUnitTestHostWithoutSessionRestoration(QCoreApplication::arguments(), QProcessEnvironment::systemEnvironment());
}

} // namespace Kavrello
