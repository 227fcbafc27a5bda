// The right panel's model over real folders and real git repositories: roots and their delay,
// watching and reloading, reveal, file operations, search, git state, staging, commit and push.
#include "Kavrello/SidebarModel/KavrelloWorkspacePanelModel.h"

#include "EventLoopTestSupport.h"
#include "FakeTimerSource.h"
#include "GitTestSupport/GitTestRepository.h"
#include "Kavrello/SidebarModel/GitWorkTreeWatcher.h"
#include "Settings/SettingsStore.h"
#include "Settings/Telemetry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Kavrello {
// GoogleTest looks a printer up through the argument's namespace, so this must stand in Kavrello
// beside the command type; moved into the unnamed namespace below it would not be found. It makes
// a failed comparison of two commands print their descriptions.
inline void PrintTo(const KavrelloCommand& command, std::ostream* out) { *out << command.description().toStdString(); }
} // namespace Kavrello

using namespace Kavrello;
using ::Testing::FakeTimerSource;
using ::Testing::processEventsUntil;
using AppMessagingDomain::AppCommandHandlingResult;
using GitDomain::GitCommand;
using GitTestSupport::GitTestRepository;
using TerminalDomain::TerminalLayoutNode;
using TerminalDomain::TerminalPane;
using TerminalDomain::TerminalPaneID;
using WorkspacePanelDomain::WorkspacePanelCommand;
using WorkspacePanelDomain::WorkspacePanelItemID;
using WorkspacePanelDomain::WorkspacePanelTab;
using P = WorkspacePanelCommand;

namespace {

// Settings (the analytics once-only flags) go to a folder of the run's own, never the user's.
struct IsolatedSettings : ::testing::Environment {
    // GoogleTest calls this before the first test runs, so whatever a test looks up through
    // XDG_CONFIG_HOME lands in the temporary folder. A value read during static initialization
    // would still be the user's.
    void SetUp() override { qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); }
    QTemporaryDir config;
};
// GoogleTest takes ownership of the environment and deletes it itself, so nothing here may. The
// constant exists to have the registration run during static initialization, before the tests
// start.
const auto* const isolatedSettings = ::testing::AddGlobalTestEnvironment(new IsolatedSettings);

// Failure messages are streamed to a standard stream, which takes no QString.
std::string text(const QString& value) { return value.toStdString(); }

// Missing parent folders are made first, so a test can name a deep path in one call. An existing
// file is emptied before the bytes go in, and the file is closed on return, so its content is on
// disk for the next step. A failed open returns from this helper alone: the test is marked failed
// but runs on.
void writeFile(const QString& path, const QByteArray& bytes = "x\n")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Numbers start at 1 in the areas built below: the first folder of the list belongs to "pane-1".
TerminalPaneID paneID(int n) { return TerminalPaneID { QStringLiteral("pane-%1").arg(n) }; }

// A workspace whose panes sit in the given folders (none: no working folder), split in that order.
KavrelloWorkspaceArea area(const QStringList& paneFolders, const QString& root = QStringLiteral("/tmp"))
{
    KavrelloWorkspaceArea made;
    made.id = QUuid::createUuid();
    // The root matters when no pane has a folder of its own; the roots test relies on it as the
    // fallback.
    made.rootURL = QUrl::fromLocalFile(root);
    std::optional<TerminalLayoutNode> tree;
    for (int i = 0; i < paneFolders.size(); ++i) {
        const TerminalPaneID id = paneID(i + 1);
        // The pane goes in two places: the map carries its folder, the tree its position. A test
        // that resets the tree therefore still leaves the folders to be found in the map.
        made.terminalLayout.panes.insert(id,
            TerminalPane(id, QStringLiteral("pane"), paneFolders[i].isEmpty() ? QUrl() : QUrl::fromLocalFile(paneFolders[i])));
        // Each further pane wraps the tree so far as the leading side. Folders A, B, C give
        // split(split(A, B), C), whose leaves read from the leading side are still A, B, C, the
        // order of the list.
        tree = tree ? TerminalLayoutNode::split(TerminalDomain::TerminalSplitAxis::vertical, *tree, TerminalLayoutNode::pane(id))
                    : TerminalLayoutNode::pane(id);
    }
    // With an empty list the loop never runs and the layout has no root at all.
    made.terminalLayout.root = tree;
    return made;
}

QStringList paths(const QList<QUrl>& urls)
{
    QStringList list;
    for (const QUrl& url : urls)
        list << url.toLocalFile();
    return list;
}

// The model of one window, with the window's bus recording what the panel sends on it.
struct Panel {
    // The parameters choose how much is real. By default the git service and the timers are the
    // model's own; fixtures replace the repositories, fakeTimers hands the clock to the test, and
    // makeGitService replaces the service made for a repository URL.
    explicit Panel(bool fixtures = false, GitInfrastructure::LocalGitService::Options git = {}, bool fakeTimers = false,
        std::function<std::shared_ptr<GitDomain::GitService>(const QUrl&)> makeGitService = {})
        : bus(KavrelloCommandBus::create())
    {
        KavrelloWorkspacePanelModel::Options options;
        options.rootCommandBus = bus;
        options.usesKeyboardNavigationFixtures = fixtures;
        options.git = std::move(git);
        options.makeGitService = std::move(makeGitService);
        // Without this the model keeps its default timers, and its delays pass in real time while
        // the event loop runs.
        if (fakeTimers)
            options.timers = timers;
        // These callbacks and the recorder below hold this, so a Panel has to stay where it was
        // built and may not be copied or moved.
        options.platform.copyPath = [this](const QString& path) { copied << path; };
        options.platform.revealInFileManager = [this](const QUrl& url) { revealed << url; };
        model = std::make_shared<KavrelloWorkspacePanelModel>(std::move(options));
        // The handler below gets a weak pointer, because the bus keeps the handler and the model
        // was handed the bus. A shared pointer there would keep the model alive for as long as the
        // bus lives.
        const std::weak_ptr<KavrelloWorkspacePanelModel> weak = model;
        // Commands meant for the panel itself are left out, so sent holds what the panel asks of
        // the rest of the window and tests can count it exactly. Answering unhandled means that
        // recording a command does not claim it.
        bus->registerHandler([this](const KavrelloCommand& command) {
            if (!command.as<KavrelloCommand::WorkspacePanel>())
                sent.append(command);
            return AppCommandHandlingResult::unhandled;
        });
        bus->registerHandler([weak](const KavrelloCommand& command) {
            // Once the model is gone, the command is answered as unhandled with a future that is
            // already finished, so a sender waiting on it does not hang.
            if (const auto locked = weak.lock())
                return locked->handleWindowCommand(command);
            return QtFuture::makeReadyFuture(AppCommandHandlingResult::unhandled);
        });
    }

    // Applies the roots at once (the first roots of a window) and waits for the git load.
    void open(const QStringList& folders)
    {
        model->scheduleRootsUpdate(area(folders));
        expandRoots();
    }
    void expandRoots()
    {
        // Expansion can only be toggled, so a root that is open already must be skipped or this
        // call would close it.
        for (const WorkspacePanelItemID& root : model->fileSystemAdapter().rootIDs()) {
            if (!model->fileTreeStore().state().expandedIDs.contains(root))
                model->fileTreeStore().toggleExpansion(root);
        }
        // The wait is for the first root's folder listing. Other roots may still be loading, and
        // the git state is waited for separately with waitForStatus. Without any root value(0)
        // gives an empty id, which no item matches, and the wait runs out.
        ASSERT_TRUE(processEventsUntil([this] { return loaded(model->fileSystemAdapter().rootIDs().value(0)); }));
    }
    bool loaded(const WorkspacePanelItemID& id) const
    {
        // An id the tree does not hold counts as not loaded, so this can be polled before the item
        // appears.
        const auto item = tree().item(id, model->fileTreeStore().state().rootItems);
        return item && item->folderLoadState == WorkspacePanelDomain::WorkspacePanelFolderLoadState::loaded;
    }
    std::optional<WorkspacePanelDomain::WorkspacePanelItem> item(const QString& relative) const
    {
        return tree().item(id(relative), model->fileTreeStore().state().rootItems);
    }
    // Builds an id from the first root's raw id, a slash and the relative path; an empty path
    // names the root itself. For "src/main.c" under a root with raw id R the result is
    // "R/src/main.c". Items under a second root need their id put together by the test.
    WorkspacePanelItemID id(const QString& relative) const
    {
        const QString root = model->fileSystemAdapter().rootIDs().value(0).rawValue;
        return WorkspacePanelItemID { relative.isEmpty() ? root : root + u'/' + relative };
    }
    // Sends as the stores do and runs the event loop until the command's work is done.
    void run(const WorkspacePanelCommand& command)
    {
        // The finished future says the command's own work is over, whether it succeeded or not.
        // The tree may be reloaded later, so tests of file operations wait a second time, for the
        // item to appear or vanish.
        QFuture<void> done = model->perform(command);
        ASSERT_TRUE(processEventsUntil([&] { return done.isFinished(); }));
    }
    const WorkspacePanelDomain::GitPanelState& git() const { return model->gitStore().state(); }
    bool waitForStatus(const QString& status)
    {
        // Both conditions must hold at the same moment, since the text can match while work is
        // still running. Only the present state is looked at: a caller expecting the text that was
        // already there needs another sign of progress first, as the commit test does by polling
        // git's log.
        return processEventsUntil([&] { return git().statusMessage == status && !git().isBusy; });
    }
    static WorkspacePanelDomain::WorkspacePanelTreeService tree() { return {}; }

