/*
 * Turns the workspace panel's commands and the terminal panes' folders into file tree, search, git
 * and diff state. File listings, searches and diff conversion run on worker threads, and their
 * results are applied in callbacks to this object. `applyRoots` rebuilds the file adapter and the
 * git service for new roots; the joined paths in `rootsSignature_` let a late result be recognised
 * as one for earlier roots and dropped. Panel actions leave through the window's bus and reach
 * `perform` by way of `handleWindowCommand`. Git commands queue per repository and run one at a
 * time, each job calling `done` to let the next one start.
 */
#include "Kavrello/SidebarModel/KavrelloWorkspacePanelModel.h"

#include "Common/DrainedAtExit.h"
#include "Common/WhenFinished.h"
#include "FileSystemInfrastructure/LocalFileSystemService.h"
#include "GitEditorIntegration/GitDiffComparisonAdapter.h"
#include "Settings/Telemetry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace Kavrello {

namespace {

using AppMessagingDomain::AppCommandHandlingResult;
using GitDomain::GitCommand;
using GitDomain::GitRepositoryID;
using GitInfrastructure::LocalGitService;
using GitInfrastructure::LocalGitWorkspaceService;
using WorkspacePanelDomain::GitPanelState;
using WorkspacePanelDomain::SearchPanelState;
using WorkspacePanelDomain::WorkspacePanelCommand;
using WorkspacePanelDomain::WorkspacePanelFolderLoadState;
using WorkspacePanelDomain::WorkspacePanelItemKind;
using WorkspacePanelDomain::WorkspacePanelState;
using WorkspacePanelDomain::WorkspacePanelTab;
using P = WorkspacePanelCommand;

// Joins the paths in list order, so `/a` and `/b` give `/a|/b`, and the same folders in another
// order count as other roots. An empty list gives an empty string, which `scheduleRootsUpdate`
// reads as no roots applied yet. `applyFixtureGitState` splits the string at the same character to
// get the paths back, so the separator must match there.
QString signatureOf(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls)
        paths << url.path();
    return paths.join(u'|');
}

// Rebuilds the URL from the path form the git service uses, so the check for duplicate roots and
// the set of watched folders compare one spelling of a path.
QUrl standardized(const QUrl& url)
{
    return QUrl::fromLocalFile(LocalGitWorkspaceService::standardizedPath(url));
}

// Searches run below the listings and git work on the shared pool.
QThreadPool& searchPool()
{
    // The static pointer is set on the first call, so every model in the process shares this one
    // pool.
    static QThreadPool* const pool = Common::makeDrainedPool(QStringLiteral("tolva.workspacePanel.search"), 1, QThread::LowPriority);
    return *pool;
}

GitPanelState emptyGitState(const QString& status)
{
    GitPanelState state;
    state.statusMessage = status;
    return state;
}

// Why a file operation failed, in a user's words.
QString fileFailureReason(const FileSystemDomain::FileSystemFailure& failure)
{
    using Kind = FileSystemDomain::FileSystemError::Kind;
    // The platform error is ruled out first; the `std::get` further down throws if the failure
    // does not hold a `FileSystemError`.
    if (const auto* platform = std::get_if<FileSystemDomain::FileSystemPlatformError>(&failure)) {
        // The system's words ("Permission denied"), as the rest of the sentence after a colon.
        QString text = platform->message();
        // An empty message has no first character to change, and indexing it would be out of
        // range.
        if (!text.isEmpty())
            text[0] = text[0].toLower();
        return text + u'.';
    }
    const auto& error = std::get<FileSystemDomain::FileSystemError>(failure);
    switch (error.kind) {
    case Kind::invalidName:
        // A slash gets its own sentence because the user can see and remove it; other refused
        // names get the general one.
        return error.name.contains(u'/') ? QStringLiteral("a name cannot contain \u201c/\u201d.")
                                         : QStringLiteral("no file or folder can have that name.");
    case Kind::itemNotFound:
        return QStringLiteral("it is no longer there.");
    case Kind::parentNotFound:
        return QStringLiteral("its folder is no longer there.");
    case Kind::cannotMoveIntoSelf:
        return QStringLiteral("a folder cannot go into itself.");
    }
    // The switch has no `default`, so a compiler can warn when a new kind lacks its sentence. A
    // value outside the cases would end here with an empty reason.
    return {};
}

QString quotedName(const QString& name) { return QStringLiteral("\u201c%1\u201d").arg(name); }

// "“name”" for one item, "3 items" for more.
QString itemsText(const WorkspacePanelDomain::WorkspacePanelItemIDSet& items)
{
    // Anything but one item is counted, so an empty set reads "0 items" and `constFirst` below has
    // an element to return.
    if (items.size() != 1)
        return QStringLiteral("%1 items").arg(items.size());
    // An item's id is a path with slashes, and its last part is the name: `root/src/main.cpp`
    // gives `main.cpp`. Without a slash `lastIndexOf` returns -1, so `mid(0)` keeps the whole id.
    const QString id = items.values().constFirst().rawValue;
    return quotedName(id.mid(id.lastIndexOf(u'/') + 1));
}

// What a failed git run may tell analytics: which subcommand and how it ended, never its
// arguments (a commit's message) or git's error text (remote URLs, paths).
QVariantMap exceptionProperties(const GitDomain::GitError& error)
{
    QVariantMap properties;
    if (const GitDomain::GitProcessError* process = error.processError()) {
        properties.insert(QStringLiteral("subcommand"), process->arguments.isEmpty() ? QString() : process->arguments.constFirst());
        properties.insert(QStringLiteral("exitCode"), process->exitCode);
    } else {
        // Both keys are sent in either branch; an empty subcommand with -1 marks an error that did
        // not come from a git process.
        properties.insert(QStringLiteral("subcommand"), QString());
        properties.insert(QStringLiteral("exitCode"), -1);
    }
    return properties;
}

// A git run that was cancelled or gave no result ends as a failed one: its step still ends, so
// the repository's queue moves on and the panel stops waiting.
template <typename T, typename F>
void whenGitFinished(QObject* receiver, GitDomain::GitFuture<T> future, F done)
{
    // `done` is copied into both callbacks, so it must be copyable and must accept a result that
    // holds an error. The made-up process error has no arguments, which is why
    // `exceptionProperties` checks for an empty list before it takes the first one.
    Common::whenFinished(receiver, std::move(future), done, [done]() mutable {
        done(GitDomain::GitResult<T>(std::unexpected(GitDomain::GitError(GitDomain::GitProcessError { {}, -1, QStringLiteral("git did not finish") }))));
    });
}

// The promise has to be started and finished here. A `QPromise` destroyed unfinished cancels its
// future, and a plain `then` continuation does not run on a cancelled future, so
// `handleWindowCommand` would not get to answer `handled`.
QFuture<void> readyFuture()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

} // namespace

