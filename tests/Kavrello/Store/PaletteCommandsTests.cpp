/*
 * Checks how the store feeds the command palette and carries out what is picked there. A static
 * list of items pairs each command identifier with a title and a shortcut hint, and the store
 * later turns the identifier string back into an action. The tests compare the list by position,
 * run identifiers against a test window, and read the effects from its workspace store or from the
 * calls recorded by its editor and navigator. The last test covers static helpers for pane titles,
 * split keys, text ranges and folder checks, and the test-host check.
 */
#include "StoreTestSupport.h"

#include "Kavrello/Keys/KavrelloKeyBinding.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using namespace StoreTesting;
using namespace CommandPaletteDomain;
using C = KavrelloCommand;
using NavigationHistoryDomain::NavigationSelection;

// The list is checked by position: 21 general commands, then five hook installers from index 21
// and seven editor themes from index 26, 33 in all. Adding or moving an item shifts the indexes
// below.
TEST(KavrelloPaletteCommands, StaticItems)
{
    const QList<CommandPaletteItem> items = KavrelloStore::staticPaletteItems();
    ASSERT_EQ(items.size(), 33);
    QSet<QString> ids;
    for (const CommandPaletteItem& item : items) {
        ids.insert(item.id.rawValue);
        // Null when the action is of another kind, so the assertion has to come before the pointer
        // is used.
        const auto* run = item.action.asRunCommand();
        ASSERT_TRUE(run);
        // The item's id is the command identifier behind a "command:" prefix; the bare identifier
        // is what runPaletteCommand takes.
        EXPECT_EQ(item.id.rawValue, "command:" + run->invocation.id.rawValue);
        EXPECT_EQ(run->invocation.title, item.title);
        EXPECT_EQ(item.kind, CommandPaletteItemKind::command);
        // Hints are Linux chords: no macOS key symbol survives.
        if (item.shortcutHint) {
            for (const QChar symbol : QStringView(u"⌘⌥⌃⇧⇥"))
                EXPECT_FALSE(item.shortcutHint->contains(symbol)) << item.title.toStdString() << " " << item.shortcutHint->toStdString();
        }
    }
    EXPECT_EQ(ids.size(), 33) << "ids are unique";

    EXPECT_EQ(items[1].title, "New Terminal");
    // The expected text comes from the key binding itself; the literal stands in where the binding
    // has no display text.
    EXPECT_EQ(items[1].shortcutHint, KavrelloKeyBinding::shortcutDisplay(C::OpenTerminal {}).value_or("Ctrl+Shift+N"))
        << "New Terminal shows its own chord, not New Window's";
    EXPECT_NE(items[1].shortcutHint, (KavrelloKeyChord { QStringLiteral("n"), std::nullopt, true }.displayString()));
    EXPECT_EQ(items[2].shortcutHint, KavrelloKeyBinding::shortcutDisplay(C::SplitTerminal { TerminalSplitAxis::vertical }).value_or("Ctrl+D"));
    EXPECT_EQ(items[0].shortcutHint, KavrelloKeyBinding::shortcutDisplay(C::CreateWorkspaceArea {}));
    // A command without a chord has no hint at all, rather than an empty one.
    EXPECT_EQ(items[8].shortcutHint, std::nullopt);
    EXPECT_EQ(items[0].subtitle, "Tolva");
    EXPECT_EQ(items[0].detail, "Command");

    // The agents whose hooks no running agent has to offer first.
    QStringList hooks;
    for (qsizetype at = 21; at < 26; ++at)
        hooks.append(items[at].title + " " + items[at].id.rawValue);
    EXPECT_EQ(hooks, (QStringList { "Install Hooks for Codex command:kavrello.hooks.install.codex",
                         "Install Hooks for Gemini command:kavrello.hooks.install.gemini",
                         "Install Hooks for Cursor command:kavrello.hooks.install.cursor", "Install Hooks for Grok command:kavrello.hooks.install.grok",
                         "Install Hooks for Kiro command:kavrello.hooks.install.kiro" }));

    const CommandPaletteItem& tokyo = items[26 + 3];
    EXPECT_EQ(tokyo.id.rawValue, "command:kavrello.editorTheme.tokyoNight");
    EXPECT_EQ(tokyo.title, "Editor Theme: Tokyo Night");
    EXPECT_EQ(tokyo.subtitle, "Editor Dark");
    // The theme's name travels twice, as the payload and as the end of the identifier. Running the
    // identifier with no payload also works, as a later test does.
    EXPECT_EQ(tokyo.action.asRunCommand()->invocation.payload, "tokyoNight");
    EXPECT_EQ(items[26].subtitle, "Editor Appearance");
    EXPECT_EQ(items[27 + 4].subtitle, "Editor Light") << "GitHub Light";
}