    // Made for every panel but given to the model only with fakeTimers; otherwise advancing it has
    // no effect on the model.
    std::shared_ptr<FakeTimerSource> timers = std::make_shared<FakeTimerSource>();
    std::shared_ptr<KavrelloCommandBus> bus;
    std::shared_ptr<KavrelloWorkspacePanelModel> model;
    // Kept in order of arrival. Tests read it by position and clear it before a step whose
    // commands they count from zero.
    QList<KavrelloCommand> sent;
    QStringList copied;
    QList<QUrl> revealed;
};

GitInfrastructure::LocalGitService::Options gitOptions(const GitTestRepository& repository)
{
    // The panel's git runs get the same environment the repository helper hands out, so both sides
    // work under one git configuration.
    GitInfrastructure::LocalGitService::Options options;
    options.environment = repository.environment();
    return options;
}

// The analytics events sent while it lives, opt-out off.
struct RecordedTelemetry {
    // Declare this before the Panel in a test: locals are destroyed in reverse order, so the
    // recorder then outlives the model that may still send events.
    RecordedTelemetry()
    {
        // Set before the sink is installed, so an opt-out left in the settings cannot keep the
        // events from arriving.
        Settings::SettingsStore::standard().applyLaunchOverrides({ { QStringLiteral("tolva.telemetry.optOut"), false } });
        previous = Settings::setTelemetrySink([this](const QString& event, const QVariantMap& properties) { events.append({ event, properties }); });
    }
    // The sink captures this object, so the earlier one has to be put back before the object goes;
    // an event sent later would otherwise write into a destroyed list.
    ~RecordedTelemetry() { Settings::setTelemetrySink(previous); }
    QStringList names() const
    {
        QStringList list;
        for (const auto& [name, properties] : events)
            list << name;
        return list;
    }
    Settings::TelemetrySink previous;
    // Name and properties in the order sent. The tests check that order too, for example a failed
    // commit's event before its exception.
    QList<std::pair<QString, QVariantMap>> events;
};

// A git service whose every run ends without a result: cancelled, or finished with none.
class EndlessGitService final : public GitDomain::GitService {
public:
    // The flag is fixed for the life of the service, so each of its operations ends in the same
    // way; a test covers both ways with two services.
    explicit EndlessGitService(bool cancelled) : cancelled_(cancelled) { }

    GitDomain::GitFuture<GitDomain::GitStatusSnapshot> status() override { return ended<GitDomain::GitStatusSnapshot>(); }
    GitDomain::GitFuture<GitDomain::GitDiffSnapshot> diff(const GitDomain::GitDiffScope&) override { return ended<GitDomain::GitDiffSnapshot>(); }
    GitDomain::GitFuture<QList<GitDomain::GitCommit>> log(int) override { return ended<QList<GitDomain::GitCommit>>(); }
    GitDomain::GitFuture<QList<GitDomain::GitBranchNode>> branches() override { return ended<QList<GitDomain::GitBranchNode>>(); }
    GitDomain::GitFuture<void> stage(const QStringList&) override { return ended<void>(); }
    GitDomain::GitFuture<void> unstage(const QStringList&) override { return ended<void>(); }
    GitDomain::GitFuture<void> discard(const QStringList&) override { return ended<void>(); }
    GitDomain::GitFuture<QString> commit(const QString&, bool) override { return ended<QString>(); }
    GitDomain::GitFuture<void> fetch() override { return ended<void>(); }
    GitDomain::GitFuture<void> pull() override { return ended<void>(); }
    GitDomain::GitFuture<void> push() override { return ended<void>(); }
    GitDomain::GitFuture<void> checkout(const QString&) override { return ended<void>(); }
    GitDomain::GitFuture<void> createBranch(const QString&, bool) override { return ended<void>(); }
    GitDomain::GitFuture<QList<GitDomain::GitStashEntry>> stashes() override { return ended<QList<GitDomain::GitStashEntry>>(); }
    GitDomain::GitFuture<void> stashPush(const std::optional<QString>&, bool) override { return ended<void>(); }
    GitDomain::GitFuture<void> stashApply(const std::optional<QString>&) override { return ended<void>(); }
    GitDomain::GitFuture<void> stashPop(const std::optional<QString>&) override { return ended<void>(); }
    GitDomain::GitFuture<void> stashDrop(const QString&) override { return ended<void>(); }

private:
    template <typename T>
    GitDomain::GitFuture<T> ended() const
    {
        // The future is finished before the caller receives it, so no event loop is needed for it
        // to end. Code that took its result without first checking that there is one would have
        // nothing to take.
        QPromise<GitDomain::GitResult<T>> promise;
        promise.start();
        // Cancelling through the promise's future marks the state both share, so the returned
        // future reports itself cancelled as well as finished.
        if (cancelled_)
            promise.future().cancel();
        // The explicit finish keeps the two cases apart. A promise destroyed unfinished cancels
        // its future, so without this line the service made with false would hand out cancelled
        // futures too.
        promise.finish();
        return promise.future();
    }
    bool cancelled_;
};

} // namespace

