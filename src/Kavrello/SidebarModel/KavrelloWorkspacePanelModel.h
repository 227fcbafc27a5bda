#pragma once

#include "AppMessaging/CommandBus.h"
#include "AppMessaging/KavrelloTimerSource.h"
#include "FileSystemInfrastructure/FileChangeWatcher.h"
#include "GitInfrastructure/LocalGitWorkspaceService.h"
#include "Kavrello/Commands/KavrelloCommand.h"
#include "Kavrello/SidebarModel/KavrelloWorkspacePanelModelInterface.h"
#include "Kavrello/Workspace/KavrelloWorkspaceArea.h"
#include "WorkspacePanel/Adapters/WorkspacePanelMultiRootFileSystemAdapter.h"
#include "WorkspacePanel/Stores/FileTreePanelStore.h"
#include "WorkspacePanel/Stores/GitPanelStore.h"
#include "WorkspacePanel/Stores/SearchPanelStore.h"
#include "Kavrello/Worktrees/WorktreesPanelStore.h"
#include "Kavrello/SidebarModel/GitWorkTreeWatcher.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <QUuid>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace Kavrello {

using KavrelloCommandBus = AppMessaging::CommandBus<KavrelloCommand>;

// The model behind one window's right-hand panel. It follows the shown workspace's folders (its
// panes' working folders, else its root folder), lists and watches the open folders of the file
// tree, loads the git state of every repository found under them, and carries out every panel
// action that reaches it over the window's bus. Disk, git and search work runs on worker threads
// over copies; a result is applied only while the roots it was started for are still the panel's
// ("roots signature": their paths joined by "|") and the model still exists. Git commands for one
// repository run one after another, so two quick stages never meet on git's index lock. Main
// thread only.
class KavrelloWorkspacePanelModel final : public QObject, public KavrelloWorkspacePanelModelInterface {
    Q_OBJECT
public:
    static constexpr int treeRefreshDelayMilliseconds = 200;
    static constexpr int gitRefreshDelayMilliseconds = 250;
    static constexpr int watcherDebounceMilliseconds = 150;
    // A search's first result goes to the tab at once, later ones together at most this often.
    static constexpr int searchBatchMilliseconds = 50;
    static inline const QString allChangesBundleID = QStringLiteral("all-changes");

    // What the window does for the panel that needs the desktop.
    struct Platform {
        // Puts the path on the clipboard as plain text.
        std::function<void(const QString& path)> copyPath;
        // Shows the file or folder in the file manager.
        std::function<void(const QUrl& url)> revealInFileManager;
        // Says that a file operation of the tree failed ("Could not create the folder"), of what and
        // why ("“a/b”: a name cannot contain “/”.").
        std::function<void(const QString& failed, const QString& detail)> showFileFailure;
        // Notes where the keyboard is now; the check it gives says later whether a view asked for
        // now may take the keyboard once it has loaded (the user left the keyboard where it was).
        // None: it always may.
        std::function<std::function<bool()>()> noteKeyboard;
    };

    struct Options {
        std::shared_ptr<KavrelloCommandBus> rootCommandBus;
        // Interface-test mode: fixed tree and git content, built at once without git.
        bool usesKeyboardNavigationFixtures = false;
        int rootsUpdateDebounceMilliseconds = 200;
        std::shared_ptr<AppMessaging::KavrelloTimerSource> timers;
        // How git runs (tests give an isolated environment).
        GitInfrastructure::LocalGitService::Options git;
        // The service that runs one repository's actions; a `LocalGitService` with `git` when null.
        std::function<std::shared_ptr<GitDomain::GitService>(const QUrl& workspaceURL)> makeGitService;
        // The window's record of each worktree's agent, shown and pruned by the worktrees tab;
        // one kept in memory only when null.
        std::shared_ptr<WorktreeActivity::WorktreeActivityStore> worktreeActivity;
        Platform platform;
    };