TEST(KavrelloPaletteCommands, HintsShowTheChordsThatWorkWhereThePaletteWasOpened)
{
    const QList<CommandPaletteItem> elsewhere = KavrelloStore::staticPaletteItems(KavrelloKeyContext::none);
    const QList<CommandPaletteItem> terminal = KavrelloStore::staticPaletteItems(KavrelloKeyContext::terminal);
    struct Row {
        const char* title;
        const char* elsewhere;
        const char* terminal;
    };
    // In a terminal a window chord takes Shift, and one that has Shift already takes Alt too.
    const Row rows[] = {
        { "Split Right", "Ctrl+D", "Ctrl+Shift+D" },
        { "Split Down", "Ctrl+Shift+D", "Ctrl+Alt+Shift+D" },
        { "New Workspace Area", "Ctrl+T", "Ctrl+Shift+T" },
    };
    for (const Row& row : rows) {
        const auto named = [&](const QList<CommandPaletteItem>& items) {
            return std::ranges::find_if(items, [&](const CommandPaletteItem& item) { return item.title == QLatin1String(row.title); })->shortcutHint;
        };
        EXPECT_EQ(named(elsewhere), QString::fromLatin1(row.elsewhere)) << row.title;
        EXPECT_EQ(named(terminal), QString::fromLatin1(row.terminal)) << row.title;
    }
    // Ctrl+Shift+N is New Window in a terminal.
    EXPECT_EQ(elsewhere[1].shortcutHint, "Ctrl+Shift+N");
    EXPECT_NE(terminal[1].shortcutHint, "Ctrl+Shift+N");

    // The window's palette takes the place it was opened from: a pane, or anywhere else.
    StoreWindow window;
    // Focus is set before the palette opens, because the context reflects the place that had it at
    // that moment.
    window.coordinator->requestFocus(KavrelloFocusTarget::terminalPane(*window.active().terminalLayout.focusedPaneID));
    window.coordinator->paletteWillOpen(std::nullopt);
    EXPECT_EQ(window.store->paletteChordContext(), KavrelloKeyContext::terminal);
    window.coordinator->paletteDidClose();
    window.coordinator->requestFocus(KavrelloFocusTarget::leftPanel());
    window.coordinator->paletteWillOpen(std::nullopt);
    EXPECT_EQ(window.store->paletteChordContext(), KavrelloKeyContext::none);
}