TEST(WorkspacePanelModelRoots, AreThePanesFoldersElseTheRootFolder)
{
    struct Case {
        const char* name;
        std::optional<KavrelloWorkspaceArea> area;
        QStringList roots;
    };
    // The pane stays in the layout's map while the tree is gone, so the expected root can only
    // come from the map.
    KavrelloWorkspaceArea withoutTree = area({ QStringLiteral("/srv/a") });
    withoutTree.terminalLayout.root.reset();
    // Paths are compared after cleaning: "/srv/a" and "/srv/a/" become one root, and in
    // "/srv/a/../b/./c" the "a/.." cancels out and "." drops, leaving "/srv/b/c". The case with b
    // before a shows that the layout's order is kept rather than sorted, and the root folder comes
    // in only when no pane has a folder.
    const Case cases[] = {
        { "no workspace", std::nullopt, {} },
        { "two panes in one folder", area({ QStringLiteral("/srv/a"), QStringLiteral("/srv/a/") }), { QStringLiteral("/srv/a") } },
        { "layout order", area({ QStringLiteral("/srv/b"), QStringLiteral("/srv/a") }), { QStringLiteral("/srv/b"), QStringLiteral("/srv/a") } },
        { "standardized", area({ QStringLiteral("/srv/a/../b/./c") }), { QStringLiteral("/srv/b/c") } },
        { "no working folders", area({ QString(), QString() }, QStringLiteral("/srv/root")), { QStringLiteral("/srv/root") } },
        { "panes without a tree", withoutTree, { QStringLiteral("/srv/a") } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(paths(KavrelloWorkspacePanelModel::rootURLs(c.area)), c.roots) << c.name;
}

TEST(WorkspacePanelModelRoots, FirstRootsApplyAtOnceLaterOnesAfterTheDelay)
{
    QTemporaryDir a, b;
    // With fake timers the delay is stepped to the millisecond, so the checks just before and at
    // its end do not depend on the machine's speed.
    Panel panel(false, {}, true);
    KavrelloWorkspacePanelModel& model = *panel.model;
    // This text belongs to a model that has not been given roots yet. After the change to no
    // workspace, further down, the summary is empty instead.
    EXPECT_EQ(model.rootSummary(), QStringLiteral("No workspace folders"));
    model.scheduleRootsUpdate(area({ a.path() }));
    // No time has been advanced yet, so the first roots cannot have gone through the delay.
    EXPECT_EQ(model.rootsSignature(), QDir::cleanPath(a.path()));
    EXPECT_EQ(model.rootSummary(), QFileInfo(a.path()).fileName());

    // Another folder waits; going back to the applied ones cancels it.
    model.scheduleRootsUpdate(area({ b.path() }));
    // One millisecond short of the 200 the change has to wait.
    panel.timers->advance(199);
    EXPECT_EQ(model.rootsSignature(), QDir::cleanPath(a.path()));
    model.scheduleRootsUpdate(area({ a.path() }));
    // Far beyond the 200 ms the change to b had asked for. If going back to a had merely been
    // ignored, b would be applied by now.
    panel.timers->advance(1000);
    EXPECT_EQ(model.rootsSignature(), QDir::cleanPath(a.path()));

    // The newest of two quick changes wins, 200 ms after it.
    model.scheduleRootsUpdate(area({ b.path() }));
    // The second change comes at 100 ms and starts the delay anew. At 299 ms, which is 199 after
    // it, the old roots still hold; at 300 the new ones apply. A delay counted from the first
    // change would have ended at 200.
    panel.timers->advance(100);
    model.scheduleRootsUpdate(area({ b.path(), a.path() }));
    panel.timers->advance(199);
    EXPECT_EQ(model.rootsSignature(), QDir::cleanPath(a.path()));
    panel.timers->advance(1);
    // The signature joins the cleaned paths with a bar in the order of the panes, so the same
    // folders in another order would be a different signature.
    EXPECT_EQ(model.rootsSignature(), QDir::cleanPath(b.path()) + u'|' + QDir::cleanPath(a.path()));

    // No workspace: empty roots after the delay, an empty summary.
    model.scheduleRootsUpdate(std::nullopt);
    panel.timers->advance(200);
    EXPECT_EQ(model.rootsSignature(), QString());
    EXPECT_EQ(model.rootSummary(), QString());
    EXPECT_TRUE(model.fileTreeStore().state().rootItems.isEmpty());
}

TEST(WorkspacePanelModelCommands, WindowCommandsOtherThanThePanelsAreLeftToOthers)
{
    Panel panel;
    KavrelloWorkspacePanelModel& model = *panel.model;
    // The result is taken without running the event loop, so the answer to a command that is not
    // the panel's has to be there at once.
    EXPECT_EQ(model.handleWindowCommand(KavrelloCommand::OpenTerminal {}).result(), AppCommandHandlingResult::unhandled);

    int tabChanges = 0;
    QObject::connect(&model, &KavrelloWorkspacePanelModel::selectedTabChanged, [&] { ++tabChanges; });
    // The id stands for one request for focus. A new value is what tells a view to take the focus
    // again, even though the tab itself stays the same.
    const QUuid before = model.panelFocusRequestID();
    EXPECT_EQ(model.handleWindowCommand(KavrelloCommand::SelectRightWorkspacePanelTab { WorkspacePanelTab::files }).result(),
        AppCommandHandlingResult::handled);
    EXPECT_EQ(tabChanges, 0) << "the tab shown already is not published again";
    EXPECT_NE(model.panelFocusRequestID(), before) << "but focus is asked for again";
    // Called directly, without the bus, a real change of tab is published exactly once.
    model.selectTab(WorkspacePanelTab::sourceControl);
    EXPECT_EQ(tabChanges, 1);
    EXPECT_EQ(model.selectedTab(), WorkspacePanelTab::sourceControl);
}

TEST(WorkspacePanelModelTree, ReloadsOnceAfterABurstOnDiskAndWatchesOnlyOpenFolders)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("src/main.c")));
    // Two clocks are at work here: the reports about the disk come through the real event loop,
    // while the delay that follows them moves only when the test advances it.
    Panel panel(false, {}, true);
    panel.open({ dir.path() });
    // The root alone: src exists but is closed, and closed folders are not watched.
    EXPECT_EQ(panel.model->watchedDirectoryCount(), 1);
    panel.model->synchronizeFileWatching();

    int reloads = 0;
    QObject::connect(panel.model.get(), &KavrelloWorkspacePanelModel::expandedFoldersReloaded, [&] { ++reloads; });
    for (int i = 0; i < 20; ++i)
        writeFile(dir.filePath(QStringLiteral("new-%1.txt").arg(i)));
    // The watcher's one report of the burst starts the tree's delay; only its end reloads.
    ASSERT_TRUE(processEventsUntil([&] { return panel.model->isTreeRefreshPending(); }));
    // Stops one millisecond before the delay ends. The events drained next would deliver a reload
    // started too early, so the zero below means something.
    panel.timers->advance(KavrelloWorkspacePanelModel::treeRefreshDelayMilliseconds - 1);
    Testing::drainPostedEvents();
    EXPECT_EQ(reloads, 0);
    panel.timers->advance(1);
    // The end of the delay starts the reload, but the folders are read asynchronously, so the
    // signal still has to be waited for.
    ASSERT_TRUE(processEventsUntil([&] { return reloads > 0; }));
    EXPECT_TRUE(panel.item(QStringLiteral("new-19.txt")).has_value());
    EXPECT_FALSE(panel.model->isTreeRefreshPending());
    // Twenty files were written, yet one reload covered them all.
    EXPECT_EQ(reloads, 1);

    // Opening a folder watches it; closing it stops at once.
    panel.model->fileTreeStore().toggleExpansion(panel.id(QStringLiteral("src")));
    // The root and src. The count is read right after the toggle, with no wait, so the watch list
    // has to follow the expansion at once.
    EXPECT_EQ(panel.model->watchedDirectoryCount(), 2);
    panel.model->fileTreeStore().toggleExpansion(panel.id(QStringLiteral("src")));
    EXPECT_EQ(panel.model->watchedDirectoryCount(), 1);
}

TEST(WorkspacePanelModelTree, RevealOpensTheFoldersDownToTheFileAndSelectsOnlyIt)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("a/b/deep.txt")));
    writeFile(dir.filePath(QStringLiteral("other/x.txt")));
    Panel panel;
    panel.open({ dir.path() });
    // Opened beforehand to show that a reveal adds to the open folders and does not close those it
    // has no use for.
    panel.model->fileTreeStore().toggleExpansion(panel.id(QStringLiteral("other")));

    panel.model->reveal(QUrl::fromLocalFile(dir.filePath(QStringLiteral("a/b/deep.txt"))));
    // The file becomes an item only after a and then a/b have been listed, so its presence means
    // the whole chain of loads is done.
    ASSERT_TRUE(processEventsUntil([&] { return panel.item(QStringLiteral("a/b/deep.txt")).has_value(); }));
    const auto& state = panel.model->fileTreeStore().state();
    // Comparing the whole set also rules out that the folders opened on the way were selected.
    EXPECT_EQ(state.selection.selectedIDs, WorkspacePanelDomain::WorkspacePanelItemIDSet { panel.id(QStringLiteral("a/b/deep.txt")) });
    for (const char* open : { "", "a", "a/b", "other" })
        EXPECT_TRUE(state.expandedIDs.contains(panel.id(QString::fromLatin1(open)))) << open;

    // Outside every root: nothing.
    const auto before = panel.model->fileTreeStore().state();
    panel.model->reveal(QUrl::fromLocalFile(QStringLiteral("/elsewhere/file.txt")));
    // Lets anything the reveal might have queued run first; a comparison made at once would miss a
    // late change.
    Testing::drainPostedEvents();
    // The earlier state was taken as a copy, unlike the reference above it, so this compares
    // expansion, selection and items as they were with how they are now.
    EXPECT_EQ(panel.model->fileTreeStore().state(), before);
}