    explicit KavrelloWorkspacePanelModel(Options options, QObject* parent = nullptr);
    ~KavrelloWorkspacePanelModel() override;

    // KavrelloWorkspacePanelModelInterface
    WorkspacePanel::FileTreePanelStore& fileTreeStore() override { return *fileTreeStore_; }
    WorkspacePanel::SearchPanelStore& searchStore() override { return *searchStore_; }
    WorkspacePanel::GitPanelStore& gitStore() override { return *gitStore_; }
    WorktreesPanelStore& worktreeStore() override { return *worktreeStore_; }
    WorkspacePanelDomain::WorkspacePanelTab selectedTab() const override { return selectedTab_; }

    WorkspacePanel::WorkspacePanelCommandBus& workspaceCommandBus() const { return *workspaceCommandBus_; }
    const QString& rootSummary() const { return rootSummary_; }
    const QUuid& panelFocusRequestID() const { return panelFocusRequestID_; }
    const QString& rootsSignature() const { return rootsSignature_; }
    const WorkspacePanel::WorkspacePanelMultiRootFileSystemAdapter& fileSystemAdapter() const { return *fileSystemAdapter_; }
    // The repositories the last git load found, by id.
    QList<GitDomain::GitRepositoryID> gitRepositoryIDs() const { return gitServices_.keys(); }
    qsizetype watchedDirectoryCount() const { return watchedDirectoryURLs_.size(); }
    // Returns once the watcher has taken every watch asked for so far: watches start on its own
    // thread, so a change made right after asking can come before the watch does.
    void synchronizeFileWatching() const { fileChangeWatcher_->synchronize(); }
    // A change on disk was reported and the tree's reload waits for its delay.
    bool isTreeRefreshPending() const { return treeRefreshTimer_->isActive(); }

    // The window bus's handler: the two right-panel cases, `unhandled` for every other.
    QFuture<AppMessagingDomain::AppCommandHandlingResult> handleWindowCommand(const KavrelloCommand& command);
    // Renews the focus request even for the tab already shown.
    void selectTab(WorkspacePanelDomain::WorkspacePanelTab tab);
    // The workspace's folders become the roots: at once the first time (and after none), else
    // after the delay, a newer call replacing a pending one.
    void scheduleRootsUpdate(const std::optional<KavrelloWorkspaceArea>& area);
    static QList<QUrl> rootURLs(const std::optional<KavrelloWorkspaceArea>& area);
    // Opens the file's folders in the tree and selects it; a file outside every root does nothing.
    void reveal(const QUrl& url);
    // Reloads the source-control state after the git delay.
    void refreshGit();
    // The Source Control tab is on screen: its repositories' files and metadata are watched and
    // each change reloads it; hidden, nothing is watched. Showing it reloads it once.
    void setSourceControlShown(bool shown);
    bool isSourceControlShown() const { return sourceControlShown_; }
    const GitWorkTreeWatcher& workTreeWatcher() const { return *workTreeWatcher_; }
    // Gives an open diff new contents; false when no editor keeps that diff any more.
    using ComparisonRefresher = std::function<bool(const EditorDomain::EditorComparisonDocument&)>;
    // A file's diff opened from the panel follows its repository while it is open: each change
    // of the working tree or of git's index and HEAD runs its diff again and hands it on here.
    void setComparisonRefresher(ComparisonRefresher refresher) { comparisonRefresher_ = std::move(refresher); }
    // The ids of the open diffs followed so.
    QStringList followedDiffIDs() const { return followedDiffs_.keys(); }
    // Carries out one panel command; the future ends when its work has (background file work and
    // searches are not waited for).
    QFuture<void> perform(const WorkspacePanelDomain::WorkspacePanelCommand& command);
    // The folder a terminal for the item opens in.
    static QUrl terminalDirectory(const QUrl& url);

Q_SIGNALS:
    void rootSummaryChanged();
    void selectedTabChanged();
    void panelFocusRequested();
    // The open folders were listed again after a change on disk.
    void expandedFoldersReloaded();
    // A search ended, its results applied, or stopped or dropped as stale.
    void searchFinished();
    // A git load (or the fixture state) was applied.
    void gitStateApplied();

private:
    using Adapter = WorkspacePanel::WorkspacePanelMultiRootFileSystemAdapter;
    using ItemID = WorkspacePanelDomain::WorkspacePanelItemID;
    using ItemIDSet = WorkspacePanelDomain::WorkspacePanelItemIDSet;
    using Item = WorkspacePanelDomain::WorkspacePanelItem;
    // One git job: runs, then calls its argument once when done.
    using GitJob = std::function<void(std::function<void()> done)>;
    struct GitQueue {
        bool running = false;
        std::deque<GitJob> jobs;
    };
    // A file operation's outcome: the folders listed again, and its result or why it failed.
    template <typename Result>
    struct OperationOutcome {
        std::optional<Result> result;
        std::optional<FileSystemDomain::FileSystemFailure> failure;
        QList<std::pair<ItemID, WorkspacePanelDomain::WorkspacePanelFolderListing>> folders;
    };