// All steps share one window, so each builds on the state the earlier ones left: the workspace
// created midway stays active until an agent is revealed in the first one.
TEST(KavrelloPaletteCommands, IdentifiersRunTheirCommands)
{
    StoreWindow window;
    KavrelloStore& store = *window.store;
    int themeChanges = 0;
    QObject::connect(&window.workspaces(), &KavrelloWorkspaceStore::themeModeChanged, [&] { ++themeChanges; });
    store.runPaletteCommand("kavrello.theme.dark", std::nullopt);
    store.runPaletteCommand("kavrello.theme.dark", std::nullopt);
    EXPECT_EQ(window.workspaces().themeMode(), ShellDomain::ShellThemeMode::dark);
    EXPECT_EQ(themeChanges, 1) << "the same theme again notifies nobody";
    // Neither a capital letter nor a trailing space is forgiven, so the theme stays dark.
    store.runPaletteCommand("Kavrello.theme.light", std::nullopt);
    store.runPaletteCommand("kavrello.theme.light ", std::nullopt);
    EXPECT_EQ(window.workspaces().themeMode(), ShellDomain::ShellThemeMode::dark) << "exact identifiers only";

    store.runPaletteCommand("kavrello.terminal.splitDown", std::nullopt);
    // The axis is that of the dividing line: splitting down puts a horizontal line between two
    // panes, one above the other.
    EXPECT_EQ(window.active().terminalLayout.root->asSplit()->axis, TerminalSplitAxis::horizontal);
    store.runPaletteCommand("kavrello.panel.toggleLeft", std::nullopt);
    EXPECT_TRUE(window.workspaces().shellLayout().leftPanel.isVisible);
    store.runPaletteCommand("kavrello.workspace.new", std::nullopt);
    EXPECT_EQ(window.workspaces().workspaceAreas().size(), 2);

    store.runPaletteCommand("kavrello.editorTheme.tokyoNight", std::nullopt);
    store.runPaletteCommand("kavrello.editorTheme.vscode:monokai", std::nullopt);
    // The prefix alone names no theme. Like the vscode: name above, it never reaches the editor,
    // which records tokyoNight alone.
    store.runPaletteCommand("kavrello.editorTheme.", std::nullopt);
    EXPECT_EQ(window.editor->calls.filter("theme:"), QStringList { "theme:tokyoNight" });

    store.runPaletteCommand("kavrello.editor.goToDefinition", std::nullopt);
    EXPECT_EQ(window.editor->workbench.calls, QStringList { "definition" });
    window.editor->hasWorkbench = false;
    store.runPaletteCommand("kavrello.editor.findReferences", std::nullopt);
    EXPECT_EQ(window.editor->workbench.calls, QStringList { "definition" }) << "no workbench: nothing";

    // A pane of the first workspace, while the one just created is active. Without a payload the
    // reveal command has no pane to go to and changes nothing; with this id it activates the
    // workspace that holds the pane.
    const TerminalPaneID first = window.workspaces().workspaceAreas().first().terminalLayout.root->paneIDs().first();
    store.runPaletteCommand("kavrello.agent.reveal", std::nullopt);
    EXPECT_NE(window.active().id, window.workspaces().workspaceAreas().first().id);
    store.runPaletteCommand("kavrello.agent.reveal", first.rawValue);
    EXPECT_EQ(window.active().id, window.workspaces().workspaceAreas().first().id);

    // The palette's action reaches the dispatcher through the bus given at configuration.
    auto bus = KavrelloCommandBus::create();
    std::vector<KavrelloCommand> sent;
    bus->registerHandler([&](const KavrelloCommand& command) {
        sent.push_back(command);
        return AppMessagingDomain::AppCommandHandlingResult::handled;
    });
    store.configureCommandPalette(bus);
    ASSERT_EQ(window.palette->providers.size(), 5);
    // The sink takes the picked action, and the bus handler receives it wrapped in a command. The
    // wait runs the event loop, so delivery need not happen inside this call.
    window.palette->sink(CommandPaletteAction::openFile("/x"));
    ASSERT_TRUE(Testing::processEventsUntil([&] { return !sent.empty(); }));
    EXPECT_EQ(sent[0], KavrelloCommand(C::CommandPaletteAction { CommandPaletteAction::openFile("/x") }));
    // All 33 items come back although "x" is not in every title: this source does not filter by
    // the text.
    const auto staticItems = window.palette->providers[2]->items({ "x", CommandPaletteMode::commands }).result();
    EXPECT_EQ(staticItems.size(), 33);

    // The fourth source lists the navigator's live agents; picking one reveals its pane.
    AgentSession agent;
    agent.id = first.rawValue;
    agent.paneID = first;
    agent.kind = AgentKind::codex;
    agent.cwd = QUrl::fromLocalFile("/work/api");
    window.navigator->agents = { agent };
    const auto agents = window.palette->providers[3]->items({ QString(), CommandPaletteMode::agents }).result();
    ASSERT_EQ(agents.size(), 1);
    // The title joins the agent's kind with the last component of its working folder.
    EXPECT_EQ(agents[0].title, "Codex — api");
    // The pane id is the payload of both actions, so revealing and resuming find the agent through
    // its pane.
    EXPECT_EQ(agents[0].action, CommandPaletteAction::runCommand({ { "kavrello.agent.reveal" }, "Codex", first.rawValue }));
    EXPECT_EQ(agents[0].secondaryAction, CommandPaletteAction::runCommand({ { "kavrello.agent.resume" }, "Resume Codex", first.rawValue }));
    // The same agent is still live, but this source answers nothing in the files mode.
    EXPECT_TRUE(window.palette->providers[3]->items({ QString(), CommandPaletteMode::files }).result().isEmpty());

    // Resuming it asks the navigator for its folder's latest session; the hooks commands go to the
    // navigator's banners, for the agent of the focused pane.
    window.navigator->calls.clear();
    store.runPaletteCommand("kavrello.agent.resume", first.rawValue);
    // An unknown pane here and an unknown agent name below leave no call behind, so two entries
    // remain from four commands.
    store.runPaletteCommand("kavrello.agent.resume", "no-such-pane");
    store.runPaletteCommand("kavrello.hooks.install.kiro", std::nullopt);
    store.runPaletteCommand("kavrello.hooks.install.nobody", std::nullopt);
    EXPECT_EQ(window.navigator->calls, (QStringList { "resumeAgent:" + first.rawValue, "installHooks:kiro:" + first.rawValue }));
}