TEST(WorkspacePanelModelTree, FileOperationsChangeTheDiskAndReloadWhatTheyTouched)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("old.txt")));
    writeFile(dir.filePath(QStringLiteral("dest/keep.txt")));
    writeFile(dir.filePath(QStringLiteral("a.txt")));
    writeFile(dir.filePath(QStringLiteral("b.txt")));
    Panel panel;
    panel.open({ dir.path() });

    // The selection moves to the renamed file under its new id. Ids contain the path, so the old
    // id names nothing any more.
    panel.run(P::RenameItem { panel.id(QStringLiteral("old.txt")), QStringLiteral("new.txt") });
    ASSERT_TRUE(processEventsUntil([&] { return panel.item(QStringLiteral("new.txt")).has_value(); }));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("new.txt"))));
    EXPECT_FALSE(panel.item(QStringLiteral("old.txt")));
    EXPECT_EQ(panel.model->fileTreeStore().state().selection.selectedIDs,
        WorkspacePanelDomain::WorkspacePanelItemIDSet { panel.id(QStringLiteral("new.txt")) });

    // Creating a name that exists selects and opens the existing file.
    panel.run(P::CreateFile { panel.id({}), QStringLiteral("new.txt") });
    // Nothing was sent by the rename, so the first command recorded is the one from creating the
    // file.
    ASSERT_TRUE(processEventsUntil([&] { return !panel.sent.isEmpty(); }));
    EXPECT_EQ(panel.sent.constFirst(), KavrelloCommand(KavrelloCommand::OpenWorkspacePath { QUrl::fromLocalFile(dir.filePath(QStringLiteral("new.txt"))) }));

    // The test never opened dest. Finding the file there in the tree means the move had the
    // destination listed as well as the folder it came from.
    panel.run(P::MoveItems { { panel.id(QStringLiteral("a.txt")) }, panel.id(QStringLiteral("dest")) });
    ASSERT_TRUE(processEventsUntil([&] { return panel.item(QStringLiteral("dest/a.txt")).has_value(); }));
    EXPECT_FALSE(panel.item(QStringLiteral("a.txt")).has_value());
    EXPECT_EQ(panel.model->fileTreeStore().state().selection.selectedIDs,
        WorkspacePanelDomain::WorkspacePanelItemIDSet { panel.id(QStringLiteral("dest/a.txt")) });

    // The tree is waited for first and the disk checked after it, so a row that vanished while its
    // file stayed would be noticed.
    panel.run(P::DeleteItems { { panel.id(QStringLiteral("new.txt")) } });
    ASSERT_TRUE(processEventsUntil([&] { return !panel.item(QStringLiteral("new.txt")).has_value(); }));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("new.txt"))));
}

TEST(WorkspacePanelModelTree, AnOperationFailingPartwayStillReloadsWhatItTouched)
{
    // Deletion goes root by root: the first root's file goes, then the second root's fails.
    QTemporaryDir first, second;
    writeFile(first.filePath(QStringLiteral("gone.txt")));
    writeFile(second.filePath(QStringLiteral("stays.txt")));
    // Fake timers: the watcher's reload never runs, only the operation's own.
    Panel panel(false, {}, true);
    panel.open({ first.path(), second.path() });
    const QList<WorkspacePanelItemID> roots = panel.model->fileSystemAdapter().rootIDs();
    panel.model->fileTreeStore().toggleExpansion(roots[1]);
    // Opening the panel waited for the first root alone, so the second one's listing is waited for
    // here.
    ASSERT_TRUE(processEventsUntil([&] { return panel.loaded(roots[1]); }));
    const WorkspacePanelItemID gone { roots[0].rawValue + QStringLiteral("/gone.txt") };
    // The item has to be in the tree beforehand, or its absence at the end would prove nothing.
    ASSERT_TRUE(Panel::tree().item(gone, panel.model->fileTreeStore().state().rootItems));

    // The second id names a file that does not exist, so its part of the deletion fails after the
    // first root's file is already gone. The command's future finishes all the same, which is why
    // run can be used here.
    panel.run(P::DeleteItems { { gone, WorkspacePanelItemID { roots[1].rawValue + QStringLiteral("/missing.txt") } } });
    ASSERT_TRUE(processEventsUntil([&] { return !QFileInfo::exists(first.filePath(QStringLiteral("gone.txt"))); }));
    EXPECT_TRUE(processEventsUntil([&] { return !Panel::tree().item(gone, panel.model->fileTreeStore().state().rootItems); }))
        << "the tree shows the file gone though the deletion as a whole failed";
}

TEST(WorkspacePanelModelCommands, ItemsOpenRevealCopyAndOpenTerminals)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("src/main.c")));
    Panel panel;
    panel.open({ dir.path() });
    const QUrl file = QUrl::fromLocalFile(dir.filePath(QStringLiteral("src/main.c")));
    const QUrl folder = QUrl::fromLocalFile(QDir::cleanPath(dir.filePath(QStringLiteral("src"))));

    // src has not been opened, so these commands name a file by its id alone, without its row
    // being shown.
    panel.run(P::RevealItem { panel.id(QStringLiteral("src/main.c")) });
    panel.run(P::CopyPath { panel.id(QStringLiteral("src/main.c")) });
    panel.run(P::OpenItem { panel.id(QStringLiteral("src/main.c")) });
    panel.run(P::OpenItemInTerminal { panel.id(QStringLiteral("src/main.c")) });
    // An id under no root of the panel. It has to pass without sending anything, or the count
    // awaited next would never be exactly two.
    panel.run(P::OpenItem { WorkspacePanelItemID { QStringLiteral("root-none/x") } });
    // Of the five commands two reach the window: opening the file and opening a terminal.
    // Revealing and copying go through the platform callbacks instead.
    ASSERT_TRUE(processEventsUntil([&] { return panel.sent.size() == 2; }));
    EXPECT_EQ(panel.revealed, QList<QUrl> { file }) << "reveal shows the file manager and opens nothing";
    EXPECT_EQ(panel.copied, QStringList { file.toLocalFile() });
    EXPECT_EQ(panel.sent[0], KavrelloCommand(KavrelloCommand::OpenWorkspacePath { file }));
    EXPECT_EQ(panel.sent[1], KavrelloCommand(KavrelloCommand::OpenTerminalAt { folder }));

    struct Case {
        QString path;
        QString directory;
    };
    // What exists decides first: a file gives its folder, a folder gives itself. For a path that
    // does not exist the spelling decides: with a trailing slash it is kept as a folder, without
    // one the last part is taken for a file name, so "/missing/file" gives "/missing".
    const Case cases[] = {
        { file.toLocalFile(), folder.toLocalFile() },
        { folder.toLocalFile(), folder.toLocalFile() },
        { QStringLiteral("/missing/dir/"), QStringLiteral("/missing/dir/") },
        { QStringLiteral("/missing/file"), QStringLiteral("/missing") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(KavrelloWorkspacePanelModel::terminalDirectory(QUrl::fromLocalFile(c.path)).toLocalFile(), c.directory) << text(c.path);
}

TEST(WorkspacePanelModelSearch, OnlyASearchForTheTextShownIsApplied)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("a.txt")), "alpha\nbeta\n");
    writeFile(dir.filePath(QStringLiteral("b.txt")), "beta\n");
    Panel panel(false, {}, true);
    panel.open({ dir.path() });
    WorkspacePanel::SearchPanelStore& search = panel.model->searchStore();
    int finished = 0;
    QObject::connect(panel.model.get(), &KavrelloWorkspacePanelModel::searchFinished, [&] { ++finished; });

    // The field already says "beta" when a search for "alpha" comes back: it is dropped.
    search.setQueryText(QStringLiteral("beta"));
    panel.run(P::Search { { QStringLiteral("alpha"), false } });
    // A dropped search reports its end as well, so the counter can be waited on and the empty
    // results below are final rather than early.
    ASSERT_TRUE(processEventsUntil([&] { return finished == 1; }));
    EXPECT_TRUE(search.state().results.isEmpty());

    panel.run(P::Search { { QStringLiteral("beta"), false } });
    ASSERT_TRUE(processEventsUntil([&] { return finished == 2; }));
    // The second line of a.txt and the first line of b.txt.
    ASSERT_EQ(search.state().results.size(), 2);
    EXPECT_EQ(search.state().selectedResultID, search.state().results.constFirst().id);

    const auto inB = std::find_if(search.state().results.cbegin(), search.state().results.cend(),
        [](const WorkspacePanelDomain::WorkspacePanelSearchResult& result) { return result.path.endsWith(QStringLiteral("/b.txt")); });
    ASSERT_NE(inB, search.state().results.cend());
    // An unknown result id must send nothing; the first command recorded below has to come from
    // the real result.
    panel.run(P::OpenSearchResult { QStringLiteral("not-a-result") });
    panel.run(P::OpenSearchResult { inB->id });
    ASSERT_TRUE(processEventsUntil([&] { return !panel.sent.isEmpty(); }));
    // Line and column are counted from 1. "beta" starts b.txt, hence 1 and 1.
    EXPECT_EQ(panel.sent.constFirst(),
        KavrelloCommand(KavrelloCommand::OpenWorkspaceLocation { QUrl::fromLocalFile(QDir::cleanPath(dir.filePath(QStringLiteral("b.txt")))), 1, 1 }));
}