// Builds the stores and watchers and connects them before any roots are known. The adapter starts
// out with an empty source list instead of null, so the methods below can use `fileSystemAdapter_`
// before `applyRoots` has run.
KavrelloWorkspacePanelModel::KavrelloWorkspacePanelModel(Options options, QObject* parent)
    : QObject(parent)
    , options_(std::move(options))
    , rootSummary_(QStringLiteral("No workspace folders"))
    , panelFocusRequestID_(QUuid::createUuid())
    , fileSystemAdapter_(std::make_shared<const Adapter>(QList<WorkspacePanel::WorkspacePanelRootFileSystemSource> {}))
{
    // Must come before the timers are made and before the same source is handed to the search and
    // worktree stores. A caller that passes its own source controls the delays.
    if (!options_.timers)
        options_.timers = AppMessaging::KavrelloTimerSource::eventLoop();
    rootsTimer_ = options_.timers->makeTimer();
    gitRefreshTimer_ = options_.timers->makeTimer();
    treeRefreshTimer_ = options_.timers->makeTimer();
    diffFollowTimer_ = options_.timers->makeTimer();
    fileChangeWatcher_ = std::make_unique<FileSystemInfrastructure::FileChangeWatcher>(watcherDebounceMilliseconds);

    // Each panel action goes out on the window's bus from a later turn; the bus holds nothing of
    // the model.
    workspaceCommandBus_ = std::make_shared<WorkspacePanel::WorkspacePanelCommandBus>(
        [](const WorkspacePanelCommand&) { },
        WorkspacePanel::WorkspacePanelCommandBus::Sink { [bus = options_.rootCommandBus](WorkspacePanelCommand command) -> QFuture<void> {
            // With no bus the action is dropped, but the future is still finished, so whoever
            // waits for it goes on.
            if (!bus)
                return readyFuture();
            // The `then` throws the dispatch result away to turn the bus's future into the
            // `QFuture<void>` the sink has to return.
            return bus->dispatch(KavrelloCommand::WorkspacePanel { std::move(command) }).then([](AppMessagingDomain::AppCommandDispatchResult) { });
        } });
    // All three panel stores send through the same bus, which therefore has to exist before them.
    fileTreeStore_ = std::make_unique<WorkspacePanel::FileTreePanelStore>(WorkspacePanelState {}, workspaceCommandBus_);
    searchStore_ = std::make_unique<WorkspacePanel::SearchPanelStore>(SearchPanelState {}, workspaceCommandBus_, options_.timers);
    gitStore_ = std::make_unique<WorkspacePanel::GitPanelStore>(GitPanelState {}, workspaceCommandBus_);
    // A new key stops the search of the text before it; the search of the new text starts after
    // the typing delay.
    connect(searchStore_.get(), &WorkspacePanel::SearchPanelStore::stateChanged, this, [this] {
        // The signal comes for any change of the search state, such as new results or a selection,
        // so the text is compared to find a real edit. `startSearch` notes the text it runs for
        // and shows a state with that same text, so starting a search does not cancel it.
        if (runningSearchText_ && *runningSearchText_ != searchStore_->state().query.text)
            cancelSearch();
    });
    worktreeStore_ = std::make_unique<WorktreesPanelStore>(
        WorktreesPanelStore::Dependencies { options_.worktreeActivity, options_.timers, { options_.git, {} }, {} });

    workTreeWatcher_ = std::make_unique<GitWorkTreeWatcher>();
    connect(workTreeWatcher_.get(), &GitWorkTreeWatcher::changed, this, [this] {
        // A command running now reloads the tab when it ends.
        const bool running = std::any_of(gitQueues_.cbegin(), gitQueues_.cend(), [](const GitQueue& queue) { return queue.running; });
        if (!running && sourceControlShown_)
            refreshGit();
        // Outside the condition above: open diffs follow the disk even while the tab is hidden or
        // a command is running.
        scheduleFollowedDiffs();
    });

    // The callback holds a guarded pointer, since a posted call can still be waiting when the
    // model is destroyed.
    const QPointer<KavrelloWorkspacePanelModel> self(this);
    fileChangeWatcher_->setOnChange([self](const QUrl&) {
        // Posted to the application object, so `self` is tested and used in the application's
        // thread, whichever thread reported the change.
        QMetaObject::invokeMethod(
            qApp, [self] {
                if (self)
                    self->scheduleTreeRefresh();
            },
            Qt::QueuedConnection);
    });
    // Only open folders are watched: the set follows the tree's open folders as they change.
    connect(fileTreeStore_.get(), &WorkspacePanel::FileTreePanelStore::stateChanged, this, [this] {
        const ItemIDSet& expanded = fileTreeStore_->state().expandedIDs;
        // Selecting or renaming an item changes the state too; without this comparison each such
        // change would work through the watched folders again.
        if (expanded == lastExpandedIDs_)
            return;
        lastExpandedIDs_ = expanded;
        updateWatchedDirectories(expanded);
    });
}

KavrelloWorkspacePanelModel::~KavrelloWorkspacePanelModel()
{
    // A search still running stops at its next file.
    searchGeneration_->fetch_add(1);
    // The callback is cleared before the watches are released, so a change reported during the
    // release has no model to call back.
    fileChangeWatcher_->setOnChange({});
    fileChangeWatcher_->unwatchAll();
}

// Answers `unhandled` for commands that are not the panel's. A panel command is answered once the
// future from `perform` finishes: for a git command that is when its queued job has ended, while
// file operations and searches are answered at once with their work still running.
QFuture<AppCommandHandlingResult> KavrelloWorkspacePanelModel::handleWindowCommand(const KavrelloCommand& command)
{
    if (const auto* select = command.as<KavrelloCommand::SelectRightWorkspacePanelTab>()) {
        selectTab(select->tab);
        return QtFuture::makeReadyFuture(AppCommandHandlingResult::handled);
    }
    if (const auto* panel = command.as<KavrelloCommand::WorkspacePanel>())
        return perform(panel->command).then([] { return AppCommandHandlingResult::handled; });
    return QtFuture::makeReadyFuture(AppCommandHandlingResult::unhandled);
}

void KavrelloWorkspacePanelModel::selectTab(WorkspacePanelTab tab)
{
    if (selectedTab_ != tab) {
        selectedTab_ = tab;
        Q_EMIT selectedTabChanged();
    }
    // A fresh id each time, even when the tab was already selected, so asking for the shown tab
    // again still counts as a new request for the focus.
    panelFocusRequestID_ = QUuid::createUuid();
    Q_EMIT panelFocusRequested();
}

// MARK: Roots

QList<QUrl> KavrelloWorkspacePanelModel::rootURLs(const std::optional<KavrelloWorkspaceArea>& area)
{
    if (!area)
        return {};
    // The order of the panes in the layout tree becomes the order of the roots. Without a tree the
    // order is that of the pane table's keys.
    const TerminalDomain::TerminalLayoutState& layout = area->terminalLayout;
    const QList<TerminalDomain::TerminalPaneID> paneIDs = layout.root ? layout.root->paneIDs() : layout.panes.keys();
    QList<QUrl> urls;
    QSet<QString> seen;
    for (const TerminalDomain::TerminalPaneID& id : paneIDs) {
        const auto pane = layout.panes.constFind(id);
        // A pane id without an entry, or a pane whose folder is not a local file URL, adds no
        // root.
        if (pane == layout.panes.cend() || !pane->cwdURL.isLocalFile())
            continue;
        const QUrl url = standardized(pane->cwdURL);
        // The first pane in a folder decides its place: panes in `/w/a`, `/w/b` and `/w/a` give
        // the two roots `/w/a` and `/w/b`.
        if (!seen.contains(url.path())) {
            seen.insert(url.path());
            urls.append(url);
        }
    }
    // An area whose panes name no local folder still gets one root, its own. The result is empty
    // just when there is no area.
    if (urls.isEmpty())
        urls.append(standardized(area->rootURL));
    return urls;
}

void KavrelloWorkspacePanelModel::scheduleRootsUpdate(const std::optional<KavrelloWorkspaceArea>& area)
{
    const QList<QUrl> urls = rootURLs(area);
    const QString signature = signatureOf(urls);
    // Also catches a return to the applied roots within the delay. With `/a` applied and `/b`
    // waiting, a pane that goes back to `/a` stops the timer, so `/b` is not loaded for nothing.
    if (signature == rootsSignature_) {
        rootsTimer_->stop();
        pendingRoots_.reset();
        return;
    }
    rootsTimer_->stop();
    // The first roots are applied at once so the panel does not start out empty; the delay is for
    // later changes. Fixtures and a delay of zero or less skip it too.
    if (rootsSignature_.isEmpty() || options_.usesKeyboardNavigationFixtures || options_.rootsUpdateDebounceMilliseconds <= 0) {
        pendingRoots_.reset();
        applyRoots(urls, signature);
        return;
    }
    pendingRoots_ = urls;
    // The URLs and the signature are captured together, so what is applied belongs to the
    // signature it is stored under. A later change stops this timer before it starts another.
    rootsTimer_->start(options_.rootsUpdateDebounceMilliseconds, [this, urls, signature] {
        pendingRoots_.reset();
        applyRoots(urls, signature);
    });
}

