#pragma once

#include "WorkspacePanelDomain/WorkspacePanelDropPreviewState.h"
#include "WorkspacePanelDomain/WorkspacePanelVisibleItem.h"

#include <QRect>

#include <functional>
#include <optional>

class QMenu;
class QPainter;
class QWidget;

namespace WorkspacePanel {

using WorkspacePanelDomain::WorkspacePanelDropPreviewState;
using WorkspacePanelDomain::WorkspacePanelVisibleItem;

// One row of the file tree: what it shows (the item, its flags and the tree's drop preview) and
// the sixteen things the user can do on it. A pure value: the tree binds the actions to its store.
struct FileTreeItemRow {
    struct Actions {
        std::function<void()> onSelect;
        std::function<void()> onActivate;
        std::function<void(const QString&)> onDraftChange;
        std::function<void()> onCommitDraft;
        std::function<void()> onCancelDraft;
        std::function<void()> onCreateFile;
        std::function<void()> onCreateFolder;
        std::function<void()> onRename;
        std::function<void()> onDelete;
        std::function<void()> onBeginDrag;
        std::function<void()> onPreviewMove;
        std::function<void()> onCancelMovePreview;
        std::function<bool()> onCommitMovePreview;
        std::function<void()> onReveal;
        std::function<void()> onCopyPath;
        std::function<void()> onOpenInTerminal;
    };

    static constexpr int height = 24;
    static constexpr int itemSpacing = 6;
    static constexpr int chevronWidth = 12;
    static constexpr int iconWidth = 16;
    static constexpr int trailingPadding = 8;

    WorkspacePanelVisibleItem visibleItem;
    bool isSelected = false;
    bool isExpanded = false;
    bool isEditing = false;
    std::optional<WorkspacePanelDropPreviewState> dropPreview;

    static int leadingPadding(int depth) { return 8 + 14 * depth; }

    // The drop preview names this row as its destination.
    bool isDropTarget() const;
    bool isValidDropTarget() const { return isDropTarget() && dropPreview->isValid; }
    // "Move here", "Move 3 here", or why the drop would fail ("Cannot move" without a reason).
    QString dropLabelText() const;
    // "rightPanel.files.item." and the name's token.
    QString accessibilityIdentifier() const;
    // "Cannot be read: " and the system's reason for a folder it would not list; empty otherwise.
    QString unreadableText() const;
    QString accessibilityValue() const { return isSelected ? QStringLiteral("selected") : QStringLiteral("notSelected"); }
    // Where the inline editor sits in a row drawn in `rect`.
    QRect editorRect(const QRect& rect) const;

    // Draws the row (normal or editing form) into `rect`, 24 points high, in the widget's scheme.
    void paint(QPainter& painter, const QRect& rect, const QWidget* widget) const;
    // The row's context menu: New File, New Folder, Rename, Delete, Reveal in File Manager, Open in
    // Terminal (folders only) and Copy Path, with two separators.
    QMenu* contextMenu(const Actions& actions, QWidget* parent) const;
};

// What a row does while something is dragged over it: the same preview on entering and on each
// move, the preview cleared on leaving, the dragged items moved on a drop that is valid.
struct FileTreeItemDropDelegate {
    std::function<void()> onEntered;
    std::function<void()> onExited;
    std::function<bool()> onPerform;

    void dropEntered() const { onEntered(); }
    void dropUpdated() const { onEntered(); }
    void dropExited() const { onExited(); }
    bool performDrop() const { return onPerform(); }

    static FileTreeItemDropDelegate of(const FileTreeItemRow::Actions& actions)
    {
        return { actions.onPreviewMove, actions.onCancelMovePreview, actions.onCommitMovePreview };
    }
};

} // namespace WorkspacePanel
