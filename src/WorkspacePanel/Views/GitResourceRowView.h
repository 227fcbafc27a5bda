#pragma once

#include "WorkspacePanel/Views/GitResourceListModel.h"

#include <QRect>

#include <functional>

class QMenu;
class QPainter;
class QWidget;

namespace WorkspacePanel {

// One line of the source-control list, drawn into a 30-point cell: a changed file (check box,
// status badge, name over its folder in the repository, line counts), a group's header (chevron,
// "stage all" box, title and count) or a repository's header (chevron, branch, counts). Also
// where each part of it lies, for clicks.
struct GitResourceRowView {
    struct Actions {
        std::function<void()> onReveal;
        std::function<void()> onOpen;
        std::function<void()> onStage;
        std::function<void()> onUnstage;
        std::function<void()> onDiscard;
        std::function<void()> onJumpToSource;
    };

    static constexpr int height = 30;

    GitListRow row;
    bool isSelected = false;
    bool isHovering = false;
    bool isCollapsed = false;         // a header's group or repository
    bool isSelectedRepository = false; // a repository header
    const GitDomain::GitRepositorySection* section = nullptr;
    // A repository header's failed action, shown on its branch line.
    QString failure;

    // A file's row: its background, its check box and the clickable content.
    static QRect background(const QRect& cell) { return cell.adjusted(26, 0, -8, 0); }
    static QRect checkBox(const QRect& cell);
    // A group's header: its chevron, its "stage all" box and its title block.
    static QRect groupChevron(const QRect& cell) { return QRect(cell.left() + 12, cell.top() + 4 + (height - 4 - 16) / 2, 16, 16); }
    static QRect groupCheckBox(const QRect& cell);

    // A file's name, or a folder's that git lists whole ("build/"), with the slash git gives it.
    static QString name(const QString& path);
    // The folder a file (or a listed folder) sits in within its repository; empty at the top.
    static QString folder(const QString& path);
    // Where a file's row writes its name: the upper line right of its badge.
    static QRect nameLine(const QRect& cell);
    // The branch line of a repository: its branch, or its head commit (or "Detached HEAD") when
    // detached, "Repository" without a branch.
    static QString branchLabel(const GitDomain::GitRepository& repository);
    static QString repositoryName(const GitDomain::GitRepository& repository);

    void paint(QPainter& painter, const QRect& cell, const QWidget* widget) const;
    // Reveal in All Changes, Open Diff in New Tab, Rollback..., Jump to Source, then Stage or Unstage.
    QMenu* contextMenu(const Actions& actions, QWidget* parent) const;
};

} // namespace WorkspacePanel