void KavrelloWorkspacePanelModel::applyRoots(const QList<QUrl>& urls, const QString& signature)
{
    // Set before any work starts below: the tree load, the git refresh and the search each copy
    // the signature now and compare it when their results arrive.
    rootsSignature_ = signature;
    // A new adapter replaces the old one and the old one is not altered. Workers hold their own
    // shared pointer to the const adapter they started with, so they can finish on it while the
    // roots change here.
    fileSystemAdapter_ = std::make_shared<const Adapter>(Adapter::local(urls));
    const QList<WorkspacePanelDomain::WorkspacePanelRootDescriptor> descriptors = fileSystemAdapter_->rootDescriptors();
    if (options_.usesKeyboardNavigationFixtures) {
        loadFixtureTree();
    } else {
        // The roots appear at once from this call; the contents of the open folders follow from a
        // worker through `reloadExpandedFolders`.
        fileTreeStore_->setRootItems(fileSystemAdapter_->rootItems());
        reloadExpandedFolders();
    }
    QStringList names;
    QList<QUrl> rootURLs;
    for (const auto& descriptor : descriptors) {
        names << descriptor.displayName;
        rootURLs << descriptor.url;
    }
    rootSummary_ = names.join(QStringLiteral(", "));
    Q_EMIT rootSummaryChanged();
    // Replaced before `refreshGit`, which copies the service for its delayed run.
    gitWorkspaceService_.emplace(rootURLs, options_.git);
    refreshGit();
    worktreeStore_->setRoots(rootURLs);
    // The Search tab follows the roots: the text shown is searched again in the new ones.
    if (searchStore_->state().query.text.trimmed().isEmpty()) {
        // Cancelling first moves the generation on, so a batch still on its way cannot fill the
        // list that is emptied next. The query is carried over to leave the rest of it, not just
        // the text, as it was.
        cancelSearch();
        SearchPanelState cleared;
        cleared.query = searchStore_->state().query;
        searchStore_->setState(std::move(cleared));
    } else {
        startSearch(searchStore_->state().query);
    }
    // Called directly because the ids of the open folders may be unchanged while the adapter now
    // gives them other URLs; the `stateChanged` handler would see equal sets and do nothing.
    updateWatchedDirectories(fileTreeStore_->state().expandedIDs);
}

// MARK: Watching and reloading

void KavrelloWorkspacePanelModel::updateWatchedDirectories(const ItemIDSet& ids)
{
    // Compares the wanted folders with the watched ones, so a folder in both keeps its watch
    // without a gap. An id the current adapter cannot turn into a URL is left out, which lets the
    // watches of former roots go.
    QSet<QUrl> wanted;
    for (const ItemID& id : ids) {
        if (const auto url = fileSystemAdapter_->url(id))
            wanted.insert(standardized(*url));
    }
    for (const QUrl& url : wanted) {
        if (!watchedDirectoryURLs_.contains(url))
            fileChangeWatcher_->watch(url);
    }
    for (const QUrl& url : std::as_const(watchedDirectoryURLs_)) {
        if (!wanted.contains(url))
            fileChangeWatcher_->unwatch(url);
    }
    // Stored last, as both loops above compare against the earlier set.
    watchedDirectoryURLs_ = wanted;
}

// The URL that changed is not passed on: after the delay all open folders are listed again, which
// also covers several folders changing together.
void KavrelloWorkspacePanelModel::scheduleTreeRefresh()
{
    treeRefreshTimer_->start(treeRefreshDelayMilliseconds, [this] { reloadExpandedFolders(); });
}

void KavrelloWorkspacePanelModel::reloadExpandedFolders()
{
    const ItemIDSet expanded = fileTreeStore_->state().expandedIDs;
    if (expanded.isEmpty())
        return;
    // Copied for the worker, which must not touch `fileSystemAdapter_` while the main thread may
    // replace it.
    const std::shared_ptr<const Adapter> adapter = fileSystemAdapter_;
    const QString signature = rootsSignature_;
    Common::whenFinished(this, QtConcurrent::run([adapter, expanded] { return adapter->loadTree(expanded); }), [this, signature](const QList<Item>& tree) {
        if (rootsSignature_ != signature)
            return;
        // The state is read now and not when the load began, so a selection or an inline edit made
        // meanwhile is kept. Just the items are replaced.
        WorkspacePanelState state = fileTreeStore_->state();
        state.rootItems = tree;
        fileTreeStore_->setState(std::move(state));
        // The new tree may lack items the state still refers to, so pruning has to follow
        // `setState`.
        fileTreeStore_->pruneMissingItems();
        Q_EMIT expandedFoldersReloaded();
    });
}

// Opens the folders above a path and selects it, under the first root that contains it. The tree
// is loaded with those folders before the selection is set, because the target may lie in folders
// that were not listed yet. A path outside the roots changes nothing.
void KavrelloWorkspacePanelModel::reveal(const QUrl& url)
{
    const QString path = LocalGitWorkspaceService::standardizedPath(url);
    for (const auto& descriptor : fileSystemAdapter_->rootDescriptors()) {
        const QString rootPath = descriptor.url.path();
        // The slash is added so that the root `/w/app` does not claim `/w/app2/x`. The root `/`
        // already ends in one; adding another would give `//`, which matches no ordinary path.
        if (path != rootPath && !path.startsWith(rootPath == u"/" ? rootPath : rootPath + u'/'))
            continue;
        if (path == rootPath) {
            fileTreeStore_->selectItem(descriptor.id);
            return;
        }
        // For the root `/w/app` and the path `/w/app/src/main.cpp`, `mid` skips the root and its
        // slash and leaves `src` and `main.cpp`. The root `/` is its own slash, so nothing more is
        // skipped there.
        const QStringList components = path.mid(rootPath.size() + (rootPath == u"/" ? 0 : 1)).split(u'/', Qt::SkipEmptyParts);
        ItemIDSet expanded = fileTreeStore_->state().expandedIDs;
        QString folder = descriptor.id.rawValue;
        expanded.insert(descriptor.id);
        // Stops before the last component, which is the target and not a folder to open. In the
        // example the root and `src` are opened, and the target is the root's id followed by
        // `/src/main.cpp`.
        for (qsizetype i = 0; i + 1 < components.size(); ++i) {
            folder += u'/' + components[i];
            expanded.insert(ItemID { folder });
        }
        const ItemID target { descriptor.id.rawValue + u'/' + components.join(u'/') };
        const std::shared_ptr<const Adapter> adapter = fileSystemAdapter_;
        const QString signature = rootsSignature_;
        Common::whenFinished(this, QtConcurrent::run([adapter, expanded] { return adapter->loadTree(expanded); }),
            [this, signature, expanded, target](const QList<Item>& tree) {
                if (rootsSignature_ != signature)
                    return;
                WorkspacePanelState state = fileTreeStore_->state();
                state.rootItems = tree;
                // The earlier selection is dropped whole, so the revealed item is the one
                // selected.
                state.selection = {};
                state.selection.selectedIDs.insert(target);
                state.expandedIDs = expanded;
                fileTreeStore_->setState(std::move(state));
            });
        return;
    }
}

void KavrelloWorkspacePanelModel::loadChildren(const ItemID& folder)
{
    const std::shared_ptr<const Adapter> adapter = fileSystemAdapter_;
    const QString signature = rootsSignature_;
    Common::whenFinished(this, QtConcurrent::run([adapter, folder] { return adapter->listing(folder); }),
        [this, signature, folder](const WorkspacePanelDomain::WorkspacePanelFolderListing& listing) {
            // An id may mean another place once the roots have changed, so a listing made under
            // other roots is not put into the tree.
            if (rootsSignature_ == signature)
                fileTreeStore_->setListing(listing, folder);
        });
}

// Finds which folders must be listed again after items change. The parent comes from the shown
// tree; an item without one there, such as a root or an item not loaded, falls back to the root
// its id lies under. An id under no root adds nothing. Items that share a parent give one folder,
// since the result is a set.
KavrelloWorkspacePanelModel::ItemIDSet KavrelloWorkspacePanelModel::affectedFolderIDs(const QList<ItemID>& ids) const
{
    ItemIDSet folders;
    const QList<ItemID> roots = fileSystemAdapter_->rootIDs();
    for (const ItemID& id : ids) {
        if (const auto parent = treeService_.parentID(id, fileTreeStore_->state().rootItems)) {
            folders.insert(*parent);
            continue;
        }
        for (const ItemID& root : roots) {
            if (id == root || id.rawValue.startsWith(root.rawValue + u'/')) {
                folders.insert(root);
                break;
            }
        }
    }
    return folders;
}

