/*
 * Lists the worktrees of all roots on a worker thread and takes the result over on the store's own
 * thread. A generation counter lets only the latest listing through, and the selection is an index
 * kept within the current list. Views follow through stateChanged.
 */
#include "WorkspaceSidebar/Model/WorktreesPanelStore.h"

#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

namespace Kavrello {

WorktreesPanelStore::WorktreesPanelStore(GitInfrastructure::LocalGitService::Options git, QObject* parent)
    : QObject(parent)
    , git_(std::move(git))
{
}

void WorktreesPanelStore::setRoots(const QList<QUrl>& roots)
{
    const auto paths = [](const QList<QUrl>& urls) {
        QStringList list;
        for (const QUrl& url : urls)
            list << url.path();
        return list;
    };
    // Only the paths count, including their order: the same roots in another order are listed
    // again.
    if (paths(roots) == paths(roots_))
        return;
    roots_ = roots;
    reload();
}

void WorktreesPanelStore::reload()
{
    // If a second reload starts before the first ends, the first result arrives with generation 1
    // while the store is at 2, and is dropped.
    const quint64 generation = ++generation_;
    // The worker gets copies, so it never touches the store's members from its thread.
    const QList<QUrl> roots = roots_;
    const GitInfrastructure::LocalGitService::Options git = git_;
    QtConcurrent::run([roots, git] {
        QList<GitDomain::GitWorktreeListing> all;
        QSet<QString> seen;
        for (const QUrl& root : roots) {
            for (const GitDomain::GitWorktreeListing& listing : GitInfrastructure::LocalGitService(root, git).listWorktrees().result()) {
                // A worktree reachable from two roots stays at its first place.
                if (!seen.contains(listing.id())) {
                    seen.insert(listing.id());
                    all.append(listing);
                }
            }
        }
        return all;
    }).then(this, [this, generation](const QList<GitDomain::GitWorktreeListing>& all) {
        if (generation != generation_)
            return;
        worktrees_ = all;
        // The selection follows the position, not the worktree: index 4 in a list that shrinks to
        // 3 becomes 2.
        if (selectedIndex_ && *selectedIndex_ >= worktrees_.size())
            selectedIndex_ = worktrees_.isEmpty() ? std::nullopt : std::optional<qsizetype>(worktrees_.size() - 1);
        Q_EMIT stateChanged();
    });
}

void WorktreesPanelStore::select(qsizetype index)
{
    if (index < 0 || index >= worktrees_.size() || selectedIndex_ == index)
        return;
    selectedIndex_ = index;
    Q_EMIT stateChanged();
}

void WorktreesPanelStore::moveSelection(int delta)
{
    if (worktrees_.isEmpty())
        return;
    // With nothing selected, a step down starts before the first row and a step up after the last,
    // so they land on the first and last row. The clamp stops at the ends without wrapping.
    const qsizetype from = selectedIndex_.value_or(delta > 0 ? -1 : worktrees_.size());
    select(std::clamp<qsizetype>(from + delta, 0, worktrees_.size() - 1));
}

void WorktreesPanelStore::activateSelection()
{
    if (selectedIndex_ && actions.openURL)
        actions.openURL(worktrees_[*selectedIndex_].path);
}

} // namespace Kavrello
