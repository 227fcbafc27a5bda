#pragma once

#include "AppMessaging/KavrelloTimerSource.h"
#include "GitApplication/GitRepositoryMonitor.h"
#include "GitInfrastructure/BranchLineage.h"
#include "GitInfrastructure/GitHubCLI.h"
#include "GitInfrastructure/LocalGitService.h"
#include "Kavrello/Worktrees/WorktreesPanelStoreInterface.h"
#include "Kavrello/Worktrees/BranchNodeVM.h"
#include "Kavrello/Worktrees/WorktreesPanelActions.h"
#include "WorktreeActivity/WorktreeActivityStore.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Kavrello {

// The worktrees tab's model: the local branches of every repository reached from the roots as a
// tree under each trunk, built off the main thread and rebuilt 250 ms after a change of roots or
// of a repository's metadata; what the panel shows of it (search, collapsed rows), the keyboard
// selection, and worktree creation. Main thread only.
class WorktreesPanelStore : public QObject, public WorktreesPanelStoreInterface {
    Q_OBJECT
public:
    static constexpr int refreshDelayMilliseconds = 250;
    static constexpr quint64 watchIntervalNanoseconds = 1'000'000'000;
    static constexpr qsizetype aheadBehindBatchSize = 8;
    static constexpr qsizetype diffStatBatchSize = 6;

    // Counts and diff stats already asked of git, keyed by the commits they were asked for.
    struct Caches {
        // pairKey → commits only in the first name of the key, then only in the second.
        QHash<QString, QList<qint64>> pair;
        // branch "|" tip "|" parent → the branch's diff stat against its parent.
        QHash<QString, GitDomain::GitWorktreeDiffStat> diff;
        bool operator==(const Caches&) const = default;
    };
    struct TreeResult {
        QList<BranchNodeVM> nodes;
        Caches caches;
    };
    // How git and the GitHub tool run (tests give isolated ones).
    struct GitAccess {
        GitInfrastructure::LocalGitService::Options git;
        GitInfrastructure::GitHubCLI::Options gitHub;
    };
    using MonitorFactory = std::function<std::unique_ptr<GitApplication::GitRepositoryMonitor>(const QUrl&)>;
    struct Dependencies {
        std::shared_ptr<WorktreeActivity::WorktreeActivityStore> activityStore;
        std::shared_ptr<AppMessaging::KavrelloTimerSource> timers;
        GitAccess access;
        // A 1 s `LocalGitRepositoryMonitor` per root when empty.
        MonitorFactory makeMonitor;
    };

    explicit WorktreesPanelStore(Dependencies dependencies, QObject* parent = nullptr);
    ~WorktreesPanelStore() override;

    WorktreesPanelActions actions;

    const QList<BranchNodeVM>& nodes() const { return nodes_; }
    const QList<BranchNodeVM>& allNodes() const { return allNodes_; }
    bool isLoading() const { return isLoading_; }
    const QSet<QString>& collapsedBranches() const { return collapsedBranches_; }
    const std::optional<QString>& selectedID() const { return selectedID_; }
    const QString& searchQuery() const { return searchQuery_; }
    WorktreeActivity::WorktreeActivityStore& activityStore() const { return *dependencies_.activityStore; }
    const QList<QUrl>& roots() const { return roots_; }
    const Caches& caches() const { return caches_; }

    // Same paths in the same order: nothing. Else watches the new roots and refreshes.
    void setRoots(const QList<QUrl>& roots);
    // A rebuild 250 ms after the last request of a burst.
    void refresh();
    // A rebuild now; only the newest started rebuild's result is applied.
    void rebuild();
    // Takes a build's rows and caches, prunes the activity store to their worktrees and
    // recomputes the shown rows.
    void applyBuild(const TreeResult& result);
    void revealAgent(const std::optional<QUrl>& worktree);
    // `git worktree add` for the branch, then the new folder goes to `worktreeCreated` and the
    // tree is refreshed; a failure is reported in one message.
    void createWorktree(const QString& branch, const QUrl& repoPath);

    // Visible rows, selection and keys.
    void setSearchQuery(const QString& query);
    void setSelectedID(const std::optional<QString>& id);
    std::optional<BranchNodeVM> selectedNode() const;
    void applyFilter();
    void toggle(const BranchNodeVM& node);
    void ensureSelection();
    void moveSelection(int step) override;
    void stepDisclosure(bool expand);
    void expandOrCollapseSelection(bool expand) override { stepDisclosure(expand); }
    void selectParent(const BranchNodeVM& node);
    void activateSelection() override;
    // The base a row's diff is shown against: its pull request's base, else its parent.
    static std::optional<QString> diffBase(const BranchNodeVM& node);

    // The tree build: blocking, on a worker thread, touching no store state.
    static TreeResult buildTree(const QList<QUrl>& roots, Caches caches, const GitAccess& access);
    static QList<BranchNodeVM> buildRepositoryNodes(const GitInfrastructure::LocalGitService& service, const QUrl& mainWorktree,
        const QString& repoName, const QString& trunk, const QList<GitDomain::GitBranchRef>& branches,
        const QHash<QString, GitDomain::GitWorktreeListing>& worktreesByBranch, const QHash<QString, GitInfrastructure::GitHubPR>& pullRequests,
        Caches& caches);
    static QString pairKey(const QString& a, const QString& b, const QHash<QString, QString>& shas);
    static std::optional<qint64> aheadCount(const QString& a, const QString& b, const QHash<QString, QList<qint64>>& pairs,
        const QHash<QString, QString>& shas);
    static QString diffKey(const GitInfrastructure::BranchLineage::Row& row, const QHash<QString, QString>& shas);
    static bool needsDiffStat(const GitInfrastructure::BranchLineage::Row& row, const QHash<QString, QString>& shas,
        const QHash<QString, GitDomain::GitWorktreeDiffStat>& diffs);
    // Runs `transform`'s futures a batch at a time, each batch waited for before the next starts.
    template <typename T, typename R>
    static QList<R> mapInBatches(const QList<T>& items, qsizetype batchSize, const std::function<QFuture<R>(const T&)>& transform)
    {
        QList<R> results;
        for (qsizetype start = 0; start < items.size(); start += batchSize) {
            QList<QFuture<R>> batch;
            for (qsizetype i = start; i < std::min(items.size(), start + batchSize); ++i)
                batch.append(transform(items[i]));
            for (QFuture<R>& future : batch)
                results.append(future.result());
        }
        return results;
    }

Q_SIGNALS:
    void nodesChanged();
    void loadingChanged();
    void collapsedChanged();
    void selectionChanged();
    void searchQueryChanged();

private:
    void restartWatching();
    void mergeCaches(const Caches& caches);
    void setNodes(QList<BranchNodeVM> nodes);
    void setLoading(bool loading);

    Dependencies dependencies_;
    QList<BranchNodeVM> nodes_;
    bool isLoading_ = false;
    QSet<QString> collapsedBranches_;
    std::optional<QString> selectedID_;
    QString searchQuery_;
    QList<QUrl> roots_;
    QList<BranchNodeVM> allNodes_;
    Caches caches_;
    std::unique_ptr<AppMessaging::KavrelloTimer> refreshTimer_;
    std::vector<std::unique_ptr<GitApplication::GitRepositoryEventStream>> watchStreams_;
    // Numbers rebuilds: an older, slower build never brings back a stale tree.
    quint64 generation_ = 0;
};

} // namespace Kavrello