// Does the file work and the new listings in one worker run, then applies them in one callback.
// `operation` runs on the worker, so it must use just the adapter it is given and values it has
// copied. `completion` runs with the model and is skipped when the operation failed or the roots
// have changed. The result type is named by the caller, as it cannot be deduced from the lambdas.
template <typename Result>
void KavrelloWorkspacePanelModel::runFileOperation(const ItemIDSet& folders,
    std::function<FileSystemDomain::FileSystemResult<Result>(const Adapter&)> operation, std::function<void(const Result&)> completion,
    const FileFailureText& failing)
{
    const std::shared_ptr<const Adapter> adapter = fileSystemAdapter_;
    // Passed to the listings so that open folders inside a listed folder can keep their contents.
    const ItemIDSet expanded = fileTreeStore_->state().expandedIDs;
    const QString signature = rootsSignature_;
    Common::whenFinished(this, QtConcurrent::run([adapter, folders, expanded, operation] {
        OperationOutcome<Result> outcome;
        if (FileSystemDomain::FileSystemResult<Result> done = operation(*adapter))
            outcome.result = std::move(*done);
        else
            outcome.failure = std::move(done.error());
        // A failure may come partway (some entries already gone or moved): the folders are listed
        // again either way, so the tree shows what is on disk.
        for (const ItemID& folder : WorkspacePanelDomain::sortedIDs(folders))
            outcome.folders.append({ folder, adapter->listing(folder, expanded) });
        return outcome;
    }), [this, signature, completion, failing](const OperationOutcome<Result>& outcome) {
        // Said even when the panel has moved on: the user asked for it and it did not happen.
        if (outcome.failure && options_.platform.showFileFailure)
            options_.platform.showFileFailure(failing.title, failing.subject + QStringLiteral(": ") + fileFailureReason(*outcome.failure));
        // From here on the results concern the tree, and they fit just the roots they were made
        // for.
        if (rootsSignature_ != signature)
            return;
        // The listings go in before `completion` runs, because it selects the new or renamed item,
        // which has to be in the tree by then.
        for (const auto& [folder, listing] : outcome.folders)
            fileTreeStore_->setListing(listing, folder);
        fileTreeStore_->pruneMissingItems();
        if (outcome.result)
            completion(*outcome.result);
        // Runs after a failure as well: an operation that stopped partway may still have changed
        // what git reports.
        refreshGit();
    });
}

// Fills the tree without a worker, so it is complete when the call returns: the roots, their
// children and the contents of those child folders, with all of these folders open. Deeper folders
// are not loaded.
void KavrelloWorkspacePanelModel::loadFixtureTree()
{
    const WorkspacePanelState current = fileTreeStore_->state();
    QList<Item> roots = fileSystemAdapter_->rootItems();
    if (roots.isEmpty()) {
        fileTreeStore_->setRootItems({});
        return;
    }
    ItemIDSet expanded;
    for (Item& root : roots) {
        QList<Item> children = fileSystemAdapter_->children(root.id);
        for (Item& child : children) {
            if (child.kind != WorkspacePanelItemKind::folder)
                continue;
            child.children = fileSystemAdapter_->children(child.id);
            child.folderLoadState = WorkspacePanelFolderLoadState::loaded;
            expanded.insert(child.id);
        }
        // `children` is a local list, so it is stored after the loop has filled in its folders.
        root.children = children;
        root.folderLoadState = WorkspacePanelFolderLoadState::loaded;
        expanded.insert(root.id);
    }
    WorkspacePanelState state = current;
    state.rootItems = roots;
    state.selection.selectedIDs.clear();
    // Ids that are gone from the new tree drop out of the selection, and the rest stay selected.
    for (const ItemID& id : current.selection.selectedIDs) {
        if (treeService_.findItem(id, roots))
            state.selection.selectedIDs.insert(id);
    }
    // The edited item's id and the edit itself are cleared together, so no edit is left without
    // its item.
    if (!current.selection.editingID || !treeService_.findItem(*current.selection.editingID, roots)) {
        state.selection.editingID.reset();
        state.inlineEdit.reset();
    }
    state.expandedIDs = expanded;
    fileTreeStore_->setState(std::move(state));
}

// MARK: Git state

void KavrelloWorkspacePanelModel::refreshGit()
{
    // Each call cancels the run still waiting, so a burst of calls ends in one snapshot after the
    // last of them.
    gitRefreshTimer_->stop();
    if (options_.usesKeyboardNavigationFixtures) {
        applyFixtureGitState();
        return;
    }
    // The service is made by `applyRoots`, so before the first roots there is no repository to
    // ask.
    if (!gitWorkspaceService_) {
        resetGitState(QStringLiteral("No repository"));
        return;
    }
    // A copy goes into the timer's callback: the member is replaced when the roots change, and the
    // service must stay the one that belongs to the signature copied beside it.
    const LocalGitWorkspaceService service = *gitWorkspaceService_;
    const QString signature = rootsSignature_;
    gitRefreshTimer_->start(gitRefreshDelayMilliseconds, [this, service, signature] { loadGitWorkspace(service, signature, [] { }); });
}

// `done` is called on each way out: snapshot applied, snapshot dropped for other roots, or no
// result at all. A git job may be waiting on it, and its repository's queue would stand still
// without the call.
void KavrelloWorkspacePanelModel::loadGitWorkspace(const LocalGitWorkspaceService& service, const QString& signature, std::function<void()> done)
{
    Common::whenFinished(
        this, service.snapshot(),
        [this, signature, done](const GitDomain::GitWorkspaceSnapshot& snapshot) {
            if (rootsSignature_ == signature)
                applyGitSnapshot(snapshot);
            done();
        },
        [done] { done(); });
}

void KavrelloWorkspacePanelModel::setSourceControlShown(bool shown)
{
    if (shown == sourceControlShown_)
        return;
    sourceControlShown_ = shown;
    // While the tab was hidden, changes on disk did not refresh it, so its state is read again on
    // showing.
    if (shown)
        refreshGit();
    // Needed on hiding too: it releases the working trees that no open diff still needs.
    updateWorkTreeWatch();
}

void KavrelloWorkspacePanelModel::updateWorkTreeWatch()
{
    QStringList roots;
    const auto& workspace = gitStore_->state().workspaceSnapshot;
    if (sourceControlShown_ && !options_.usesKeyboardNavigationFixtures && workspace) {
        // Each repository's whole working tree, from its top level.
        for (const GitDomain::GitRepositorySection& section : workspace->sections) {
            const GitDomain::GitRepository& repository = section.snapshot.repository;
            // The top level is used when git has named one, else the folder the repository was
            // found from.
            roots << LocalGitWorkspaceService::standardizedPath(repository.rootURL.value_or(repository.workspaceURL));
        }
    }
    // An open diff's repository, shown in the tab or not.
    for (const FollowedDiff& followed : std::as_const(followedDiffs_)) {
        if (followed.root)
            roots << LocalGitWorkspaceService::standardizedPath(*followed.root);
    }
    // `GitWorkTreeWatcher::watch` compares lists in order and keeps its watches when they are
    // equal. Sorted and without duplicates, the same repositories give the same list, so a plain
    // refresh does not close the kernel instance and list the trees anew.
    roots.sort();
    roots.removeDuplicates();
    workTreeWatcher_->watch(roots);
}

void KavrelloWorkspacePanelModel::followDiff(const QString& documentID, FollowedDiff followed)
{
    // A diff opened again counts on from the earlier entry's generation. Starting from the default
    // could match a refresh still running for the old entry, whose result would then pass as
    // current.
    if (const auto found = followedDiffs_.constFind(documentID); found != followedDiffs_.constEnd())
        followed.generation = found->generation + 1;
    followedDiffs_.insert(documentID, std::move(followed));
    updateWorkTreeWatch();
}

void KavrelloWorkspacePanelModel::scheduleFollowedDiffs()
{
    if (followedDiffs_.isEmpty())
        return;
    // A burst of changes (a checkout, an agent's edits) runs each diff once.
    diffFollowTimer_->stop();
    diffFollowTimer_->start(gitRefreshDelayMilliseconds, [this] { refreshFollowedDiffs(); });
}