    void applyRoots(const QList<QUrl>& urls, const QString& signature);
    void updateWatchedDirectories(const ItemIDSet& ids);
    void scheduleTreeRefresh();
    void reloadExpandedFolders();
    void loadChildren(const ItemID& folder);
    ItemIDSet affectedFolderIDs(const QList<ItemID>& ids) const;
    // What a failed file operation says: what failed, and of what ("“x”", "3 items").
    struct FileFailureText {
        QString title;
        QString subject;
    };
    template <typename Result>
    void runFileOperation(const ItemIDSet& folders, std::function<FileSystemDomain::FileSystemResult<Result>(const Adapter&)> operation,
        std::function<void(const Result&)> completion, const FileFailureText& failing);
    void loadFixtureTree();

    void loadGitWorkspace(const GitInfrastructure::LocalGitWorkspaceService& service, const QString& signature, std::function<void()> done);
    void applyGitSnapshot(const GitDomain::GitWorkspaceSnapshot& snapshot);
    void applyFixtureGitState();
    void resetGitState(const QString& statusMessage);
    void refreshGitNow(std::function<void()> done);
    // Watches the found repositories while the tab is shown.
    void updateWorkTreeWatch();

    // One search's results on their way to the main thread.
    struct SearchBatch {
        QList<WorkspacePanelDomain::WorkspacePanelSearchResult> results;
        // The last batch: the search is over, and this is what it looked at.
        bool isLast = false;
        std::optional<FileSystemDomain::FileSystemSearchCoverage> coverage;
    };
    void startSearch(const WorkspacePanelDomain::WorkspacePanelSearchQuery& query);
    void applySearchBatch(const SearchBatch& batch, quint64 generation, const QString& signature);
    // Stops the running search, whose results so far stay.
    void cancelSearch();
    QFuture<void> runGitCommand(const GitDomain::GitCommand& command, const std::optional<GitDomain::GitRepositoryID>& repository);
    // `keyboardStayed`: whether a view the command opens once loaded may take the keyboard.
    void runGitJob(const GitDomain::GitRepositoryID& id, const std::shared_ptr<GitDomain::GitService>& service,
        const GitDomain::GitCommand& command, const std::function<bool()>& keyboardStayed, std::function<void()> done);
    void enqueueGit(const GitDomain::GitRepositoryID& id, GitJob job);
    void startNextGitJob(const GitDomain::GitRepositoryID& id);
    // A failed step: what failed, and git's error, whose reason is shown with it.
    struct StepFailure {
        QString text;
        GitDomain::GitError error;
    };
    // Ends a git step: a refresh, then the failure when there is one.
    void finishGitStep(const GitDomain::GitRepositoryID& id, const std::optional<StepFailure>& failure, std::function<void()> done);
    void commit(const GitDomain::GitRepositoryID& id, const std::shared_ptr<GitDomain::GitService>& service, const QString& message,
        bool amend, bool push, std::function<void()> done);
    // One file's diff opens as a comparison; all changes as one bundle, first as its placeholder;
    // a review asked for again takes the new bundle in place.
    enum class DiffTarget { comparison, review, reviewAgain };
    void loadDiff(const GitDomain::GitRepositoryID& id, const std::shared_ptr<GitDomain::GitService>& service,
        const GitDomain::GitDiffScope& scope, const std::optional<QString>& revealPath, DiffTarget target, std::function<void()> done,
        const std::function<bool()>& keyboardStayed = {});
    // An opened diff: from now on it follows its repository.
    struct FollowedDiff {
        std::shared_ptr<GitDomain::GitService> service;
        GitDomain::GitDiffScope scope;
        std::optional<QUrl> root;
        // Bumped by each run: an older, slower answer is dropped.
        quint64 generation = 0;
    };
    void followDiff(const QString& documentID, FollowedDiff followed);
    void scheduleFollowedDiffs();
    void refreshFollowedDiffs();
    // The action's failure and git's reason for it, kept beside its repository until the next action.
    void showGitFailure(const GitDomain::GitRepositoryID& id, const QString& text, const std::optional<GitDomain::GitError>& error);
    void dispatch(KavrelloCommand command);