// Results reach the tab as they are found, the first selected: a result early in the tree shows
// while the search still reads the rest. A change of the text stops the search; nothing of it
// arrives afterwards.
TEST(WorkspacePanelModelSearch, ResultsArriveAsFoundAndANewTextStopsTheSearch)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("a.txt")), "needle\n");
    // The 300 files without a match lie between the two hits in name order, so the first hit is
    // known well before the search reaches the last file.
    for (int i = 0; i < 300; ++i)
        writeFile(dir.filePath(QStringLiteral("m%1.txt").arg(i)), "other\n");
    writeFile(dir.filePath(QStringLiteral("z.txt")), "needle\n");
    Panel panel(false, {}, true);
    panel.open({ dir.path() });
    WorkspacePanel::SearchPanelStore& search = panel.model->searchStore();
    QList<WorkspacePanelDomain::SearchPanelState> published;
    // Each published state is stored as a copy. By the end the store holds only the final one, and
    // the moment with one result and the search still running could not be looked up any more.
    QObject::connect(&search, &WorkspacePanel::SearchPanelStore::stateChanged, [&] { published.append(search.state()); });
    int finished = 0;
    QObject::connect(panel.model.get(), &KavrelloWorkspacePanelModel::searchFinished, [&] { ++finished; });

    search.setQueryText(QStringLiteral("needle"));
    panel.run(P::Search { { QStringLiteral("needle"), false } });
    ASSERT_TRUE(processEventsUntil([&] { return finished == 1; }));
    // Looks for a state with exactly one result while the search was running. Had the results been
    // handed over together at the end, none would match.
    const auto early = std::find_if(published.cbegin(), published.cend(),
        [](const WorkspacePanelDomain::SearchPanelState& state) { return state.isSearching && state.results.size() == 1; });
    ASSERT_NE(early, published.cend()) << "no state showed the first result while the search ran";
    EXPECT_TRUE(early->results.constFirst().path.endsWith(QStringLiteral("/a.txt")));
    EXPECT_EQ(early->selectedResultID, early->results.constFirst().id);
    EXPECT_FALSE(search.state().isSearching);
    ASSERT_EQ(search.state().results.size(), 2);
    EXPECT_TRUE(search.state().results.constLast().path.endsWith(QStringLiteral("/z.txt")));
    ASSERT_TRUE(search.state().coverage);
    // One file with the first hit, 300 without and one with the last: 1 + 300 + 1 = 302.
    EXPECT_EQ(search.state().coverage->searchedFiles, 302);

    // Typed on while a search runs: it ends at once, and what it would have found never shows.
    search.setQueryText(QStringLiteral("other"));
    panel.run(P::Search { { QStringLiteral("other"), false } });
    search.setQueryText(QStringLiteral("othe"));
    EXPECT_FALSE(search.state().isSearching);
    // Cleared after the change of text, because that change publishes a state of its own. What is
    // collected from here on could come only from the stopped search.
    published.clear();
    ASSERT_TRUE(processEventsUntil([&] { return finished == 2; }));
    // The streamed message is evaluated only when the check fails, which is when the list has a
    // last element; on a pass constLast is not called on the empty list.
    EXPECT_TRUE(published.isEmpty()) << published.constLast().results.size() << " results arrived after the text changed";
    // A search that was stopped leaves no coverage behind, so the tab does not claim to have read
    // everything.
    EXPECT_FALSE(search.state().coverage);
}

// The Search tab follows the workspace: other roots search the text shown again, in them alone.
TEST(WorkspacePanelModelSearch, OtherRootsSearchTheTextAgainInThem)
{
    QTemporaryDir first, second;
    writeFile(first.filePath(QStringLiteral("one.txt")), "shared word\n");
    writeFile(second.filePath(QStringLiteral("two.txt")), "shared word\n");
    writeFile(second.filePath(QStringLiteral("three.txt")), "shared word\n");
    Panel panel(false, {}, true);
    panel.open({ first.path() });
    WorkspacePanel::SearchPanelStore& search = panel.model->searchStore();
    int finished = 0;
    QObject::connect(panel.model.get(), &KavrelloWorkspacePanelModel::searchFinished, [&] { ++finished; });
    search.setQueryText(QStringLiteral("shared"));
    panel.run(P::Search { { QStringLiteral("shared"), false } });
    ASSERT_TRUE(processEventsUntil([&] { return finished == 1; }));
    ASSERT_EQ(search.state().results.size(), 1);

    panel.model->scheduleRootsUpdate(area({ second.path() }));
    // The panel's options leave this delay alone, so the default read from fresh options is the
    // one in force, and the test follows if it changes.
    panel.timers->advance(KavrelloWorkspacePanelModel::Options {}.rootsUpdateDebounceMilliseconds);
    // The test sends no second search. The one that finishes here was started by the change of
    // roots.
    ASSERT_TRUE(processEventsUntil([&] { return finished == 2; }));
    EXPECT_EQ(search.state().query.text, QStringLiteral("shared"));
    QStringList paths;
    for (const auto& result : search.state().results)
        paths << result.path;
    const QString name = QFileInfo(QDir::cleanPath(second.path())).fileName();
    // A result's path begins with the name of its root folder, followed by the path inside it, and
    // "three" sorts before "two". The file of the first root is absent. The extra parentheses keep
    // the macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(paths, (QStringList { name + "/three.txt", name + "/two.txt" }));
    EXPECT_EQ(search.state().selectedResultID, search.state().results.value(0).id);
}

TEST(WorkspacePanelModelGit, FixturesShowTwoRepositoriesWithoutRunningGit)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("a/folder"));
    QDir(dir.path()).mkpath(QStringLiteral("b"));
    GitInfrastructure::LocalGitService::Options noGit;
    // A path at which no program exists: an attempt to run git would fail and could not produce
    // the state expected below.
    noGit.executable = QStringLiteral("/nonexistent/git");
    Panel panel(true, noGit);
    // The roots are set without Panel::open, because the fixture state has to be there straight
    // away, before the event loop has run.
    panel.model->scheduleRootsUpdate(area({ dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("b")) }));
    const auto& git = panel.git();
    ASSERT_TRUE(git.workspaceSnapshot);
    ASSERT_EQ(git.workspaceSnapshot->sections.size(), 2);
    // A fixture's id is made of the root's position and its folder name, so the second root, b,
    // becomes "keyboard-nav-1-b".
    EXPECT_EQ(git.workspaceSnapshot->sections[0].id.rawValue, QStringLiteral("keyboard-nav-0-a"));
    EXPECT_EQ(git.workspaceSnapshot->sections[1].id.rawValue, QStringLiteral("keyboard-nav-1-b"));
    EXPECT_EQ(git.workspaceSnapshot->sections[1].snapshot.resources.size(), 3);
    EXPECT_EQ(git.statusMessage, QStringLiteral("Ready"));
    // The tree is there at once too: roots and their first folders open and listed.
    EXPECT_TRUE(panel.loaded(panel.id(QStringLiteral("folder"))));
}