void KavrelloWorkspacePanelModel::refreshFollowedDiffs()
{
    for (auto it = followedDiffs_.begin(); it != followedDiffs_.end(); ++it) {
        const QString id = it.key();
        // Counted up for each run, so when two refreshes of one diff overlap, just the later one
        // may update the editor.
        const quint64 generation = ++it->generation;
        // Copied because the table may change or lose the entry before git answers; the callbacks
        // look the entry up again by its id.
        const FollowedDiff followed = *it;
        whenGitFinished(this, followed.service->diff(followed.scope), [this, id, generation, followed](const GitDomain::GitResult<GitDomain::GitDiffSnapshot>& diff) {
            // A failing git leaves the diff as it was shown.
            if (!diff)
                return;
            // The conversion to editor documents also runs on a worker; the snapshot and the
            // followed entry are captured by value for it.
            Common::whenFinished(this, QtConcurrent::run([snapshot = *diff, followed] {
                using namespace GitEditorIntegration::GitDiffComparisonAdapter;
                std::vector<EditorDomain::EditorComparisonDocument> documents = comparisonDocuments(snapshot, followed.scope, std::nullopt, std::nullopt, followed.root);
                // No changes left (staged, checked out, written back): the file without changes.
                if (documents.empty() && followed.scope.path) {
                    GitDomain::GitDiffSnapshot unchanged;
                    GitDomain::GitDiffFile file;
                    file.path = *followed.scope.path;
                    unchanged.files.push_back(file);
                    documents = comparisonDocuments(unchanged, followed.scope, std::nullopt, std::nullopt, followed.root);
                }
                return documents;
            }), [this, id, generation](const std::vector<EditorDomain::EditorComparisonDocument>& documents) {
                const auto found = followedDiffs_.constFind(id);
                // The diff may have been closed, or asked for again, while git and the conversion
                // ran.
                if (found == followedDiffs_.constEnd() || found->generation != generation)
                    return;
                // The refresher updates an open document by its id, so a result without a document
                // of that id leaves the editor as it is.
                const auto shown = std::find_if(documents.cbegin(), documents.cend(), [&id](const auto& document) { return document.id == id; });
                if (shown == documents.cend())
                    return;
                // Closed in every editor: followed no more.
                if (!comparisonRefresher_ || !comparisonRefresher_(*shown)) {
                    followedDiffs_.remove(id);
                    updateWorkTreeWatch();
                }
            });
        });
    }
}

void KavrelloWorkspacePanelModel::applyGitSnapshot(const GitDomain::GitWorkspaceSnapshot& snapshot)
{
    // Jobs that are queued or running hold their own shared pointer to a service, so emptying the
    // table does not take it from them.
    gitServices_.clear();
    for (const GitDomain::GitRepositorySection& section : snapshot.sections) {
        // For sections that share an id, the first one provides the service.
        if (!gitServices_.contains(section.id))
            gitServices_.insert(section.id, options_.makeGitService
                    ? options_.makeGitService(section.snapshot.repository.workspaceURL)
                    : std::make_shared<LocalGitService>(section.snapshot.repository.workspaceURL, options_.git));
    }
    // With no repository to show, the first unreadable one explains why; the full list goes into
    // the state as well.
    if (snapshot.sections.isEmpty()) {
        // A repository git refuses is no missing git: its reason is the status.
        GitPanelState state = emptyGitState(snapshot.unreadable.isEmpty() ? QStringLiteral("Git unavailable") : snapshot.unreadable.constFirst().reason);
        state.unreadableRepositories = snapshot.unreadable;
        gitStore_->setState(std::move(state));
    } else {
        gitStore_->setWorkspaceSnapshot(snapshot, QStringLiteral("Ready"));
    }
    // Has to follow the store's update, since it reads the repositories to watch from the store's
    // snapshot.
    updateWorkTreeWatch();
    Q_EMIT gitStateApplied();
}

void KavrelloWorkspacePanelModel::applyFixtureGitState()
{
    GitDomain::GitWorkspaceSnapshot snapshot;
    // The signature is the roots' paths joined by this character; skipping empty parts makes an
    // empty signature give no repositories.
    const QStringList paths = rootsSignature_.split(u'|', Qt::SkipEmptyParts);
    for (qsizetype n = 0; n < paths.size(); ++n) {
        const QUrl url = QUrl::fromLocalFile(paths[n]);
        GitDomain::GitRepositorySection section;
        // The index keeps ids apart when two roots share a folder name: the first path `/tmp/demo`
        // gives `keyboard-nav-0-demo`, and a second folder called `demo` gives
        // `keyboard-nav-1-demo`.
        section.id = GitRepositoryID { QStringLiteral("keyboard-nav-%1-%2").arg(n).arg(QFileInfo(paths[n]).fileName()) };
        GitDomain::GitRepository& repository = section.snapshot.repository;
        repository.workspaceURL = url;
        repository.rootURL = url;
        repository.currentBranch = QStringLiteral("keyboard-nav-fixture");
        const auto resource = [](const QString& path, GitDomain::GitChangeStatus status, GitDomain::GitResourceGroup group, int added,
                                  int deleted) {
            GitDomain::GitChangedResource changed;
            changed.path = path;
            changed.status = status;
            changed.group = group;
            changed.additions = added;
            changed.deletions = deleted;
            return changed;
        };
        using S = GitDomain::GitChangeStatus;
        using G = GitDomain::GitResourceGroup;
        section.snapshot.resources = { resource(QStringLiteral("README.md"), S::modified, G::changes, 2, 1),
            resource(QStringLiteral("Sources/App.swift"), S::modified, G::changes, 4, 0),
            resource(QStringLiteral("Untracked.txt"), S::untracked, G::untracked, 0, 0) };
        snapshot.sections.append(section);
    }
    if (snapshot.sections.isEmpty())
        resetGitState(QStringLiteral("No repository"));
    else
        gitStore_->setWorkspaceSnapshot(snapshot, QStringLiteral("Ready"));
    Q_EMIT gitStateApplied();
}

void KavrelloWorkspacePanelModel::resetGitState(const QString& statusMessage)
{
    gitStore_->setState(emptyGitState(statusMessage));
}

// Reads the git state without the delay of `refreshGit` and calls `done` once the new state is in
// the store. For fixtures and with no service that happens before this call returns, so callers
// must be ready for it.
void KavrelloWorkspacePanelModel::refreshGitNow(std::function<void()> done)
{
    if (options_.usesKeyboardNavigationFixtures) {
        applyFixtureGitState();
        done();
    } else if (gitWorkspaceService_) {
        loadGitWorkspace(*gitWorkspaceService_, rootsSignature_, std::move(done));
    } else {
        resetGitState(QStringLiteral("No repository"));
        done();
    }
}

// MARK: Commands

void KavrelloWorkspacePanelModel::dispatch(KavrelloCommand command)
{
    if (options_.rootCommandBus)
        options_.rootCommandBus->dispatch(std::move(command));
}

QUrl KavrelloWorkspacePanelModel::terminalDirectory(const QUrl& url)
{
    const QFileInfo info(url.toLocalFile());
    // For a path that is not on disk the URL's own form decides: `/w/new/` counts as a folder,
    // `/w/new` as a file whose parent is opened. An existing file `/w/a.txt` gives `/w`.
    const bool folder = info.exists() ? info.isDir() : url.path().endsWith(u'/');
    return folder ? url : url.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash);
}

