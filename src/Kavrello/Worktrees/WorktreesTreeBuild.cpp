/*
 * Turns a list of repository folders into the flat, ordered list of branch nodes that the panel
 * shows. For each repository it collects worktrees, branches and pull requests, counts how far the
 * branches are apart, lets BranchLineage derive parents and row order from those counts, and then
 * adds diff stats. Counts and stats live in caches whose keys contain commit hashes, so a later
 * build asks git only for what has changed. The code waits on futures with result(), which blocks
 * the calling thread. Each step feeds the next, so counts must be stored before parents are worked
 * out, and stats before nodes are made.
 */
#include "Kavrello/Worktrees/WorktreesPanelStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace Kavrello {

using GitDomain::GitBranchRef;
using GitDomain::GitWorktreeDiffStat;
using GitDomain::GitWorktreeListing;
using GitInfrastructure::GitHubPR;
using GitInfrastructure::LocalGitService;
using Row = GitInfrastructure::BranchLineage::Row;

namespace {

// Resolves links so that two spellings of one folder compare equal. canonicalFilePath is empty for
// a folder that does not exist; the cleaned absolute path then serves instead.
QString resolvedPath(const QUrl& folder)
{
    const QFileInfo info(folder.toLocalFile());
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

using PairResult = std::optional<std::pair<QString, QList<qint64>>>;
using DiffResult = std::optional<std::pair<QString, GitWorktreeDiffStat>>;

} // namespace

// Gives the same key whichever way round the names come, by sorting them. For "main" at commit 222
// and "dev" at 111, both orders yield "dev|main@111|222". When either branch moves, its hash
// changes the key, so an old count is simply no longer found.
QString WorktreesPanelStore::pairKey(const QString& a, const QString& b, const QHash<QString, QString>& shas)
{
    const QString& lo = a < b ? a : b;
    const QString& hi = a < b ? b : a;
    return lo + u'|' + hi + u'@' + shas.value(lo) + u'|' + shas.value(hi);
}

// Returns the commits that a has and b lacks. The cached pair is stored in name order: with [3, 5]
// for "dev" and "main", asking for dev against main gives 3 and main against dev gives 5. A pair
// that was not counted gives no value, which is different from 0.
std::optional<qint64> WorktreesPanelStore::aheadCount(const QString& a, const QString& b, const QHash<QString, QList<qint64>>& pairs,
    const QHash<QString, QString>& shas)
{
    const auto found = pairs.constFind(pairKey(a, b, shas));
    if (found == pairs.cend() || found->size() != 2)
        return std::nullopt;
    return a < b ? found->at(0) : found->at(1);
}

// A new commit on the branch or a different parent makes a new key, and so a new stat.
QString WorktreesPanelStore::diffKey(const Row& row, const QHash<QString, QString>& shas)
{
    return row.name + u'|' + shas.value(row.name) + u'|' + row.parent.value_or(QString());
}

// A row without a parent has nothing to be compared with, and one without a known commit cannot be
// given a lasting key; neither is asked for.
bool WorktreesPanelStore::needsDiffStat(const Row& row, const QHash<QString, QString>& shas, const QHash<QString, GitWorktreeDiffStat>& diffs)
{
    if (shas.isEmpty() || !shas.contains(row.name) || !row.parent)
        return false;
    return !diffs.contains(diffKey(row, shas));
}

// Takes the caches by value, fills its own copy across all repositories and hands it back with the
// nodes, so the caller's caches are not touched during the build.
WorktreesPanelStore::TreeResult WorktreesPanelStore::buildTree(const QList<QUrl>& roots, Caches caches, const GitAccess& access)
{
    QList<BranchNodeVM> nodes;
    QSet<QString> seen;
    for (const QUrl& root : roots) {
        const QList<GitWorktreeListing> listings = LocalGitService(root, access.git).listWorktrees().result();
        // A folder for which no worktree is listed adds no rows, and the other roots still get
        // theirs.
        if (listings.isEmpty())
            continue;
        // Every root is traced to its main worktree, with the first listing as a fallback. Two
        // roots that are worktrees of one repository thus meet at the same folder, and the second
        // is skipped below.
        const auto main = std::find_if(listings.cbegin(), listings.cend(), [](const GitWorktreeListing& each) { return each.isMain; });
        const QUrl mainFolder = (main != listings.cend() ? *main : listings.first()).path;
        const QString resolved = resolvedPath(mainFolder);
        if (seen.contains(resolved))
            continue;
        seen.insert(resolved);
        const LocalGitService service(mainFolder, access.git);
        QHash<QString, GitWorktreeListing> worktreesByBranch;
        for (const GitWorktreeListing& listing : listings) {
            // The main worktree is left out because its branch is recognised later by isHead. A
            // worktree without a branch has no row to attach to.
            if (listing.path != mainFolder && !listing.isMain && listing.branch)
                worktreesByBranch.insert(*listing.branch, listing);
        }
        // Three independent asks, all started before any is waited for.
        QFuture<std::optional<QString>> defaultBranch = service.defaultBranch();
        QFuture<QList<GitBranchRef>> branchRefs = service.localBranchRefs();
        QFuture<QHash<QString, GitHubPR>> openPullRequests = GitInfrastructure::GitHubCLI::openPullRequests(mainFolder, access.gitHub);
        QString trunk = defaultBranch.result().value_or(QStringLiteral("main"));
        // The trunk is matched against local branch names, so "origin/main" loses its 7 leading
        // characters and becomes "main".
        if (trunk.startsWith(QLatin1String("origin/")))
            trunk.remove(0, 7);
        const QList<GitBranchRef> branches = branchRefs.result();
        const QHash<QString, GitHubPR> pullRequests = openPullRequests.result();
        const QString repoName = QFileInfo(mainFolder.toLocalFile()).fileName();
        nodes += buildRepositoryNodes(service, mainFolder, repoName, trunk, branches, worktreesByBranch, pullRequests, caches);
    }
    return { nodes, caches };
}

// Builds the rows of one repository and adds newly found counts and stats to the caller's caches.
// It needs a commit for the trunk; without one no tree can be rooted and the branches come back as
// a flat list.
QList<BranchNodeVM> WorktreesPanelStore::buildRepositoryNodes(const LocalGitService& service, const QUrl& mainWorktree, const QString& repoName,
    const QString& trunk, const QList<GitBranchRef>& branches, const QHash<QString, GitWorktreeListing>& worktreesByBranch,
    const QHash<QString, GitHubPR>& pullRequests, Caches& caches)
{
    QHash<QString, QString> shas;
    QHash<QString, GitBranchRef> refs;
    QStringList names;
    for (const GitBranchRef& ref : branches) {
        shas.insert(ref.name, ref.objectname);
        refs.insert(ref.name, ref);
        names.append(ref.name);
    }
    if (!shas.contains(trunk)) {
        // The merge base of a commit with itself is that commit, so this resolves a trunk that is
        // not among the local branches.
        if (const std::optional<QString> commit = service.mergeBase(trunk, trunk).result())
            shas.insert(trunk, *commit);
    }

    // Without a trunk commit all branches sit at depth 1, with no parents, counts or diff stats,
    // but still with their worktrees and pull requests.
    if (shas.isEmpty() || !shas.contains(trunk)) {
        QList<BranchNodeVM> flat;
        for (const GitBranchRef& ref : branches) {
            BranchNodeVM node;
            node.branch = ref.name;
            node.repoPath = mainWorktree;
            node.repoName = repoName;
            node.depth = 1;
            node.isCurrent = ref.isHead;
            const auto worktree = worktreesByBranch.constFind(ref.name);
            node.isWorktree = worktree != worktreesByBranch.cend();
            // A linked worktree's folder comes first, then the main folder if the branch is
            // checked out there, otherwise none.
            node.worktreePath = node.isWorktree ? std::optional<QUrl>(worktree->path) : ref.isHead ? std::optional<QUrl>(mainWorktree) : std::nullopt;
            node.lockReason = node.isWorktree ? worktree->lockReason : std::nullopt;
            node.committerDate = ref.committerDate;
            if (const auto pr = pullRequests.constFind(ref.name); pr != pullRequests.cend())
                node.pr = *pr;
            flat.append(node);
        }
        return flat;
    }

    // What git recorded of where each branch was made, asked while the counts are gathered.
    QStringList branchNames = names;
    // The trunk is the root of the tree, so it is not among the branches that are given a parent.
    branchNames.removeAll(trunk);
    QFuture<QHash<QString, QString>> recorded = service.recordedBranchParents(branchNames + QStringList { trunk });

    // Every pair of names, the trunk among them, not yet counted for these commits.
    const QStringList counted = shas.keys();
    // Starting j after i takes each pair once: 4 names give 6 pairs.
    QList<std::pair<QString, QString>> pairs;
    for (qsizetype i = 0; i < counted.size(); ++i) {
        for (qsizetype j = i + 1; j < counted.size(); ++j) {
            if (!caches.pair.contains(pairKey(counted[i], counted[j], shas)))
                pairs.append({ counted[i], counted[j] });
        }
    }
    // One walk of the history counts every pair; a run per pair (batched) only if it fails.
    QList<PairResult> counts;
    if (!pairs.isEmpty()) {
        // All tips are passed, even if one pair is missing, because the result is indexed by
        // position in counted. The tips and the index table below must keep that same order.
        QStringList tips;
        for (const QString& name : counted)
            tips << shas.value(name);
        if (const std::optional<QList<qint64>> exclusive = service.exclusiveCommitCounts(tips).result()) {
            const qsizetype n = counted.size();
            QHash<QString, qsizetype> at;
            for (qsizetype i = 0; i < n; ++i)
                at.insert(counted[i], i);
            for (const auto& [first, second] : pairs) {
                const qsizetype i = at.value(first), j = at.value(second);
                // The counts form an n by n table stored row by row, where row i, column j holds
                // the commits of i that j lacks. With n = 3, i = 0 and j = 2, ahead is at index 2
                // and behind at index 6.
                const qint64 ahead = (*exclusive)[i * n + j], behind = (*exclusive)[j * n + i];
                // Swapped where needed into name order, the order in which aheadCount reads them.
                counts.append(std::pair { pairKey(first, second, shas), first < second ? QList<qint64> { ahead, behind } : QList<qint64> { behind, ahead } });
            }
            // Everything is counted, so the pair by pair run below finds nothing to do.
            pairs.clear();
        }
    }
    counts += mapInBatches<std::pair<QString, QString>, PairResult>(pairs, aheadBehindBatchSize,
        [&](const std::pair<QString, QString>& pair) {
            const QString key = pairKey(pair.first, pair.second, shas);
            const bool inOrder = pair.first < pair.second;
            return service.aheadBehindCounts(pair.first, pair.second)
                .then(QtFuture::Launch::Sync, [key, inOrder](const std::optional<std::pair<qint64, qint64>>& counts) -> PairResult {
                    // A failed count stays out of the cache, so the next build tries that pair
                    // again.
                    if (!counts)
                        return std::nullopt;
                    return std::pair { key, inOrder ? QList<qint64> { counts->first, counts->second } : QList<qint64> { counts->second, counts->first } };
                });
        });
    for (const PairResult& count : counts) {
        if (count)
            caches.pair.insert(count->first, count->second);
    }

    // The callback answers only from the cache filled above. The recorded parents, asked for
    // before the counting began, are waited for here.
    const QHash<QString, QString> parents = GitInfrastructure::BranchLineage::parents(
        branchNames, trunk, [&](const QString& a, const QString& b) { return aheadCount(a, b, caches.pair, shas); }, recorded.result());
    QHash<QString, QDateTime> dates;
    for (const GitBranchRef& ref : branches) {
        if (ref.committerDate)
            dates.insert(ref.name, *ref.committerDate);
    }
    const QList<Row> rows = GitInfrastructure::BranchLineage::rows(trunk, names, parents, dates);

    QList<Row> needingDiffs;
    for (const Row& row : rows) {
        if (needsDiffStat(row, shas, caches.diff))
            needingDiffs.append(row);
    }
    const QList<DiffResult> diffs = mapInBatches<Row, DiffResult>(needingDiffs, diffStatBatchSize, [&](const Row& row) {
        // The key is made before the stat is asked for and captured by value, so it does not
        // depend on the loop's row when the answer arrives.
        return service.worktreeDiffStat(row.name, row.parent)
            .then(QtFuture::Launch::Sync, [key = diffKey(row, shas)](const GitWorktreeDiffStat& stat) -> DiffResult { return std::pair { key, stat }; });
    });
    for (const DiffResult& diff : diffs) {
        if (diff)
            caches.diff.insert(diff->first, diff->second);
    }

    // Gathered from all rows beforehand, so that each node can tell whether it has children in one
    // lookup.
    QSet<QString> parentSet;
    for (const Row& row : rows) {
        if (row.parent)
            parentSet.insert(*row.parent);
    }
    QList<BranchNodeVM> nodes;
    for (const Row& row : rows) {
        const bool isTrunk = row.name == trunk;
        const auto ref = refs.constFind(row.name);
        // Only the trunk may appear without a local branch; another such row has no ref to read
        // from and is left out.
        if (ref == refs.cend() && !isTrunk)
            continue;
        BranchNodeVM node;
        node.branch = row.name;
        node.repoPath = mainWorktree;
        node.repoName = repoName;
        node.hasChildren = parentSet.contains(row.name);
        if (const auto pr = pullRequests.constFind(row.name); pr != pullRequests.cend())
            node.pr = *pr;
        if (ref == refs.cend()) {
            // A trunk that names a commit without being a local branch.
            node.isTrunk = true;
            node.worktreePath = mainWorktree;
            nodes.append(node);
            continue;
        }
        node.depth = row.depth;
        node.isTrunk = isTrunk;
        node.isCurrent = ref->isHead;
        const auto worktree = worktreesByBranch.constFind(row.name);
        node.isWorktree = worktree != worktreesByBranch.cend();
        node.worktreePath = node.isWorktree ? std::optional<QUrl>(worktree->path) : ref->isHead ? std::optional<QUrl>(mainWorktree) : std::nullopt;
        node.lockReason = node.isWorktree ? worktree->lockReason : std::nullopt;
        node.parentBranch = row.parent;
        // diffLoaded is set together with the counts, so a branch with 0 additions and 0 deletions
        // can be told from one whose stat was not found.
        if (const auto diff = caches.diff.constFind(diffKey(row, shas)); row.parent && diff != caches.diff.cend()) {
            node.additions = diff->additions;
            node.deletions = diff->deletions;
            node.diffLoaded = true;
        }
        node.committerDate = ref->committerDate;
        nodes.append(node);
    }
    return nodes;
}

} // namespace Kavrello
