/*
 * Builds a KavrelloStore over temporary folders and surrounds it with fakes that record calls and
 * give preset answers. StoreWindow creates the fakes, passes the same shared pointers to the store
 * as its dependencies and keeps them public. A test sets a field such as closeAnswer or command,
 * acts on the store, and reads the recorded lists. Time comes from a fake timer source, which also
 * feeds the store's uptime, so nothing timed by it depends on the real clock.
 */
#pragma once

#include "Kavrello/Store/KavrelloStore.h"

#include "../Workspace/WorkspaceTestSupport.h"
#include "Marrowick/Core/TerminalEnvironment.h"
#include "EditorUI/Themes/EditorFontSettings.h"
#include "Settings/SettingsStore.h"

#include <QTemporaryDir>

namespace StoreTesting {

using namespace Kavrello;
using namespace TerminalDomain;

// A workbench that records what it was asked.
struct FakeWorkbench : KavrelloEditorWorkbenchInterface {
    // The two flags are independent: setting openTabs does not give the workbench an active tab.
    // Set both if the code under test asks both questions.
    bool openTabs = false;
    bool activeTab = false;
    // Tests compare these strings and their order exactly, so changing the text of an entry below
    // breaks the tests that name it.
    QStringList calls;

    bool hasOpenTabs() const override { return openTabs; }
    bool hasActiveTab() const override { return activeTab; }
    void focusFocusedGroup() override { calls.append("focusGroup"); }
    void focusActiveEditor() override { calls.append("focusActiveEditor"); }
    void saveActiveDocument() override { calls.append("save"); }
    void openFind() override { calls.append("openFind"); }
    void closeFind() override { calls.append("closeFind"); }
    void openGoToLine() override { calls.append("goToLine"); }
    void selectAdjacentTab(bool reverse) override { calls.append(reverse ? "previousTab" : "nextTab"); }
    void closeActiveTab() override { calls.append("closeTab"); }
    void goToDefinition() override { calls.append("definition"); }
    void findReferences() override { calls.append("references"); }
    void requestSectionReveal(const QString& path) override { calls.append("reveal:" + path); }
};

// An editor store with one workbench once an area is active.
struct FakeEditorStore : KavrelloEditorStoreInterface {
    FakeWorkbench workbench;
    // Turn this off to act as an editor store that has an area but no workbench.
    bool hasWorkbench = true;
    QStringList calls;
    // The three lists grow together in openFileInActiveArea, so the same index in each belongs to
    // the same call.
    QList<QUrl> opened;
    QList<std::optional<KavrelloOrderedTextRange>> openedSelections;
    QList<bool> openedByUser;

    // Returns null while no area is active. Otherwise it points to the member above, so the
    // pointer is good for as long as this object lives.
    KavrelloEditorWorkbenchInterface* activeWorkbench() override { return hasWorkbench && activeAreaID() ? &workbench : nullptr; }
    void cancelIndexing(const QString& reason) override { calls.append("cancel:" + reason); }
    // Keeps the path alone. The rest of the intent and the flag are dropped, so tests can count
    // requests per file but cannot tell them apart further.
    void updateIndexing(const KavrelloIndexingIntent& intent, bool) override { calls.append("index:" + intent.url.path()); }
    void openFileInActiveArea(const QUrl& file, const std::optional<KavrelloOrderedTextRange>& selection, bool user) override
    {
        opened.append(file);
        openedSelections.append(selection);
        openedByUser.append(user);
    }
    void open(const NavigationHistoryDomain::NavigationLocation&) override { calls.append("open"); }
    void recordActiveEditorLocation() override { calls.append("recordLocation"); }
    void setEditorThemeSelection(const QString& raw) override { calls.append("theme:" + raw); }
    void splitEditorRight() override { calls.append("splitRight"); }
    void splitEditorDown() override { calls.append("splitDown"); }

    // What the user answers about unsaved text before an area closes; ready when not set.
    std::optional<bool> closeAnswer;
    QList<std::optional<QUuid>> preparedCloses;
    // Answers before it returns and never uses the asker, so no dialog appears and a close is
    // settled within the call that began it. The area is recorded first, so refused closes are
    // listed too.
    void prepareToClose(const std::optional<QUuid>& area, UnsavedEditsAsker, std::function<void(bool)> done) override
    {
        preparedCloses.append(area);
        done(closeAnswer.value_or(true));
    }
};

struct FakeNavigator : KavrelloAgentsNavigatorInterface {
    // Mutable because agentResumeCommand is const and still records its call.
    mutable QStringList calls;
    QList<SessionHistoryEntry> entries;
    std::optional<ResumeCommand> command;
    QSet<TerminalPaneID> agentPanes;
    QList<AgentSession> agents;
    // The session each pane's agent reported, by pane id.
    QHash<QString, QString> sessions;

