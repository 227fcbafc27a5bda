/*
 * Assembles one window's objects in its constructor and ends its outside registrations in
 * dispose(). The order matters: the session claim settles the id and whether state is restored,
 * the bus precedes the panel model, and the panel model and palette precede the store. Key
 * handling follows, as it needs the store, the panel and the bus. Callbacks installed along the
 * way reach these objects through QPointer or weak_ptr, so they find nothing to act on once the
 * window is gone. Automation fixtures and setting overrides come last.
 */
#include "Kavrello/Window/KavrelloRootContext.h"

#include "CommandPalette/CommandPaletteStore.h"
#include "Kavrello/Store/KavrelloCommandPaletteStoreAdapter.h"

#include "Kavrello/Editor/KavrelloEditorStore.h"
#include "Kavrello/Desktop/KavrelloExternalOpener.h"
#include "Kavrello/Desktop/KavrelloFileManager.h"
#include "Kavrello/Toasts/KavrelloToastCenterAdapter.h"
#include "Kavrello/SidebarModel/KavrelloWorkspacePanelModel.h"

#include "Kavrello/Agents/AgentKind.h"
#include "Kavrello/Agents/ClaudePluginInstaller.h"
#include "Kavrello/Agents/ClaudeSessionLookup.h"
#include "Kavrello/Diagnostics/KavrelloDiagnostics.h"
#include "Kavrello/Window/KavrelloNavigatorFactory.h"
#include "Kavrello/Keys/KavrelloKeyBindingExecutor.h"
#include "Kavrello/Automation/InterfaceTestSetUp.h"
#include "Kavrello/Automation/KavrelloWorkspaceFixtures.h"
#include "Kavrello/Keys/KavrelloKeyboardShortcutHandler.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "Kavrello/Workspace/WindowSessionCoordinator.h"

#include "Notifications/KavrelloToastCenter.h"
#include "Settings/SettingsStore.h"
#include "Shell/DeferredFocus.h"
#include "TerminalDomain/StandardizedUrl.h"
#include "WorktreeActivity/WorktreeActivityStore.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QJsonObject>