// Chooses the branch at compile time from the command's type. The two git branches return the
// future of their queued job. The others start their work, or do nothing, and end in the finished
// future at the bottom.
QFuture<void> KavrelloWorkspacePanelModel::perform(const WorkspacePanelCommand& command)
{
    const auto itemURL = [this](const ItemID& id) { return fileSystemAdapter_->url(id); };
    return std::visit(
        [&](const auto& each) -> QFuture<void> {
            using T = std::decay_t<decltype(each)>;
            if constexpr (std::is_same_v<T, P::OpenItem>) {
                // An id the current adapter does not know gives no URL, and the command is then
                // ignored.
                if (const auto url = itemURL(each.item))
                    dispatch(KavrelloCommand::OpenWorkspacePath { *url });
            } else if constexpr (std::is_same_v<T, P::RevealItem>) {
                // Shown in the file manager, never opened.
                if (const auto url = itemURL(each.item); url && options_.platform.revealInFileManager)
                    options_.platform.revealInFileManager(*url);
            } else if constexpr (std::is_same_v<T, P::CopyPath>) {
                if (const auto url = itemURL(each.item); url && options_.platform.copyPath)
                    options_.platform.copyPath(url->toLocalFile());
            } else if constexpr (std::is_same_v<T, P::OpenPath>) {
                dispatch(KavrelloCommand::OpenWorkspacePath { QUrl::fromLocalFile(each.path) });
            } else if constexpr (std::is_same_v<T, P::OpenItemInTerminal>) {
                if (const auto url = itemURL(each.item))
                    dispatch(KavrelloCommand::OpenTerminalAt { terminalDirectory(*url) });
            } else if constexpr (std::is_same_v<T, P::LoadChildren>) {
                loadChildren(each.folder);
            } else if constexpr (std::is_same_v<T, P::Search>) {
                startSearch(each.query);
            } else if constexpr (std::is_same_v<T, P::OpenSearchResult>) {
                // The id is looked up among the results now shown, so a click on a result of a
                // replaced search opens nothing.
                for (const WorkspacePanelDomain::WorkspacePanelSearchResult& result : searchStore_->state().results) {
                    if (result.id != each.resultID)
                        continue;
                    if (const auto url = fileSystemAdapter_->searchResultURL(result.id))
                        dispatch(KavrelloCommand::OpenWorkspaceLocation { *url, int(result.line), 1 });
                    break;
                }
            } else if constexpr (std::is_same_v<T, P::CreateFile>) {
                // The parent and the name are copied into the lambda, since it runs on a worker
                // after the command may be gone.
                runFileOperation<Item>({ each.parent },
                    [parent = each.parent, name = each.name](const Adapter& adapter) { return adapter.createFile(parent, name); },
                    [this](const Item& item) {
                        // Runs after the parent was listed again, so the new item can be selected
                        // before its file is opened.
                        fileTreeStore_->selectItem(item.id);
                        if (const auto url = fileSystemAdapter_->url(item.id))
                            dispatch(KavrelloCommand::OpenWorkspacePath { *url });
                    },
                    { QStringLiteral("Could not create the file"), quotedName(each.name) });
            } else if constexpr (std::is_same_v<T, P::CreateFolder>) {
                runFileOperation<Item>({ each.parent },
                    [parent = each.parent, name = each.name](const Adapter& adapter) { return adapter.createFolder(parent, name); },
                    [this](const Item& item) { fileTreeStore_->selectItem(item.id); },
                    { QStringLiteral("Could not create the folder"), quotedName(each.name) });
            } else if constexpr (std::is_same_v<T, P::RenameItem>) {
                runFileOperation<ItemID>(affectedFolderIDs({ each.item }),
                    [item = each.item, name = each.name](const Adapter& adapter) { return adapter.rename(item, name); },
                    [this](const ItemID& id) { fileTreeStore_->selectItem(id); },
                    { QStringLiteral("Could not rename"), itemsText({ each.item }) + QStringLiteral(" to ") + quotedName(each.name) });
            } else if constexpr (std::is_same_v<T, P::DeleteItems>) {
                // The template needs a value to mark success and the list of deleted items is of
                // no use here, so the operation returns a plain `true` or the error.
                runFileOperation<bool>(affectedFolderIDs(each.items.values()),
                    [items = each.items](const Adapter& adapter) -> FileSystemDomain::FileSystemResult<bool> {
                        if (auto deleted = adapter.deleteItems(items); !deleted)
                            return std::unexpected(std::move(deleted.error()));
                        return true;
                    },
                    [](bool) { }, { QStringLiteral("Could not delete"), itemsText(each.items) });
            } else if constexpr (std::is_same_v<T, P::MoveItems>) {
                ItemIDSet folders = affectedFolderIDs(each.items.values());
                // Both ends of the move are listed again: moving `root/a/x` into `root/b` covers
                // `root/a` and `root/b`.
                folders.insert(each.destination);
                runFileOperation<QList<ItemID>>(folders,
                    [items = each.items, destination = each.destination](const Adapter& adapter) { return adapter.move(items, destination); },
                    [this](const QList<ItemID>& ids) {
                        for (const ItemID& id : ids)
                            fileTreeStore_->selectItem(id);
                    },
                    { QStringLiteral("Could not move"), itemsText(each.items) });
            } else if constexpr (std::is_same_v<T, P::Git>) {
                // Without a named repository `runGitCommand` chooses one itself.
                return runGitCommand(each.command, std::nullopt);
            } else if constexpr (std::is_same_v<T, P::GitRepository>) {
                return runGitCommand(each.command, each.repository);
            }
            // SelectItem: the selection is the file tree's own.
            return readyFuture();
        },
        command.value);
}

void KavrelloWorkspacePanelModel::startSearch(const WorkspacePanelDomain::WorkspacePanelSearchQuery& query)
{
    cancelSearch();
    // Read after `cancelSearch` has counted up; a value read before it would make this search look
    // cancelled from the start.
    const quint64 generation = searchGeneration_->load();
    // A search for a text the field no longer shows is stale before it starts.
    if (searchStore_->state().query.text != query.text) {
        // Queued, so a caller that connects to the signal after this call returns can still
        // receive it.
        QMetaObject::invokeMethod(this, &KavrelloWorkspacePanelModel::searchFinished, Qt::QueuedConnection);
        return;
    }
    runningSearchText_ = query.text;
    // A fresh state drops the old results and their selection, so the first batch of this search
    // finds an empty list.
    SearchPanelState started;
    started.query = query;
    started.isSearching = true;
    searchStore_->setState(std::move(started));

    const std::shared_ptr<const Adapter> adapter = fileSystemAdapter_;
    const QString signature = rootsSignature_;
    QFuture<SearchBatch> batches = QtConcurrent::run(&searchPool(),
        [adapter, query, counter = searchGeneration_, generation](QPromise<SearchBatch>& promise) {
            // Stops when a newer search has begun, when the model is being destroyed, or when the
            // future is cancelled. The counter is captured as a shared pointer, so it can be read
            // here even after the model is gone.
            const auto cancelled = [&] { return counter->load() != generation || promise.isCanceled(); };
            SearchBatch pending;
            QElapsedTimer sinceSent;
            WorkspacePanelDomain::WorkspacePanelSearchSink sink;
            sink.isCancelled = cancelled;
            sink.resultLimit = FileSystemInfrastructure::LocalFileSystemService::maxSearchResults;
            sink.onResult = [&](const WorkspacePanelDomain::WorkspacePanelSearchResult& result) {
                pending.results.append(result);
                // The timer is invalid until the first send, so the first result goes out at once.
                // Later ones collect until a result arrives with `searchBatchMilliseconds` passed,
                // which keeps a common word from updating the panel once per match.
                if (!sinceSent.isValid() || sinceSent.elapsed() >= searchBatchMilliseconds) {
                    // `std::exchange` hands over the batch and leaves an empty one to collect
                    // into.
                    promise.addResult(std::exchange(pending, {}));
                    sinceSent.start();
                }
            };
            const WorkspacePanelDomain::WorkspacePanelSearchOutcome outcome = adapter->search(query, sink);
            // A cancelled search sends no last batch; `cancelSearch` has already ended the
            // searching state it would have ended.
            if (cancelled())
                return;
            // The last batch carries the results not yet sent and the coverage. It goes out even
            // with no results in it, because it is what ends the searching state.
            pending.isLast = true;
            pending.coverage = outcome.coverage;
            promise.addResult(std::move(pending));
        });
    Common::whenResultsReady(this, std::move(batches),
        [this, generation, signature](const SearchBatch& batch) { applySearchBatch(batch, generation, signature); },
        [this] { Q_EMIT searchFinished(); });
}

void KavrelloWorkspacePanelModel::applySearchBatch(const SearchBatch& batch, quint64 generation, const QString& signature)
{
    // Only the newest search, for the roots it ran in, is shown.
    if (generation != searchGeneration_->load() || signature != rootsSignature_)
        return;
    // Read anew for each batch, so a result the user selected between batches stays selected.
    SearchPanelState state = searchStore_->state();
    // Noted before the append, since afterwards the first batch could not be told from a later
    // one.
    const bool hadResults = !state.results.isEmpty();
    state.results.append(batch.results);
    // The first result is selected as it arrives, unless the keys chose one first.
    if (!hadResults && !state.selectedResultID && !state.results.isEmpty())
        state.selectedResultID = state.results.constFirst().id;
    if (batch.isLast) {
        state.isSearching = false;
        state.coverage = batch.coverage;
        runningSearchText_.reset();
    }
    searchStore_->setState(std::move(state));
}