    Options options_;
    std::shared_ptr<WorkspacePanel::WorkspacePanelCommandBus> workspaceCommandBus_;
    std::unique_ptr<WorkspacePanel::FileTreePanelStore> fileTreeStore_;
    std::unique_ptr<WorkspacePanel::SearchPanelStore> searchStore_;
    std::unique_ptr<WorkspacePanel::GitPanelStore> gitStore_;
    std::unique_ptr<WorktreesPanelStore> worktreeStore_;
    QString rootSummary_;
    WorkspacePanelDomain::WorkspacePanelTab selectedTab_ = WorkspacePanelDomain::WorkspacePanelTab::files;
    QUuid panelFocusRequestID_;
    std::shared_ptr<const Adapter> fileSystemAdapter_;
    std::optional<GitInfrastructure::LocalGitWorkspaceService> gitWorkspaceService_;
    QHash<GitDomain::GitRepositoryID, std::shared_ptr<GitDomain::GitService>> gitServices_;
    QHash<GitDomain::GitRepositoryID, GitQueue> gitQueues_;
    QString rootsSignature_;
    std::optional<QList<QUrl>> pendingRoots_;
    std::unique_ptr<AppMessaging::KavrelloTimer> rootsTimer_;
    std::unique_ptr<AppMessaging::KavrelloTimer> gitRefreshTimer_;
    std::unique_ptr<AppMessaging::KavrelloTimer> treeRefreshTimer_;
    // Bumped by each search, by new roots and by a change of the text: a search running for an
    // older value stops at its next file, and whatever it still sends is dropped.
    std::shared_ptr<std::atomic<quint64>> searchGeneration_ = std::make_shared<std::atomic<quint64>>(0);
    // The text of the search running now.
    std::optional<QString> runningSearchText_;
    std::unique_ptr<FileSystemInfrastructure::FileChangeWatcher> fileChangeWatcher_;
    QSet<QUrl> watchedDirectoryURLs_;
    ItemIDSet lastExpandedIDs_;
    WorkspacePanelDomain::WorkspacePanelTreeService treeService_;
    std::unique_ptr<GitWorkTreeWatcher> workTreeWatcher_;
    bool sourceControlShown_ = false;
    ComparisonRefresher comparisonRefresher_;
    // By the id of the document shown.
    QHash<QString, FollowedDiff> followedDiffs_;
    std::unique_ptr<AppMessaging::KavrelloTimer> diffFollowTimer_;
};

} // namespace Kavrello