namespace Kavrello {

// Refusals are tested first. A plain launch with a saved session gives true; the same launch with
// shouldResetState gives false before the arguments are looked at; an automation launch with a
// saved session gives true only if isSessionRestorationUITest is set.
bool KavrelloRootContext::restoreDecision(bool hasSavedSession, const KavrelloLaunchConfiguration& configuration,
    const QStringList& arguments, const QProcessEnvironment& environment)
{
    if (!hasSavedSession || configuration.shouldResetState)
        return false;
    if (isUnitTestHostWithoutSessionRestoration(arguments, environment))
        return false;
    return configuration.isAutomationLaunch() ? configuration.isSessionRestorationUITest : true;
}

QJsonObject KavrelloRootContext::automationSettingsOverrides(const KavrelloLaunchConfiguration& configuration)
{
    return interfaceTestSettings(configuration);
}

void KavrelloRootContext::setUpAutomationFixture()
{
    const KavrelloLaunchConfiguration& c = configuration_;
    if (!c.workspaceRootURL)
        return;
    const QUrl& root = *c.workspaceRootURL;
    // Anything other than light or dark becomes system. Only the editor performance and real
    // project branches below use the theme.
    const ShellDomain::ShellThemeMode theme = c.uiTestTheme == KavrelloLaunchConfiguration::AutomationTheme::light ? ShellDomain::ShellThemeMode::light
        : c.uiTestTheme == KavrelloLaunchConfiguration::AutomationTheme::dark                                   ? ShellDomain::ShellThemeMode::dark
                                                                                                                : ShellDomain::ShellThemeMode::system;
    // Only the first mode that applies sets the window up; the fixture's folders are written
    // first, as the stores never write test fixtures themselves.
    const QString folder = TerminalDomain::standardizedUrl(root).toLocalFile();
    // These two modes share one fixture. The order of the branches settles overlaps: with
    // isGitDiffUITest and isTerminalBlocksUITest both set, only the git diff fixture is made.
    if (c.isKeyboardNavigationUITest || c.isLayoutPersistenceUITest) {
        KavrelloWorkspaceFixtures::writeKeyboardNavigationFixture(folder);
        store_->resetKeyboardNavigationFixture(root);
    } else if (c.isGitDiffUITest) {
        KavrelloWorkspaceFixtures::writeGitDiffFixture(folder);
        store_->resetGitDiffFixture(root);
    } else if (c.isEditorPerformanceUITest) {
        store_->resetEditorPerformanceFixture(root, c.editorPerformanceOpenFiles, theme);
    } else if (c.isRealProjectUITest) {
        store_->resetRealProjectFixture(root, theme);
    } else if (c.isTerminalBlocksUITest) {
        KavrelloWorkspaceFixtures::writeTerminalBlocksFixture(folder);
        store_->resetTerminalBlocksFixture(root);
    }
}

// The options are taken by value and emptied along the way: configuration and diagnostics are
// moved out in the initialisers, so the body must read configuration_ and diagnostics_ instead. A
// null sessions or diagnostics option selects the shared one.
KavrelloRootContext::KavrelloRootContext(Options options, QObject* parent)
    : QObject(parent)
    , configuration_(std::move(options.configuration))
    , sessions_(options.sessions != nullptr ? *options.sessions : WindowSessionCoordinator::shared())
    , windowDisposables_(std::make_unique<Lifecycle::DisposableStore>(QStringLiteral("KavrelloRootContext")))
    , diagnostics_(options.diagnostics ? std::move(options.diagnostics) : KavrelloDiagnostics::shared())
{
    // Every window of a resetting launch starts from an empty list of windows.
    if (configuration_.shouldResetState && !sessions_.skipsPersistence())
        sessions_.resetSavedSessions();

    focusCoordinator_ = std::make_shared<KavrelloFocusCoordinator>();
    commandBus_ = KavrelloCommandBus::create();
    focusRegistry_ = std::make_shared<FocusManagement::FocusRegistry>();

    // Claimed after the reset above, so a resetting launch claims from the emptied list. The claim
    // gives the id handed to the store, and its restores flag is the saved-session input to
    // restoreDecision.
    const WindowSessionLedger::Claim claim = sessions_.claimWindowSession();
    sessionID_ = claim.id;
    isLaunchWindow_ = claim.isFirstWindow;

    const QUrl folder = configuration_.workspaceRootURL.value_or(QUrl::fromLocalFile(QDir::homePath()));
    restoresSession_ = restoreDecision(claim.restores, configuration_, options.arguments, options.environment);

    // Made before the panel model and the navigator factory, which must share this one instance.
    worktreeActivityStore_ = std::make_shared<WorktreeActivity::WorktreeActivityStore>(
        WorktreeActivity::WorktreeActivityStore::defaultFilePath(), [] { return QDateTime::currentDateTimeUtc(); }, options.timers);

    // The right panel's model: before the store, after the bus it sends on.
    KavrelloWorkspacePanelModel::Options panel;
    panel.rootCommandBus = commandBus_;
    panel.usesKeyboardNavigationFixtures = configuration_.isKeyboardNavigationUITest || configuration_.isLayoutPersistenceUITest;
    panel.rootsUpdateDebounceMilliseconds = 200;
    panel.timers = options.timers;
    panel.git.executable = options.gitExecutable;
    panel.worktreeActivity = worktreeActivityStore_;
    panel.platform.copyPath = [](const QString& path) {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(path);
    };
    panel.platform.revealInFileManager = [](const QUrl& url) { KavrelloFileManager::reveal(url); };
    panel.platform.showFileFailure = [](const QString& failed, const QString& reason) {
        Notifications::KavrelloToastCenter::shared().notify(failed, reason, QStringLiteral("exclamationmark.triangle"), QColor(), nullptr);
    };
    // Each call makes a new DeferredFocus, and the closure it returns asks that same object later
    // whether focus may be taken, so two pending operations don't share one.
    panel.platform.noteKeyboard = [] { return [keyboard = Shell::DeferredFocus()] { return keyboard.allowsGrab(); }; };
    workspacePanelModel_ = std::make_shared<KavrelloWorkspacePanelModel>(std::move(panel));

    KavrelloStore::Dependencies dependencies;
    dependencies.cwdURL = folder;
    dependencies.focusCoordinator = focusCoordinator_;
    dependencies.focusRegistry = focusRegistry_;
    dependencies.restoresSession = restoresSession_;
    // A window running one program ends with its last workspace, so there the last one must not be
    // replaced.
    dependencies.replacesLastWorkspace = !options.runsOneProgram;
    dependencies.sessionID = sessionID_;
    dependencies.shell = std::move(options.shell);
    // The timers are still copied from options here and for the palette. They are moved into
    // dependencies a few lines on, after which dependencies.timers has to be read instead.
    dependencies.navigatorFactory = workspaceNavigatorFactory(options.timers, worktreeActivityStore_);
    commandPaletteStore_ = std::make_unique<CommandPalette::CommandPaletteStore>(CommandPaletteDomain::CommandPaletteState(),
        QList<CommandPalette::CommandPaletteStore::Provider> {}, std::nullopt, options.timers);
    // The adapter is built on a reference to the palette, which this context keeps owning.
    // commandPaletteStore_ is declared before store_, so it is destroyed after the store; swapping
    // the two members would break that.
    dependencies.commandPaletteStore = std::make_shared<KavrelloCommandPaletteStoreAdapter>(*commandPaletteStore_);
    dependencies.timers = std::move(options.timers);
    dependencies.persistence.directory = sessions_.directory();
    dependencies.persistence.disabled = sessions_.skipsPersistence();
    KavrelloEditorStore::Options editor;
    editor.settings = options.settings;
    editor.timers = dependencies.timers;
    dependencies.editorStore = std::make_shared<KavrelloEditorStore>(std::move(editor));
    dependencies.diagnostics = diagnostics_;
    KavrelloKeyboardShortcutHub& hub = options.hub != nullptr ? *options.hub : KavrelloKeyboardShortcutHub::shared();
    // The switcher's commit fallback asks whether Control is still down; the hub sees the keys.
    dependencies.isControlHeld = [hub = QPointer<KavrelloKeyboardShortcutHub>(&hub)] { return hub && hub->isControlHeld(); };
    dependencies.pluginInstaller = std::make_shared<ClaudePluginInstaller>(ClaudePluginInstaller::Options { QDir::homePath() });
    const auto toasts = std::make_shared<KavrelloToastCenterAdapter>();
    dependencies.toasts = toasts;
    // Consumes the dependencies, so everything the store needs must be set by now. The hooks
    // installed below need a live store and therefore come after.
    store_ = std::make_unique<KavrelloStore>(std::move(dependencies));
    // The editor shows its active file in the Files tab while the panel's model lives.
    store_->editorStore().setWorkspacePanelRevealHandler([panel = std::weak_ptr<KavrelloWorkspacePanelModel>(workspacePanelModel_)](const QUrl& url) {
        if (const auto model = panel.lock())
            model->reveal(url);
    });
    // A diff opened from the panel shows its file as git sees it now, in whichever area keeps it.
    workspacePanelModel_->setComparisonRefresher([store = QPointer<KavrelloStore>(store_.get())](const EditorDomain::EditorComparisonDocument& document) {
        return store && store->editorStore().refreshComparison(document);
    });
    installAgentInfoProvider();
    installWorktreesPanelActions();
    // Only the window opened for a hand-off takes it; a window opened for another reason (or
    // reopened at launch) adopts nothing.
    if (options.handoffTicket) {
        // When nothing is found for the ticket, the window keeps the state it already has.
        if (auto handoff = TerminalPaneRelocationCoordinator::shared().take(*options.handoffTicket))
            store_->adoptHandoff(std::move(*handoff));
    }

    // Keys: the binding executor and the window's front door, registered with the one hub.
    keyExecutor_ = std::make_shared<KavrelloKeyBindingExecutor>(store_->keyBindingStore(), QPointer<KavrelloFocusCoordinator>(focusCoordinator_.get()),
        std::weak_ptr<KavrelloWorkspacePanelModelInterface>(workspacePanelModel_), commandBus_, toasts);
    keyHandler_ = std::make_shared<KavrelloKeyboardShortcutHandler>(keyExecutor_, commandBus_, diagnostics_, toasts);
    // The registration is kept in a member for keyboardRegistration() and also added to the
    // disposables, so dispose() can end it while this object still exists.
    keyboardRegistration_ = hub.registerHandler(keyHandler_);
    windowDisposables_->add(keyboardRegistration_);
    // The bus is held weakly so that the disposables don't prolong its life; if it is already gone
    // there is nothing left to finish.
    windowDisposables_->add(QStringLiteral("internalEventBus.cancelAll"),
        [events = std::weak_ptr<KavrelloInternalEventBus>(store_->internalEventBus())] {
            if (const auto bus = events.lock())
                bus->finishAll();
        });

    // The newest window's events are the ones mirrored.
    diagnostics_->followInternalEvents(store_->internalEventBus());
    diagnostics_->startSampler();
    diagnostics_->record(KavrelloDiagEvent::Note { QStringLiteral("RootContext.init completed") });

    // Each fixture mode resets the store, so this can't run before store_ is made.
    setUpAutomationFixture();
    if (const QJsonObject overrides = automationSettingsOverrides(configuration_); !overrides.isEmpty())
        (options.settings != nullptr ? *options.settings : Settings::SettingsStore::standard()).applyLaunchOverrides(overrides);
    if (configuration_.shouldSeedThemeFixture && configuration_.workspaceRootURL)
        seedThemeFixtures(configuration_.workspaceRootURL->toLocalFile());
}

void KavrelloRootContext::installAgentInfoProvider()
{
    // Each pane is saved with the agent it runs, and Claude Code and Codex with the session a
    // relaunch resumes. Asked at every session snapshot; the lookup keeps what it parsed.
    const QPointer<KavrelloStore> store(store_.get());
    // One lookup serves all calls of the provider. Made inside the lambda, it would start empty
    // for each pane and parse again.
    const auto lookup = std::make_shared<ClaudeSessionLookup>(QDir::homePath());
    store_->workspaceStore().setAgentInfoProvider([store, lookup](const TerminalDomain::TerminalPaneID& pane) {
        std::optional<KavrelloWorkspaceStore::AgentInfo> info;
        if (!store)
            return info;
        const AgentKind kind = detectAgentKind(store->terminalProcesses().foregroundProcessName(pane));
        const auto session = store->resumableAgentSession(pane, kind, *lookup, QDir::homePath());
        // A null store has already returned nullopt. From here a pane without a resumable session
        // gets its kind, no id and fork false; a pane with one gets its kind, that id and the
        // session's own fork flag. The && keeps fork from being read off an empty session.
        info = KavrelloWorkspaceStore::AgentInfo { session ? std::optional(session->id) : std::nullopt, rawValue(kind), session && session->fork };
        return info;
    });
}

void KavrelloRootContext::installWorktreesPanelActions()
{
    const QPointer<KavrelloStore> store(store_.get());
    // Bound by reference so that the assignments below fill the panel model's own actions; a copy
    // would leave them unset.
    WorktreesPanelActions& actions = workspacePanelModel_->worktreeStore().actions;
    // The navigator is asked for inside the callback, so installing the actions doesn't cause it
    // to be made during construction.
    actions.liveAgents = [store] { return store ? store->workspaceNavigator().liveWorktreeAgents() : QList<WorktreeLiveAgent> {}; };
    actions.reveal = [store](const TerminalDomain::TerminalPaneID& pane) {
        if (store)
            store->revealTerminalPane(pane);
    };
    actions.worktreeCreated = [store](const QUrl& folder) {
        if (store)
            store->openTerminal(folder);
    };
    actions.openURL = [](const QUrl& url) { KavrelloExternalOpener::openWebAddress(url); };
    actions.reportError = [](const QString& message) {
        Notifications::KavrelloToastCenter::shared().notify(QStringLiteral("Worktree"), message, QStringLiteral("info.circle"), QColor(), nullptr);
    };
    const std::weak_ptr<KavrelloCommandBus> bus(commandBus_);
    // Two guards, as two things can vanish: self covers the call and serves as context for the git
    // work, while the weak bus covers a result that arrives later, whose command is then dropped.
    // openBranchComparison keeps send in its reload closure, so a strong bus would be kept alive
    // by an open review.
    actions.openDiff = [self = QPointer<KavrelloRootContext>(this), bus](const QString& ref, const QString& baseRef, const QUrl& repository) {
        if (!self)
            return;
        const auto send = [bus](KavrelloCommand command) {
            if (const auto live = bus.lock())
                live->dispatch(std::move(command));
        };
        openBranchComparison(repository, ref, baseRef, send, self.data());
    };
}

KavrelloRootContext::~KavrelloRootContext()
{
    // Runs in the destructor's body, while the members it reaches still exist, and does nothing if
    // the owner has already disposed of the context.
    dispose();
}

void KavrelloRootContext::releaseWindowSession()
{
    // Kept apart from dispose(): destroying the context doesn't release its session, so a window
    // that leaves the list needs this call as well.
    sessions_.releaseWindowSession(sessionID_);
}

void KavrelloRootContext::dispose()
{
    if (isDisposed_)
        return;
    // Set before the work starts, so a disposable that calls back into dispose() returns at once.
    isDisposed_ = true;
    windowDisposables_->dispose();
}

} // namespace Kavrello