void KavrelloWorkspacePanelModel::cancelSearch()
{
    // Makes the worker stop and makes `applySearchBatch` refuse batches that were already sent but
    // not yet applied.
    searchGeneration_->fetch_add(1);
    // Reset before the state is set below: that change comes back to the `stateChanged` handler in
    // the constructor, which would otherwise cancel a second time.
    runningSearchText_.reset();
    if (searchStore_->state().isSearching) {
        // The results found so far stay in the list; just the searching mark goes.
        SearchPanelState state = searchStore_->state();
        state.isSearching = false;
        searchStore_->setState(std::move(state));
    }
}

// Picks a repository, puts the command into its queue and returns a future that finishes when the
// job ends, whether git succeeded or not. The repository named by the command comes first, then
// the selected one, then the one with the lowest id.
QFuture<void> KavrelloWorkspacePanelModel::runGitCommand(const GitCommand& command, const std::optional<GitRepositoryID>& repository)
{
    std::optional<GitRepositoryID> id = repository;
    if (!id)
        id = gitStore_->state().selectedRepositoryID;
    if (!id && !gitServices_.isEmpty()) {
        QList<GitRepositoryID> ids = gitServices_.keys();
        // Sorted so that the fallback does not depend on the table's own order: of the ids `b` and
        // `a`, `a` is taken each time.
        std::sort(ids.begin(), ids.end(), [](const GitRepositoryID& a, const GitRepositoryID& b) { return a.rawValue < b.rawValue; });
        id = ids.constFirst();
    }
    // The lookup gives null for an id without a service, such as a repository that was in an
    // earlier snapshot and is gone from this one.
    const auto service = id ? gitServices_.value(*id) : nullptr;
    if (!service) {
        resetGitState(QStringLiteral("Git unavailable"));
        return readyFuture();
    }
    // Shared because `GitJob` lambdas must be copyable and a `QPromise` can just be moved.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    const GitRepositoryID chosen = *id;
    // A file's diff, once loaded, takes the keyboard from where it was when the diff was asked
    // for, not from where the user has put it since.
    const std::function<bool()> keyboardStayed
        = command.is<GitCommand::LoadDiff>() && options_.platform.noteKeyboard ? options_.platform.noteKeyboard() : std::function<bool()>();
    // Behind any job already queued for the repository; the future ends when this one has run.
    enqueueGit(chosen, [this, chosen, service, command, keyboardStayed, promise](std::function<void()> done) {
        runGitJob(chosen, service, command, keyboardStayed, [promise, done] {
            promise->finish();
            done();
        });
    });
    // Starts the job if the repository is idle. Otherwise it returns at once, and the end of the
    // running job leads here again.
    startNextGitJob(chosen);
    return future;
}

void KavrelloWorkspacePanelModel::enqueueGit(const GitRepositoryID& id, GitJob job)
{
    gitQueues_[id].jobs.push_back(std::move(job));
}

// Runs the oldest waiting job of one repository unless one is running. The queues are kept apart
// by id, so work in one repository does not hold up another.
void KavrelloWorkspacePanelModel::startNextGitJob(const GitRepositoryID& id)
{
    GitQueue& queue = gitQueues_[id];
    if (queue.running || queue.jobs.empty())
        return;
    // Marked before the job is called, because the job may end at once or ask for another command
    // while it runs.
    queue.running = true;
    GitJob job = std::move(queue.jobs.front());
    queue.jobs.pop_front();
    const QPointer<KavrelloWorkspacePanelModel> self(this);
    job([self, id] {
        if (!self)
            return;
        // On a later turn, so a job that ends at once does not recurse through the queue.
        QMetaObject::invokeMethod(
            self.data(),
            [self, id] {
                // The queue is looked up again by its id, as the table may have changed since the
                // reference above was taken. The model is the call's context object, so Qt drops
                // the call when the model is destroyed first and `self` needs no second test.
                self->gitQueues_[id].running = false;
                self->startNextGitJob(id);
            },
            Qt::QueuedConnection);
    });
}

void KavrelloWorkspacePanelModel::showGitFailure(const GitRepositoryID& id, const QString& text, const std::optional<GitDomain::GitError>& error)
{
    // Works on a copy of the present state, so the repositories and the typed message stay in view
    // beside the failure.
    GitPanelState state = gitStore_->state();
    state.isBusy = false;
    state.statusMessage = text;
    state.failure = GitPanelState::Failure { id, text, error ? error->reason() : QString() };
    gitStore_->setState(std::move(state));
}

// Refreshes first and shows the failure after it: applying a snapshot sets the status to "Ready"
// or replaces the state, which would wipe out a failure shown earlier. `done` comes last, so the
// next job starts from the refreshed state.
void KavrelloWorkspacePanelModel::finishGitStep(const GitRepositoryID& id, const std::optional<StepFailure>& failure, std::function<void()> done)
{
    refreshGitNow([this, id, failure, done] {
        if (failure)
            showGitFailure(id, failure->text, failure->error);
        done();
    });
}

// Carries out one command. Each branch must lead to one call of `done`, directly or through the
// callback it hands on; otherwise the repository's queue stays marked as running and the future
// from `runGitCommand` stays open.
void KavrelloWorkspacePanelModel::runGitJob(const GitRepositoryID& id, const std::shared_ptr<GitDomain::GitService>& service, const GitCommand& command,
    const std::function<bool()>& keyboardStayed, std::function<void()> done)
{
    // A step's failure text and git's reason, once the refresh has shown the repository as it now is.
    const auto then = [this, id, done](const QString& failure) {
        // Builds the callback for one step: success goes on with no failure, an error is paired
        // with the step's text, and both pass through the refresh in `finishGitStep`.
        return [this, id, done, failure](const GitDomain::GitResult<void>& result) {
            finishGitStep(id, result ? std::nullopt : std::optional(StepFailure { failure, result.error() }), done);
        };
    };
    std::visit(
        [&](const auto& each) {
            using T = std::decay_t<decltype(each)>;
            if constexpr (std::is_same_v<T, GitCommand::Stage>) {
                whenGitFinished(this, service->stage(each.paths), then(QStringLiteral("Stage failed")));
            } else if constexpr (std::is_same_v<T, GitCommand::Unstage>) {
                whenGitFinished(this, service->unstage(each.paths), then(QStringLiteral("Unstage failed")));
            } else if constexpr (std::is_same_v<T, GitCommand::Discard>) {
                whenGitFinished(this, service->discard(each.paths), then(QStringLiteral("Discard failed")));
            } else if constexpr (std::is_same_v<T, GitCommand::StashPush>) {
                whenGitFinished(this, service->stashPush(each.message, each.includeUntracked), then(QStringLiteral("Stash failed")));
            } else if constexpr (std::is_same_v<T, GitCommand::StashPop>) {
                whenGitFinished(this, service->stashPop(each.name), then(QStringLiteral("Stash pop failed")));
            } else if constexpr (std::is_same_v<T, GitCommand::Refresh>) {
                refreshGitNow(done);
            } else if constexpr (std::is_same_v<T, GitCommand::Commit>) {
                commit(id, service, each.message, each.amend, false, done);
            } else if constexpr (std::is_same_v<T, GitCommand::CommitAndPush>) {
                commit(id, service, each.message, each.amend, true, done);
            } else if constexpr (std::is_same_v<T, GitCommand::Fetch>) {
                whenGitFinished(this, service->fetch(), then(QStringLiteral("Fetch failed")));
            } else if constexpr (std::is_same_v<T, GitCommand::Pull>) {
                whenGitFinished(this, service->pull(), then(QStringLiteral("Pull failed")));
            } else if constexpr (std::is_same_v<T, GitCommand::Push>) {
                whenGitFinished(this, service->push(), then(QStringLiteral("Push failed")));
            } else if constexpr (std::is_same_v<T, GitCommand::Sync>) {
                // Each step runs whatever the one before did; the first failure names the text.
                auto failure = std::make_shared<std::optional<StepFailure>>();
                // Held in a shared pointer, because the three steps end after this function has
                // returned. If fetch and push both fail, the text stays "Sync failed: fetch" with
                // fetch's own error.
                const auto note = [failure](const GitDomain::GitResult<void>& result, const QString& text) {
                    if (!result && !*failure)
                        *failure = StepFailure { text, result.error() };
                };
                // The steps are nested, so pull starts after fetch has ended and push after pull.
                // The refresh comes once, after the last of them.
                whenGitFinished(this, service->fetch(), [this, id, service, note, failure, done](const GitDomain::GitResult<void>& fetched) {
                    note(fetched, QStringLiteral("Sync failed: fetch"));
                    whenGitFinished(this, service->pull(), [this, id, service, note, failure, done](const GitDomain::GitResult<void>& pulled) {
                        note(pulled, QStringLiteral("Sync failed: pull"));
                        whenGitFinished(this, service->push(), [this, id, note, failure, done](const GitDomain::GitResult<void>& pushed) {
                            note(pushed, QStringLiteral("Sync failed: push"));
                            finishGitStep(id, *failure, done);
                        });
                    });
                });
            } else if constexpr (std::is_same_v<T, GitCommand::LoadDiff>) {
                loadDiff(id, service, each.scope, std::nullopt, DiffTarget::comparison, done, keyboardStayed);
            } else if constexpr (std::is_same_v<T, GitCommand::LoadAllChanges>) {
                // The editor shows the view at once, filled when the diff is in.
                dispatch(KavrelloCommand::OpenComparisonBundle { { allChangesBundleID, QStringLiteral("All Changes \u2014 Loading\u2026"), {} } });
                loadDiff(id, service, GitDomain::GitDiffScope::unstaged(), each.revealPath, DiffTarget::review, done);
            } else {
                // Checkout, branches, logs and the other stash actions are not run from here.
                done();
            }
        },
        command.value);
}