TEST(WorkspacePanelModelGit, FindsTheRepositoryStagesTwiceQuicklyAndCommits)
{
    GitTestRepository repository;
    repository.write(QStringLiteral("README.md"), "one\n");
    repository.commitAll(QStringLiteral("first"));
    repository.write(QStringLiteral("a.txt"), "a\n");
    repository.write(QStringLiteral("b.txt"), "b\n");
    RecordedTelemetry telemetry;
    Panel panel(false, gitOptions(repository));
    panel.open({ repository.path() });
    ASSERT_TRUE(panel.waitForStatus(QStringLiteral("Ready")));
    ASSERT_EQ(panel.git().workspaceSnapshot->sections.size(), 1);
    // The two files not yet tracked; README.md is committed and unchanged.
    EXPECT_EQ(panel.git().workspaceSnapshot->sections[0].snapshot.resources.size(), 2);

    // Two stages sent at once both land: they run one after the other, never on one index lock.
    QFuture<void> first = panel.model->perform(P::Git { GitCommand::Stage { { QStringLiteral("a.txt") } } });
    // Sent with perform and not with run, which would wait for the first stage to end and so never
    // have both under way.
    QFuture<void> second = panel.model->perform(P::Git { GitCommand::Stage { { QStringLiteral("b.txt") } } });
    ASSERT_TRUE(processEventsUntil([&] { return first.isFinished() && second.isFinished(); }));
    EXPECT_EQ(repository.git({ QStringLiteral("diff"), QStringLiteral("--cached"), QStringLiteral("--name-only") }), QStringLiteral("a.txt\nb.txt\n"));
    EXPECT_EQ(panel.git().statusMessage, QStringLiteral("Ready"));

    // The store's commit: the message and amending end with the commit.
    WorkspacePanel::GitPanelStore& store = panel.model->gitStore();
    // The blanks and the line break around the message are there to be trimmed: the commit's
    // subject below is "Add two files".
    store.setCommitMessage(QStringLiteral("  Add two files \n"));
    store.commit();
    // The status already read "Ready" before the commit, so the wait is first for git itself to
    // show the new subject and only then for the panel to be done.
    ASSERT_TRUE(processEventsUntil([&] { return repository.git({ QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s") }) == QStringLiteral("Add two files\n"); }));
    ASSERT_TRUE(panel.waitForStatus(QStringLiteral("Ready")));
    EXPECT_EQ(store.commitMessage(*panel.git().selectedRepositoryID), QString());
    EXPECT_FALSE(panel.git().isAmending);
    ASSERT_FALSE(telemetry.events.isEmpty());
    EXPECT_EQ(telemetry.events[0].first, QStringLiteral("git_commit_completed"));
    EXPECT_EQ(telemetry.events[0].second.value(QStringLiteral("amend")), false);
    EXPECT_EQ(telemetry.events[0].second.value(QStringLiteral("pushed")), false);

    // An amending commit passes the flag; "activated" is never sent twice.
    store.setAmending(true);
    store.setCommitMessage(QStringLiteral("Add two files, amended"));
    store.commit();
    ASSERT_TRUE(processEventsUntil([&] { return repository.git({ QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s") }) == QStringLiteral("Add two files, amended\n"); }));
    ASSERT_TRUE(panel.waitForStatus(QStringLiteral("Ready")));
    // The first commit and the amended one. Had the flag been lost on the way, there would be
    // three.
    EXPECT_EQ(repository.git({ QStringLiteral("rev-list"), QStringLiteral("--count"), QStringLiteral("HEAD") }), QStringLiteral("2\n"));
    // The event is sent once for the settings folder, which all tests of a run share. An earlier
    // test may have used it up, so it is expected once if it is there at all and zero times
    // otherwise.
    EXPECT_EQ(telemetry.names().count(QStringLiteral("activated")), telemetry.names().contains(QStringLiteral("activated")) ? 1 : 0);
    EXPECT_EQ(telemetry.names().constLast(), QStringLiteral("git_commit_completed"));
    EXPECT_FALSE(panel.git().isAmending);
}

TEST(WorkspacePanelModelGit, FailuresEndWithTheirOwnTextAndTellAnalyticsNoMessage)
{
    GitTestRepository repository;
    repository.write(QStringLiteral("README.md"), "one\n");
    repository.commitAll(QStringLiteral("first"));
    repository.addBareRemote();
    // Someone else pushes first: our push is rejected.
    const QString other = repository.cloneRemote(QStringLiteral("other"));
    // The path leads out of the repository into the clone beside it. After the push from there the
    // remote has a commit that ours has not fetched, which makes our own push a rejected one.
    repository.write(QStringLiteral("../other/theirs.txt"), "theirs\n");
    repository.git({ QStringLiteral("add"), QStringLiteral("theirs.txt") }, other);
    repository.git({ QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("theirs") }, other);
    repository.git({ QStringLiteral("push"), QStringLiteral("-q") }, other);

    RecordedTelemetry telemetry;
    Panel panel(false, gitOptions(repository));
    panel.open({ repository.path() });
    ASSERT_TRUE(panel.waitForStatus(QStringLiteral("Ready")));

    // Nothing staged: the commit fails and the typed message stays.
    WorkspacePanel::GitPanelStore& store = panel.model->gitStore();
    store.setCommitMessage(QStringLiteral("secret plans"));
    store.commit();
    ASSERT_TRUE(panel.waitForStatus(QStringLiteral("Commit failed")));
    // git says why on its standard output alone: that is the reason shown.
    ASSERT_TRUE(panel.git().failure);
    EXPECT_EQ(panel.git().failure->reason, QStringLiteral("nothing to commit, working tree clean"));
    EXPECT_EQ(store.commitMessage(*panel.git().selectedRepositoryID), QStringLiteral("secret plans"));
    // A failed commit sends two events, in this order: its own and the exception with the details
    // of the git run.
    ASSERT_EQ(telemetry.names(), (QStringList { QStringLiteral("git_commit_failed"), QStringLiteral("$exception") }));
    const QVariantMap exception = telemetry.events[1].second;
    EXPECT_EQ(exception.value(QStringLiteral("context")), QStringLiteral("git_commit"));
    EXPECT_EQ(exception.value(QStringLiteral("subcommand")), QStringLiteral("commit"));
    EXPECT_EQ(exception.value(QStringLiteral("exitCode")).toInt(), 1);
    // Each property is searched for the typed text, so a property added later is covered without
    // changing the test.
    for (const QVariant& value : exception)
        EXPECT_FALSE(value.toString().contains(QStringLiteral("secret"))) << "never the message";

    // Commit and push: the commit stays, the rejected push is named.
    repository.write(QStringLiteral("mine.txt"), "mine\n");
    panel.run(P::Git { GitCommand::Stage { { QStringLiteral("mine.txt") } } });
    // Emptied so that the positions checked below count from the commit and push alone.
    telemetry.events.clear();
    panel.run(P::Git { GitCommand::CommitAndPush { QStringLiteral("mine"), false } });
    EXPECT_EQ(panel.git().statusMessage, QStringLiteral("Push failed"));
    // The rejected push does not take the commit back: it is still the newest one in the local
    // log.
    EXPECT_EQ(repository.git({ QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s") }), QStringLiteral("mine\n"));
    ASSERT_GE(telemetry.events.size(), 2);
    // The push fails before the command as a whole is reported, so the exception comes ahead of
    // the completed commit.
    EXPECT_EQ(telemetry.events[0].first, QStringLiteral("$exception"));
    EXPECT_EQ(telemetry.events[0].second.value(QStringLiteral("context")), QStringLiteral("git_push"));
    EXPECT_EQ(telemetry.events[0].second.value(QStringLiteral("subcommand")), QStringLiteral("push"));
    EXPECT_EQ(telemetry.events[1].first, QStringLiteral("git_commit_completed"));
    // This is true even though the remote refused the push, so the property cannot be read as a
    // sign that the commit arrived there.
    EXPECT_EQ(telemetry.events[1].second.value(QStringLiteral("pushed")), true);

    // A plain push and a sync fail the same way, never "Ready".
    panel.run(P::Git { GitCommand::Push {} });
    EXPECT_EQ(panel.git().statusMessage, QStringLiteral("Push failed"));
    // The failure names the repository it happened in, for the view to show it there, and git's
    // reason: its own lines, without the hints and the remote's address.
    ASSERT_TRUE(panel.git().failure);
    EXPECT_EQ(panel.git().failure->message, QStringLiteral("Push failed"));
    EXPECT_EQ(panel.git().failure->repositoryID, panel.git().selectedRepositoryID);
    // git's lines come trimmed at the ends while the run of spaces inside the first one stays. The
    // line naming the remote and the hint lines are gone.
    EXPECT_EQ(panel.git().failure->reason.split(u'\n'),
        (QStringList { QStringLiteral("! [rejected]        main -> main (fetch first)"),
            QStringLiteral("error: failed to push some refs to '%1'").arg(repository.sandbox() + QStringLiteral("/remote.git")) }));
    // The fetch succeeds and brings in the other commit, so the local side now knows that both
    // branches have moved on.
    panel.run(P::Git { GitCommand::Fetch {} });
    EXPECT_EQ(panel.git().statusMessage, QStringLiteral("Ready"));
    panel.run(P::Git { GitCommand::Sync {} });
    // The text names the step that stopped the sync: the fetch went through and the pull could not
    // fast-forward.
    EXPECT_EQ(panel.git().statusMessage, QStringLiteral("Sync failed: pull")) << "ours and theirs diverged: no fast-forward";
    ASSERT_TRUE(panel.git().failure);
    EXPECT_EQ(panel.git().failure->reason, QStringLiteral("fatal: Not possible to fast-forward, aborting."));

    // A remote that is not there: git's reason, whole.
    repository.git({ QStringLiteral("remote"), QStringLiteral("set-url"), QStringLiteral("origin"), repository.sandbox() + QStringLiteral("/gone.git") });
    panel.run(P::Git { GitCommand::Fetch {} });
    EXPECT_EQ(panel.git().statusMessage, QStringLiteral("Fetch failed"));
    ASSERT_TRUE(panel.git().failure);
    // git puts an empty line before "Please make sure"; the reason leaves it out and keeps the
    // four lines with text.
    EXPECT_EQ(panel.git().failure->reason.split(u'\n'),
        (QStringList { QStringLiteral("fatal: '%1/gone.git' does not appear to be a git repository").arg(repository.sandbox()),
            QStringLiteral("fatal: Could not read from remote repository."), QStringLiteral("Please make sure you have the correct access rights"),
            QStringLiteral("and the repository exists.") }));
}

// A push a pre-receive hook refuses says what the hook said.
TEST(WorkspacePanelModelGit, APushRefusedByTheRemotesHookSaysWhatTheHookSaid)
{
    GitTestRepository repository;
    repository.write(QStringLiteral("README.md"), "one\n");
    repository.commitAll(QStringLiteral("first"));
    const QString remote = repository.addBareRemote();
    // The hook writes to its error output and exits with 1. git hands such lines to the pushing
    // side with "remote: " in front, which is how they appear in the reason.
    writeFile(remote + QStringLiteral("/hooks/pre-receive"), "#!/bin/sh\necho 'rejected: policy' >&2\nexit 1\n");
    // git ignores a hook that cannot be executed, and writeFile gives no such permission. Without
    // this line the push would go through.
    QFile::setPermissions(remote + QStringLiteral("/hooks/pre-receive"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Gives the push something to send; git does not run this hook when no ref would change.
    repository.append(QStringLiteral("README.md"), "two\n");
    repository.commitAll(QStringLiteral("second"));
    Panel panel(false, gitOptions(repository));
    panel.open({ repository.path() });
    ASSERT_TRUE(panel.waitForStatus(QStringLiteral("Ready")));

    panel.run(P::Git { GitCommand::Push {} });
    ASSERT_TRUE(panel.git().failure);
    // The summary is the message, a colon and the first line of the reason, so the hook's words
    // have to come first.
    EXPECT_EQ(panel.git().failure->summary(), QStringLiteral("Push failed: remote: rejected: policy"));
    EXPECT_EQ(panel.git().failure->reason.split(u'\n'),
        (QStringList { QStringLiteral("remote: rejected: policy"), QStringLiteral("! [remote rejected] main -> main (pre-receive hook declined)"),
            QStringLiteral("error: failed to push some refs to '%1'").arg(remote) }));
}

TEST(WorkspacePanelModelGit, WhileTheTabIsShownChangesOnDiskReloadItAndHiddenNothingIsWatched)
{
    GitTestRepository repository;
    repository.write(QStringLiteral("notes.txt"), "one\n");
    repository.write(QStringLiteral("src/deep/a.txt"), "a\n");
    repository.write(QStringLiteral(".gitignore"), "build/\n");
    repository.write(QStringLiteral("build/out.o"), "x");
    repository.commitAll(QStringLiteral("first"));
    Panel panel(false, gitOptions(repository));
    panel.open({ repository.path() });
    ASSERT_TRUE(panel.waitForStatus(QStringLiteral("Ready")));
    // Reads the snapshot afresh on each call, since every reload replaces what it would otherwise
    // be looking at.
    const auto changed = [&](const QString& path) {
        for (const GitDomain::GitChangedResource& resource : panel.git().snapshot->resources) {
            if (resource.path == path)
                return true;
        }
        return false;
    };
    const GitWorkTreeWatcher& watcher = panel.model->workTreeWatcher();
    EXPECT_EQ(watcher.watchCount(), 0) << "hidden: nothing watched";

    panel.model->setSourceControlShown(true);
    // Watches are added over time, so a count above zero is not enough; the exact number below
    // holds only once the watcher has settled.
    ASSERT_TRUE(processEventsUntil([&] { return watcher.watchCount() > 0 && watcher.isSettled(); }));
    // The top folder, src, src/deep and git's own folders; never the ignored build folder.
    EXPECT_EQ(watcher.roots(), QStringList { repository.path() });
    // Three folders of the work tree, the top one, src and src/deep, plus two for git's own: five.
    // The build folder would make it six.
    EXPECT_EQ(watcher.watchCount(), 3 + 2);

    // A write in place, as a shell's `>>` makes it, shows without a refresh.
    QFile notes(repository.absolute(QStringLiteral("notes.txt")));
    // Appending changes the file's content without adding or removing a name in its folder, the
    // kind of change a watch on folder listings alone can miss.
    ASSERT_TRUE(notes.open(QIODevice::Append));
    notes.write("two\n");
    notes.close();
    ASSERT_TRUE(processEventsUntil([&] { return changed(QStringLiteral("notes.txt")); }, 10000));
    // A file in a folder made after the watch began.
    repository.write(QStringLiteral("src/new/b.txt"), "b\n");
    // git may list a folder without tracked files as one entry ending in a slash or list the files
    // in it, so either form counts.
    ASSERT_TRUE(processEventsUntil([&] { return changed(QStringLiteral("src/new/b.txt")) || changed(QStringLiteral("src/new/")); }, 10000));
    // Staging from a terminal rewrites the index.
    repository.git({ QStringLiteral("add"), QStringLiteral("notes.txt") });
    // The file was already shown as changed, so this looks for the same path in the staged group;
    // the path alone would match at once.
    ASSERT_TRUE(processEventsUntil(
        [&] {
            for (const GitDomain::GitChangedResource& resource : panel.git().snapshot->resources) {
                if (resource.path == QStringLiteral("notes.txt") && resource.group == GitDomain::GitResourceGroup::staged)
                    return true;
            }
            return false;
        },
        10000));

    // The watches have to be gone by the time this returns, as no events run before the checks.
    panel.model->setSourceControlShown(false);
    EXPECT_EQ(watcher.watchCount(), 0);
    EXPECT_TRUE(watcher.roots().isEmpty());
}

TEST(WorkspacePanelModelGit, AStepWhoseRunEndsWithoutAResultEndsItsQueueEntry)
{
    GitTestRepository repository;
    repository.write(QStringLiteral("README.md"), "one\n");
    repository.commitAll(QStringLiteral("first"));
    repository.write(QStringLiteral("a.txt"), "a\n");
    using Store = WorkspacePanel::GitPanelStore;
    using Resource = GitDomain::GitChangedResource;
    // Each action leaves the panel busy until its step ends; the next one runs only behind it.
    const QList<std::pair<std::function<void(Store&, const Resource&)>, QString>> actions = {
        { [](Store& store, const Resource& resource) { store.stage(resource); }, QStringLiteral("Stage failed") },
        { [](Store& store, const Resource& resource) { store.unstage(resource); }, QStringLiteral("Unstage failed") },
        { [](Store& store, const Resource& resource) { store.discard(resource); }, QStringLiteral("Discard failed") },
        { [](Store& store, const Resource&) { store.stashChanges(); }, QStringLiteral("Stash failed") },
        { [](Store& store, const Resource&) { store.applyStash(); }, QStringLiteral("Stash pop failed") },
        { [](Store& store, const Resource&) { store.fetch(); }, QStringLiteral("Fetch failed") },
        { [](Store& store, const Resource&) { store.pull(); }, QStringLiteral("Pull failed") },
        { [](Store& store, const Resource&) { store.push(); }, QStringLiteral("Push failed") },
        { [](Store& store, const Resource&) { store.sync(); }, QStringLiteral("Sync failed: fetch") },
        { [](Store& store, const Resource& resource) { store.openDiff(resource); }, QStringLiteral("Diff failed") },
        { [](Store& store, const Resource&) {
             store.setCommitMessage(QStringLiteral("kept"));
             store.commit();
         },
            QStringLiteral("Commit failed") },
    };
    for (const bool cancelled : { true, false }) {
        SCOPED_TRACE(cancelled ? "cancelled" : "finished with no result");
        // The service from the factory ends each call without a result, as cancelled in the first
        // round and as merely finished in the second.
        Panel panel(false, gitOptions(repository), false, [cancelled](const QUrl&) { return std::make_shared<EndlessGitService>(cancelled); });
        panel.open({ repository.path() });
        ASSERT_TRUE(panel.waitForStatus(QStringLiteral("Ready")));
        // If the list is empty, value(0) gives a default resource, so the actions have an argument
        // in either case.
        const Resource resource = panel.git().snapshot->resources.value(0);
        Store& store = panel.model->gitStore();
        for (const auto& [act, failure] : actions) {
            SCOPED_TRACE(failure.toStdString());
            act(store, resource);
            // Requires the panel to be idle again as well as the right text. A step that kept its
            // place in the queue would leave it busy, stop this wait and hold up the actions after
            // it.
            ASSERT_TRUE(panel.waitForStatus(failure));
        }
        // Committing and pushing, and all changes at once, end as well.
        for (const GitCommand& command : QList<GitCommand> { GitCommand::CommitAndPush { QStringLiteral("kept"), false },
                 GitCommand::LoadAllChanges { std::nullopt } })
            panel.run(P::Git { command });
        // run has already shown that both commands finish; this adds that they left nothing marked
        // as running.
        EXPECT_FALSE(panel.git().isBusy);
    }
}

TEST(WorkspacePanelModelGit, WithoutRepositoriesGitCommandsSayGitIsUnavailable)
{
    QTemporaryDir dir;
    Panel panel;
    panel.open({ dir.path() });
    ASSERT_TRUE(panel.waitForStatus(QStringLiteral("Git unavailable")));
    EXPECT_TRUE(panel.model->gitRepositoryIDs().isEmpty());
    // There is no repository to keep the typed text for; setting it has to be harmless all the
    // same.
    panel.model->gitStore().setCommitMessage(QStringLiteral("typed"));
    // A command for a repository the panel does not know must still finish, or run would wait
    // until its time is up.
    panel.run(P::GitRepository { GitDomain::GitRepositoryID { QStringLiteral("nope") }, GitCommand::Refresh {} });
    EXPECT_EQ(panel.git().statusMessage, QStringLiteral("Git unavailable"));
}

TEST(WorkspacePanelModelDiffs, AllChangesOpenAsOneBundleAndAFailureSaysSo)
{
    GitTestRepository repository;
    for (const char* name : { "a.txt", "b.txt", "c.txt" })
        repository.write(QString::fromLatin1(name), "one\n");
    repository.commitAll(QStringLiteral("first"));
    for (const char* name : { "a.txt", "b.txt", "c.txt" })
        repository.append(QString::fromLatin1(name), "two\n");
    Panel panel(false, gitOptions(repository));
    panel.open({ repository.path() });
    ASSERT_TRUE(panel.waitForStatus(QStringLiteral("Ready")));

    // The path given here is the file to scroll to; all three changed files are loaded whatever it
    // says.
    panel.run(P::Git { GitCommand::LoadAllChanges { QStringLiteral("b.txt") } });
    // Three commands in a fixed order: a bundle that says it is loading, the same bundle filled,
    // then the request to show the section for b.txt.
    ASSERT_TRUE(processEventsUntil([&] { return panel.sent.size() == 3; }));
    const auto* placeholder = panel.sent[0].as<KavrelloCommand::OpenComparisonBundle>();
    const auto* bundle = panel.sent[1].as<KavrelloCommand::OpenComparisonBundle>();
    ASSERT_TRUE(placeholder && bundle);
    EXPECT_EQ(placeholder->bundle.title, QStringLiteral("All Changes \u2014 Loading\u2026"));
    // The shared id lets the filled bundle take the place of the loading one instead of opening
    // beside it.
    EXPECT_EQ(bundle->bundle.id, placeholder->bundle.id);
    EXPECT_EQ(bundle->bundle.title, QStringLiteral("All Changes (3)"));
    ASSERT_EQ(bundle->bundle.documents.size(), 3u);
    // The working tree's side is the file itself, to edit in place.
    EXPECT_EQ(bundle->bundle.documents[1].right.editableDocumentID->rawValue, repository.absolute(QStringLiteral("b.txt")));
    EXPECT_EQ(panel.sent[2], KavrelloCommand(KavrelloCommand::RevealComparisonSection { QStringLiteral("b.txt") }));
    EXPECT_EQ(panel.git().statusMessage, QStringLiteral("Diff loaded"));
    EXPECT_EQ(panel.git().selectedDiff->files.size(), 3);

    // One file: its comparison alone.
    panel.sent.clear();
    panel.run(P::Git { GitCommand::LoadDiff { GitDomain::GitDiffScope::unstaged(QStringLiteral("c.txt")) } });
    // No further wait: for a single file the comparison has been sent by the time the command is
    // finished.
    ASSERT_EQ(panel.sent.size(), 1);
    ASSERT_TRUE(panel.sent[0].as<KavrelloCommand::OpenComparison>());
    EXPECT_EQ(panel.sent[0].as<KavrelloCommand::OpenComparison>()->document.right.editableDocumentID->rawValue,
        repository.absolute(QStringLiteral("c.txt")));

    // A diff git cannot make (a broken index): the loading view ends in an empty failed one.
    QFile index(repository.absolute(QStringLiteral(".git/index")));
    // Opening with Truncate wipes the valid index, and the text written next has no index header,
    // so git refuses to read it and the diff fails.
    ASSERT_TRUE(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
    index.write("not an index");
    index.close();
    panel.sent.clear();
    panel.run(P::Git { GitCommand::LoadAllChanges { std::nullopt } });
    // Two commands this time: the loading bundle and the failed one. No file was named, so no
    // section is asked for.
    ASSERT_TRUE(processEventsUntil([&] { return panel.sent.size() == 2; }));
    const auto* failed = panel.sent[1].as<KavrelloCommand::OpenComparisonBundle>();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->bundle.title, QStringLiteral("All Changes \u2014 Diff failed"));
    EXPECT_TRUE(failed->bundle.documents.empty());
    EXPECT_EQ(panel.git().statusMessage, QStringLiteral("Diff failed"));
}

// A file's diff opened from the panel is run again after every change of its repository, shown
// or not in the tab, and handed to the editor, which keeps it; once no editor keeps it, it is
// followed no more and its repository no longer watched for it.
TEST(WorkspacePanelModelDiffs, AnOpenDiffFollowsItsRepositoryUntilNoEditorKeepsIt)
{
    GitTestRepository repository;
    repository.write(QStringLiteral("c.txt"), "one\n");
    repository.commitAll(QStringLiteral("first"));
    repository.append(QStringLiteral("c.txt"), "two\n");
    Panel panel(false, gitOptions(repository));
    panel.open({ repository.path() });
    ASSERT_TRUE(panel.waitForStatus(QStringLiteral("Ready")));
    QList<EditorDomain::EditorComparisonDocument> refreshed;
    bool kept = true;
    // The return value is the contract: true keeps the diff followed, false says no editor holds
    // it and ends the following. The test switches it through kept.
    panel.model->setComparisonRefresher([&](const EditorDomain::EditorComparisonDocument& document) {
        refreshed.append(document);
        return kept;
    });
    // Can be called before the first refresh, when there is no last document yet.
    const auto lastRight = [&] { return refreshed.isEmpty() ? QString() : refreshed.last().right.text; };

    panel.run(P::Git { GitCommand::LoadDiff { GitDomain::GitDiffScope::unstaged(QStringLiteral("c.txt")) } });
    ASSERT_EQ(panel.sent.size(), 1);
    const QString id = panel.sent[0].as<KavrelloCommand::OpenComparison>()->document.id;
    EXPECT_EQ(panel.model->followedDiffIDs(), QStringList { id });
    // The watch has to be complete before the file is changed, or the change could fall into the
    // time before its folder is watched.
    ASSERT_TRUE(processEventsUntil([&] { return panel.model->workTreeWatcher().isSettled() && panel.model->workTreeWatcher().watchCount() > 0; }));
    EXPECT_FALSE(panel.model->isSourceControlShown());
    EXPECT_EQ(panel.model->workTreeWatcher().roots(), QStringList { repository.path() });

    // Changed by another program: the new text, under the same id.
    repository.append(QStringLiteral("c.txt"), "three\n");
    // Both added lines are there, so the diff was run again and not patched. The text ends without
    // the file's final line break.
    ASSERT_TRUE(processEventsUntil([&] { return lastRight() == QStringLiteral("one\ntwo\nthree"); }, 10000)) << lastRight().toStdString();
    EXPECT_EQ(refreshed.last().id, id);
    EXPECT_FALSE(refreshed.last().hunks.empty());

    // Staged: the file without unstaged changes.
    repository.git({ QStringLiteral("add"), QStringLiteral("c.txt") });
    // Once the file is staged, the index and the working file are equal, and an unstaged diff
    // between them has no hunks. The wait above has made sure that there is a last document to
    // read.
    ASSERT_TRUE(processEventsUntil([&] { return refreshed.last().hunks.empty(); }, 10000));
    EXPECT_EQ(refreshed.last().id, id);
    // Nothing more is sent on the window's bus: no tab is opened or chosen.
    EXPECT_EQ(panel.sent.size(), 1);

    // No editor keeps it: followed no more, and nothing watched.
    kept = false;
    // Setting kept does nothing by itself. The answer is given at the next refresh, so one more
    // change is needed to bring that about.
    repository.append(QStringLiteral("c.txt"), "four\n");
    ASSERT_TRUE(processEventsUntil([&] { return panel.model->followedDiffIDs().isEmpty(); }, 10000));
    EXPECT_TRUE(panel.model->workTreeWatcher().roots().isEmpty());
    const qsizetype calls = refreshed.size();
    repository.append(QStringLiteral("c.txt"), "five\n");
    // The condition is never true, so this runs the event loop for the full 600 ms and gives a
    // refresh that should not happen the time to show itself. Its result says nothing and is not
    // used.
    processEventsUntil([] { return false; }, 600);
    EXPECT_EQ(refreshed.size(), calls);
}