TEST(KavrelloPaletteCommands, SmallFunctions)
{
    // The leading symbol is dropped first. The bare "Claude Code" that remains counts as no title,
    // while "npm run build" below is kept; a text of bullets alone leaves nothing.
    EXPECT_EQ(KavrelloStore::paneTitle("\u2733 Claude Code"), std::nullopt);
    EXPECT_EQ(KavrelloStore::paneTitle("\u280b npm run build"), "npm run build");
    EXPECT_EQ(KavrelloStore::paneTitle("\u2022\u2022\u2022"), std::nullopt);
    EXPECT_EQ(KavrelloStore::paneTitle(QString(200, u'x')), QString(80, u'x'));
    // This is 82 code units but 81 clusters, as the letter and its combining accent count as one.
    // The cut after 80 clusters keeps the accent and drops the x.
    EXPECT_EQ(KavrelloStore::paneTitle(QString(79, u'a') + "e\u0301x"), QString(79, u'a') + "e\u0301") << "clusters, not code units";
    // The first letter is a surrogate pair in UTF-16. It has to be read as one letter, or it would
    // be stripped like a leading symbol.
    EXPECT_EQ(KavrelloStore::paneTitle("\U0001D400bc"), "\U0001D400bc");

    // D lies below a row of A, B and C, where B and C share a nested split of their own. The two
    // vertical splits let the lookups below tell the inner from the outer.
    const TerminalLayoutNode tree = TerminalLayoutNode::split(TerminalSplitAxis::horizontal,
        TerminalLayoutNode::split(TerminalSplitAxis::vertical, TerminalLayoutNode::pane("A"),
            TerminalLayoutNode::split(TerminalSplitAxis::vertical, TerminalLayoutNode::pane("B"), TerminalLayoutNode::pane("C"))),
        TerminalLayoutNode::pane("D"));
    // A key is the axis and the panes of both sides, so it depends on the split's content and not
    // on its position in the tree.
    EXPECT_EQ(KavrelloStore::splitRatioKey(TerminalSplitAxis::vertical, TerminalLayoutNode::pane("p1"), TerminalLayoutNode::pane("p2")),
        "vertical:p1|p2");
    // Left and right look for a vertical split, up and down for a horizontal one. B is already the
    // left pane of its split, yet left still finds it: the direction picks the axis, not the side.
    EXPECT_EQ(KavrelloStore::splitRatioKey("B", KavrelloResizeDirection::left, tree), "vertical:B|C") << "the innermost split wins";
    // A is outside the inner split, so the outer one answers, with B and C listed together on its
    // far side.
    EXPECT_EQ(KavrelloStore::splitRatioKey("A", KavrelloResizeDirection::right, tree), "vertical:A|B,C");
    EXPECT_EQ(KavrelloStore::splitRatioKey("B", KavrelloResizeDirection::up, tree), "horizontal:A,B,C|D");
    // A pane that is not in the tree has no split to resize.
    EXPECT_EQ(KavrelloStore::splitRatioKey("Z", KavrelloResizeDirection::up, tree), std::nullopt);

    using R = KavrelloOrderedTextRange;
    // The ends are two pairs, put in order by the first number and then by the second: (5, 10) and
    // (2, 4) swap places. The next case ties on 3, so 2 goes before 8.
    EXPECT_EQ(KavrelloStore::orderedTextRange(NavigationSelection::Range { 5, 10, 2, 4 }), (R { 2, 4, 5, 10 }));
    EXPECT_EQ(KavrelloStore::orderedTextRange(NavigationSelection::Range { 3, 8, 3, 2 }), (R { 3, 2, 3, 8 }));
    // Numbers below 1 are raised to 1, and a single position becomes a range that starts and ends
    // there.
    EXPECT_EQ(KavrelloStore::orderedTextRange(NavigationSelection::Text { 0, -3 }), (R { 1, 1, 1, 1 }));
    EXPECT_EQ(KavrelloStore::orderedTextRange(NavigationSelection::Item { "x" }), std::nullopt);

    QTemporaryDir folder;
    EXPECT_TRUE(KavrelloStore::isDirectory(QUrl::fromLocalFile(folder.path())));
    // Nothing exists at this path, so the trailing slash decides; the same path without it is no
    // folder.
    EXPECT_TRUE(KavrelloStore::isDirectory(QUrl::fromLocalFile(folder.filePath("missing/"))));
    EXPECT_FALSE(KavrelloStore::isDirectory(QUrl::fromLocalFile(folder.filePath("missing"))));

    QProcessEnvironment host;
    host.insert("TOLVA_TEST_HOST", "");
    EXPECT_TRUE(isUnitTestHostWithoutSessionRestoration({ "tolva" }, host));
    // The command line flag wins over the environment variable, and without the variable, as in
    // the next case, the answer is false as well.
    EXPECT_FALSE(isUnitTestHostWithoutSessionRestoration({ "tolva", "--uitest-session-restoration" }, host));
    EXPECT_FALSE(isUnitTestHostWithoutSessionRestoration({ "tolva" }, QProcessEnvironment()));
    EXPECT_TRUE(isUnitTestHostWithoutSessionRestoration()) << "every test main sets it";
}

} // namespace
} // namespace Kavrello