// Runs diff, then status, then the conversion on a worker, and opens the result either as one
// comparison or as the bundle of all changes. The callbacks copy their captures, since each runs
// after the function around it has returned. `done` ends the job on each way through.
void KavrelloWorkspacePanelModel::loadDiff(const GitRepositoryID& id, const std::shared_ptr<GitDomain::GitService>& service,
    const GitDomain::GitDiffScope& scope, const std::optional<QString>& revealPath, DiffTarget target, std::function<void()> done,
    const std::function<bool()>& keyboardStayed)
{
    // True for a first review and for one loaded again; both open the bundle and not a single
    // file.
    const bool allChanges = target != DiffTarget::comparison;
    whenGitFinished(this, service->diff(scope), [=, this](const GitDomain::GitResult<GitDomain::GitDiffSnapshot>& diff) {
        if (!diff) {
            // Given an empty diff so the store does not go on showing the one before it.
            gitStore_->showDiff({}, scope, QStringLiteral("Diff failed"));
            showGitFailure(id, QStringLiteral("Diff failed"), diff.error());
            // The view opened while loading says so instead of loading for ever; a review asked
            // again keeps what it shows.
            if (target == DiffTarget::review)
                dispatch(KavrelloCommand::OpenComparisonBundle { { allChangesBundleID, QStringLiteral("All Changes \u2014 Diff failed"), {} } });
            done();
            return;
        }
        // The folder the diff's paths are relative to: the repository's top level.
        whenGitFinished(this, service->status(), [=, this](const GitDomain::GitResult<GitDomain::GitStatusSnapshot>& status) {
            std::optional<QUrl> root;
            // A failed status does not fail the diff: the documents are then made without a root.
            if (status)
                root = status->repository.rootURL.value_or(status->repository.workspaceURL);
            gitStore_->showDiff(*diff, scope, QStringLiteral("Diff loaded"));
            const GitDomain::GitDiffSnapshot snapshot = *diff;
            Common::whenFinished(this, QtConcurrent::run([snapshot, scope, root] {
                return GitEditorIntegration::GitDiffComparisonAdapter::comparisonDocuments(snapshot, scope, std::nullopt, std::nullopt, root);
            }), [=, this](const std::vector<EditorDomain::EditorComparisonDocument>& documents) {
                if (!allChanges) {
                    if (!documents.empty()) {
                        // The last argument is true when no keyboard check was passed in, or when
                        // the check says the focus is still where it was at the request.
                        dispatch(KavrelloCommand::OpenComparison { documents.front(), !keyboardStayed || keyboardStayed() });
                        // Just a diff limited to one path is followed, as its entry stands for the
                        // single document opened here.
                        if (scope.path)
                            followDiff(documents.front().id, FollowedDiff { service, scope, root });
                    }
                } else {
                    // Reload asks git again for this repository's changes.
                    const QPointer<KavrelloWorkspacePanelModel> self(this);
                    // The editor may keep this callback longer than the model lives, hence the
                    // guarded pointer. The reload runs outside the git queue, so it has no job to
                    // end and passes an empty `done`.
                    auto reload = std::make_shared<const std::function<void()>>([self, id, service, scope] {
                        if (self)
                            self->loadDiff(id, service, scope, std::nullopt, DiffTarget::reviewAgain, [] { });
                    });
                    // The number in the title counts documents, so three changed files with a
                    // document each give "All Changes (3)". Sent under the same id as the loading
                    // view opened by `runGitJob`.
                    dispatch(KavrelloCommand::OpenComparisonBundle { { allChangesBundleID, QStringLiteral("All Changes (%1)").arg(documents.size()), documents },
                        std::move(reload), target == DiffTarget::reviewAgain });
                    if (revealPath)
                        dispatch(KavrelloCommand::RevealComparisonSection { *revealPath });
                }
                done();
            },
                [done] { done(); });
        });
    });
}

// Commits and, when `push` is set, pushes after the commit has succeeded. A failed commit keeps
// the typed message and skips the push; a failed push leaves the commit in place and is shown as a
// failure of its own.
void KavrelloWorkspacePanelModel::commit(const GitRepositoryID& id, const std::shared_ptr<GitDomain::GitService>& service, const QString& message,
    bool amend, bool push, std::function<void()> done)
{
    const auto completed = [amend, push] {
        Settings::captureTelemetryEvent(QStringLiteral("git_commit_completed"),
            { { QStringLiteral("amend"), amend }, { QStringLiteral("pushed"), push } });
        Settings::captureTelemetryEventOnce(QStringLiteral("activated"), { { QStringLiteral("via"), QStringLiteral("commit") } });
    };
    // The message went into the commit: the box empties and amending ends, for this repository.
    const auto clearMessage = [this, id] {
        GitPanelState state = gitStore_->state();
        state.commitMessagesByRepository.remove(id);
        // The stored message is removed for this repository in any case, but the visible box is
        // emptied just when it belongs to this repository or none is selected. Text being typed
        // for another repository is not lost.
        if (state.selectedRepositoryID == id || !state.selectedRepositoryID)
            state.commitMessage.clear();
        state.isAmending = false;
        gitStore_->setState(std::move(state));
    };
    whenGitFinished(this, service->commit(message, amend), [=, this](const GitDomain::GitResult<QString>& committed) {
        if (!committed) {
            Settings::captureTelemetryEvent(QStringLiteral("git_commit_failed"), { { QStringLiteral("pushed"), push } });
            // Goes through `exceptionProperties`, so the commit message among git's arguments
            // stays out of the report.
            QVariantMap properties = exceptionProperties(committed.error());
            properties.insert(QStringLiteral("pushed"), push);
            properties.insert(QStringLiteral("amend"), amend);
            Settings::captureTelemetryException(push ? QStringLiteral("git_commit_and_push") : QStringLiteral("git_commit"), properties);
            showGitFailure(id, push ? QStringLiteral("Commit and push failed") : QStringLiteral("Commit failed"), committed.error());
            done();
            return;
        }
        // Done before the push and not after it: the message is already in the commit, so it must
        // not wait in the box when the push fails.
        clearMessage();
        if (!push) {
            completed();
            refreshGitNow(done);
            return;
        }
        whenGitFinished(this, service->push(), [=, this](const GitDomain::GitResult<void>& pushed) {
            if (!pushed) {
                QVariantMap properties = exceptionProperties(pushed.error());
                properties.insert(QStringLiteral("amend"), amend);
                Settings::captureTelemetryException(QStringLiteral("git_push"), properties);
            }
            // Sent after a failed push as well, because the commit itself has been made by then.
            completed();
            // The refresh shows the new commit first, and the push failure, if there is one, is
            // put on top of that state.
            finishGitStep(id, pushed ? std::nullopt : std::optional(StepFailure { QStringLiteral("Push failed"), pushed.error() }), done);
        });
    });
}

} // namespace Kavrello