    void scheduleRefresh() override { calls.append("refresh"); }
    void rebuildAgents() override { calls.append("rebuild"); }
    void forgetKind(const TerminalPaneID& pane) override { calls.append("forget:" + pane.rawValue); }
    void setGoal(const QString& goal, const TerminalPaneID& pane) override { calls.append("goal:" + pane.rawValue + "=" + goal); }
    QList<SessionHistoryEntry> sessionHistoryEntries() const override { return entries; }
    // Gives the same command for whichever entry is passed. With no command set the result is
    // empty, which is how a test gets an entry that cannot be resumed.
    std::optional<ResumeCommand> resumeCommand(const SessionHistoryEntry&, bool fork) const override
    {
        if (!command)
            return std::nullopt;
        // Works on a copy, so the suffix does not pile up: "claude" becomes "claude --fork" on
        // each fork, and the stored command keeps its text.
        ResumeCommand result = *command;
        if (fork)
            result.commandLine += " --fork";
        return result;
    }
    bool paneRunsAgent(const TerminalPaneID& pane) const override { return agentPanes.contains(pane); }
    // A pane without a reported session gives an empty optional, not an empty string, so callers
    // can tell the two apart.
    std::optional<QString> paneSessionId(const TerminalPaneID& pane) const override
    {
        return sessions.contains(pane.rawValue) ? std::optional(sessions.value(pane.rawValue)) : std::nullopt;
    }
    QList<AgentSession> codingAgents() const override { return agents; }
    // Records the agent's id even when there is no command to return.
    std::optional<ResumeCommand> agentResumeCommand(const AgentSession& session) const override
    {
        calls.append("resumeAgent:" + session.id);
        return command;
    }
    void installHooks(AgentKind kind, const std::optional<TerminalPaneID>& pane) override
    {
        // The pane's part is added just when one is given, so a call without a pane ends after the
        // kind.
        calls.append("installHooks:" + rawValue(kind) + (pane ? ":" + pane->rawValue : QString()));
    }
};

struct FakePalette : KavrelloCommandPaletteStoreInterface {
    QList<CommandPaletteDomain::CommandPaletteMode> presented;
    QList<std::shared_ptr<CommandPalette::CommandPaletteItemProvider>> providers;
    // The sink and the dismiss handler are kept so that a test can call them itself, as the real
    // palette would on a choice or a dismissal.
    ActionSink sink;
    std::function<void()> onPureDismiss;
    QList<bool> fieldClaims;
    int refreshes = 0;

    void configure(QList<std::shared_ptr<CommandPalette::CommandPaletteItemProvider>> list, ActionSink actionSink) override
    {
        providers = std::move(list);
        sink = std::move(actionSink);
    }
    void present(CommandPaletteDomain::CommandPaletteMode mode) override { presented.append(mode); }
    void refreshSources() override { ++refreshes; }
    void setOnPureDismiss(std::function<void()> dismiss) override { onPureDismiss = std::move(dismiss); }
    void setShouldClaimFieldFocus(bool claim) override { fieldClaims.append(claim); }
};

struct FakeInstaller : ClaudePluginInstallerInterface {
    // Empty by default, meaning that no bundled version is known. A test that wants an update
    // offered has to set it.
    std::optional<QString> resourceVersion;
    std::optional<QString> failure;
    QList<RunningClaude> installs;

    std::optional<QString> resourcePluginVersion() const override { return resourceVersion; }
    std::expected<void, QString> install(const RunningClaude& running) override
    {
        // Recorded before the failure is looked at, so failed attempts count as well.
        installs.append(running);
        if (failure)
            return std::unexpected(*failure);
        return {};
    }
};

struct RecordingDiagnostics : KavrelloDiagnosticsInterface {
    // Events stay in the order they were recorded and nothing clears them. Tests read the latest
    // one or compare sizes before and after.
    std::vector<KavrelloDiagEvent> events;
    void record(const KavrelloDiagEvent& event) override { events.push_back(event); }
    QString exportFilePath() const override { return {}; }
    std::expected<void, QString> exportTo(const QString&) override { return {}; }

