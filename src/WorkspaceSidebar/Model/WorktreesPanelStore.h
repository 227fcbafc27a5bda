#pragma once

#include "GitDomain/GitWorktreeListing.h"
#include "GitInfrastructure/LocalGitService.h"
#include "Kavrello/Keys/WorktreesPanelStoreInterface.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

namespace Kavrello {

// The Worktrees tab of one window, in its least form: the working trees of each root's
// repository, main one first, with a selection keys move over; activating one opens it.
// Main thread only.
class WorktreesPanelStore : public QObject, public WorktreesPanelStoreInterface {
    Q_OBJECT
public:
    struct Actions {
        // Opens a worktree's folder (as a terminal there).
        std::function<void(const QUrl&)> openURL;
    };

    explicit WorktreesPanelStore(GitInfrastructure::LocalGitService::Options git = {}, QObject* parent = nullptr);

    Actions actions;

    // Nothing when the paths equal the current roots', else lists the worktrees again.
    void setRoots(const QList<QUrl>& roots);
    const QList<QUrl>& roots() const { return roots_; }
    // Each path once, in the roots' order.
    const QList<GitDomain::GitWorktreeListing>& worktrees() const { return worktrees_; }
    std::optional<qsizetype> selectedIndex() const { return selectedIndex_; }
    void select(qsizetype index);

    void moveSelection(int delta) override;
    void expandOrCollapseSelection(bool) override { }
    void activateSelection() override;

Q_SIGNALS:
    void stateChanged();

private:
    void reload();

    GitInfrastructure::LocalGitService::Options git_;
    QList<QUrl> roots_;
    QList<GitDomain::GitWorktreeListing> worktrees_;
    std::optional<qsizetype> selectedIndex_;
    quint64 generation_ = 0;
};

} // namespace Kavrello