    template <typename Case>
    std::vector<Case> all() const
    {
        // Collects copies of the events of one case, oldest first, so back() is the latest and
        // size() is their number. The result does not follow events recorded later; call all()
        // again for those.
        std::vector<Case> found;
        for (const auto& event : events) {
            if (const Case* each = event.as<Case>())
                found.push_back(*each);
        }
        return found;
    }
};

// A window's store over temporary folders, bash shells, fake timers and recording neighbours.
struct StoreWindow {
    struct Options {
        // The session id and folder can be set from outside because the window's own folder goes
        // away with it. Two windows given the same values share one stored session.
        bool restores = false;
        QUuid session = QUuid::createUuid();
        QString sessionFolder;
        bool withPalette = true;
    };

    // Delegates instead of using a default argument, because the member initialisers of a nested
    // struct cannot be used there until the enclosing class is complete.
    StoreWindow()
        : StoreWindow(Options {})
    {
    }

    // The settings file path is built from home, which works because home is declared before
    // settings: members are initialised in the order of their declaration, not of this list.
    explicit StoreWindow(Options options)
        : settings(home.filePath("settings.json"))
    {
        KavrelloStore::Dependencies dependencies;
        dependencies.cwdURL = QUrl::fromLocalFile(home.path() + "/");
        dependencies.focusCoordinator = coordinator;
        dependencies.focusRegistry = std::make_shared<FocusManagement::FocusRegistry>();
        dependencies.restoresSession = options.restores;
        dependencies.sessionID = options.session;
        dependencies.shell = Terminal::LoginShell::fromEnvironment(Marrowick::processEnvironment(), home.path().toStdString(), "tester");
        // The shell is first taken from the environment and then fixed to bash without its startup
        // files, so a developer's own shell and configuration do not affect the tests.
        dependencies.shell.executable = "/bin/bash";
        dependencies.shell.execName = "bash";
        dependencies.shell.arguments = { "--norc", "--noprofile" };
        dependencies.timers = timers;
        // An empty option means the window's own temporary folder.
        dependencies.persistence.directory = options.sessionFolder.isEmpty() ? sessions.path() : options.sessionFolder;
        dependencies.editorStore = editor;
        dependencies.navigator = navigator;
        // Without the palette the dependency keeps its default value.
        if (options.withPalette)
            dependencies.commandPaletteStore = palette;
        dependencies.pluginInstaller = installer;
        dependencies.diagnostics = diagnostics;
        // The settings and the font settings are passed as plain pointers to members of this
        // window, so they must outlive the store.
        dependencies.settings = &settings;
        dependencies.editorFontSettings = &editorFont;
        dependencies.homeDirectory = home.path();
        // Turns the fake clock's milliseconds into seconds, so 650 becomes 0.65. The lambda holds
        // this window's address, so the window must stay where it was built.
        dependencies.uptime = [this] { return double(timers->now()) / 1000; };
        // Tests pass click events to the store themselves, so no monitor of the application's
        // events is needed.
        dependencies.installsClickMonitor = false;
        store = std::make_unique<KavrelloStore>(std::move(dependencies));
    }

    KavrelloWorkspaceStore& workspaces() const { return store->workspaceStore(); }
    // Needs an active area. The answer follows whichever area is active at the time of the call,
    // so copy an id before creating or switching areas.
    const KavrelloWorkspaceArea& active() const { return *workspaces().activeWorkspaceArea(); }
    // Also needs a focused pane in the active area, since the optional is dereferenced unchecked.
    TerminalPaneID focusedPane() const { return *active().terminalLayout.focusedPaneID; }
    std::optional<KavrelloFocusTarget> focused() const { return coordinator->focusedTarget(); }

    // The order of these members matters: the folders come before the settings stored in them, and
    // the settings before the font settings that refer to them.
    QTemporaryDir home;
    QTemporaryDir sessions;
    Settings::SettingsStore settings;
    EditorUI::EditorFontSettings editorFont { settings };
    std::shared_ptr<WorkspaceTesting::FakeTimerSource> timers = std::make_shared<WorkspaceTesting::FakeTimerSource>();
    std::shared_ptr<KavrelloFocusCoordinator> coordinator = std::make_shared<KavrelloFocusCoordinator>();
    std::shared_ptr<FakeEditorStore> editor = std::make_shared<FakeEditorStore>();
    std::shared_ptr<FakeNavigator> navigator = std::make_shared<FakeNavigator>();
    std::shared_ptr<FakePalette> palette = std::make_shared<FakePalette>();
    std::shared_ptr<FakeInstaller> installer = std::make_shared<FakeInstaller>();
    std::shared_ptr<RecordingDiagnostics> diagnostics = std::make_shared<RecordingDiagnostics>();
    // Declared last, so it is destroyed first, while the folders, settings and fakes it uses still
    // exist.
    std::unique_ptr<KavrelloStore> store;
};

} // namespace StoreTesting
