#pragma once

#include "Kavrello/Commands/KavrelloCommand.h"
#include "Kavrello/Sidebar/KavrelloTerminalRow.h"
#include "Kavrello/Sidebar/KavrelloWorkspaceRow.h"
#include "Kavrello/Sidebar/WorkspaceTitleEditor.h"
#include "Kavrello/Workspace/KavrelloWorkspaceArea.h"
#include "Kavrello/Workspace/WorkspaceDropTarget.h"
#include "TerminalProcessDomain/TerminalActivityDTO.h"

#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace Kavrello {

class KavrelloWorkspaceTabsGroup;
class KavrelloWorkspaceTabsOverlay;

// The left panel's list of the window's workspaces: "New Tab", then one group per workspace in
// window order, a workspace row for a workspace of two or more panes followed by one terminal
// row per pane process in layout order. It owns closing a workspace (at once, armed, or after a
// dialog), renaming in place, the digit badges while the digit chord's modifiers are held, and
// reordering by drag. Groups and rows are kept by id and updated in place. Main thread only.
class KavrelloWorkspaceTabsPanel : public QWidget {
    Q_OBJECT
public:
    using TerminalActivityDTO = TerminalProcessDomain::TerminalActivityDTO;
    using TerminalPaneID = TerminalDomain::TerminalPaneID;

    static constexpr int minimumDragDistance = 6;

    struct Inputs {
        QList<KavrelloWorkspaceArea> areas;
        std::optional<QUuid> activeAreaID;
        QSet<QUuid> aiActiveAreaIDs;
        QSet<QUuid> awaitingInputAreaIDs;
        // Per workspace, one record per pane process.
        QHash<QUuid, QList<TerminalActivityDTO>> activitiesByArea;
        std::optional<TerminalPaneID> focusedPaneID;
        // Workspaces the user named: a standalone row shows that name, not its pane's title.
        QSet<QUuid> manualTitleAreaIDs;
        bool operator==(const Inputs&) const = default;
    };

    // What the rows hand back to the panel's host. An empty one makes its action do nothing.
    struct Callbacks {
        std::function<void(const TerminalPaneID&)> onRevealAgent;
        std::function<void(const TerminalPaneID&)> onClosePane;
        std::function<void(const TerminalActivityDTO&)> onOpenDiff;
        std::function<void(const QUuid&)> onManualRename;
        // Shows a folder selected in the desktop's file manager.
        std::function<void(const QUrl&)> revealInFileManager;
        // Resumes, in a new terminal, the latest stored agent session of the pane's folder, which
        // the first answers exists.
        std::function<bool(const TerminalPaneID&)> canResumeAgent;
        std::function<void(const TerminalPaneID&)> onResumeAgent;
    };

    KavrelloWorkspaceTabsPanel(std::function<void(KavrelloCommand)> send, Qt::KeyboardModifiers digitModifiers, Callbacks callbacks,
        QWidget* parent = nullptr);
    ~KavrelloWorkspaceTabsPanel() override;

    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return inputs_; }
    const Callbacks& callbacks() const { return callbacks_; }
    void send(KavrelloCommand command) const;

    // The close request of a workspace row's close button and menu item.
    void requestClose(const KavrelloWorkspaceArea& area);
    // A click on a workspace row: disarms its close and activates it.
    void activateFromRow(const QUuid& areaID);
    void beginRename(const QUuid& areaID);
    void commitRename(const QUuid& areaID);
    void cancelRename(const QUuid& areaID);

    // View state.
    const std::optional<QUuid>& editingAreaID() const { return editingAreaID_; }
    QString title(const QUuid& areaID) const;
    // The rename editor's text: the draft, else the title.
    QString editorText(const QUuid& areaID) const;
    // The editor of the workspace's title while it is being renamed; null otherwise.
    WorkspaceTitleEditor* titleEditor(const QUuid& areaID) const;
    void setDraftTitle(const QUuid& areaID, const QString& text) { draftTitles_.insert(areaID, text); }
    const std::optional<QUuid>& confirmingCloseAreaID() const { return confirmingCloseAreaID_; }
    const std::optional<KavrelloWorkspaceArea>& pendingCloseArea() const { return pendingCloseArea_; }
    const std::optional<QUuid>& hoveredAreaID() const { return hoveredAreaID_; }
    const std::optional<QString>& hoveredAgentID() const { return hoveredAgentID_; }
    bool commandHeld() const { return commandHeld_; }
    const std::optional<QUuid>& draggingAreaID() const { return draggingAreaID_; }
    const QPointF& dragLocation() const { return dragLocation_; }
    const std::optional<WorkspaceDropTarget>& dropTarget() const { return dropTarget_; }
    // Where the drop indicator's centre line lies in the list; none when it is not drawn.
    std::optional<double> dropIndicatorY() const;
    // The groups' frames in the list, by workspace id.
    QHash<QUuid, QRectF> rowFrames() const;
    // The target for a pointer at `y` in the list: in front of the first group whose middle is
    // below it, else the end.
    WorkspaceDropTarget dropTargetAt(double y) const;

    void setHoveredArea(const QUuid& areaID, bool entered);
    // What a workspace row of the workspace reads from and asks of this panel.
    KavrelloWorkspaceRow::Actions workspaceRowActions(const QUuid& areaID);
    // What a terminal row of the pane reads from and asks of this panel.
    KavrelloTerminalRow::Actions terminalRowActions(const QString& paneID);
    // What the editor of the workspace's title asks of this panel.
    WorkspaceTitleEditor::Actions titleEditorActions(const QUuid& areaID);
    void setHoveredAgent(const QString& paneID, bool entered);

    QWidget* newTabButton() const { return newTab_; }
    QWidget* list() const { return list_; }
    KavrelloWorkspaceTabsGroup* group(const QUuid& areaID) const { return groups_.value(areaID); }
    KavrelloWorkspaceRow* workspaceRow(const QUuid& areaID) const;
    KavrelloTerminalRow* terminalRow(const QString& paneID) const;
    // The close dialog while it is up.
    QMessageBox* closeDialog() const { return closeDialog_; }

Q_SIGNALS:
    // "none" while no close dialog is up, else "workspace:" and its title.
    void closeConfirmationChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    void refreshRows();
    void setCommandHeld(bool held);
    void setPendingCloseArea(std::optional<KavrelloWorkspaceArea> area);
    void presentCloseDialog(const KavrelloWorkspaceArea& area);
    void dragMoved(const QUuid& areaID, const QPointF& location);
    void dragEnded(const QUuid& areaID);
    void resetDrag();
    std::optional<QUuid> groupAreaOf(QObject* watched) const;

    std::function<void(KavrelloCommand)> send_;
    Callbacks callbacks_;
    Inputs inputs_;

    std::optional<QUuid> editingAreaID_;
    QHash<QUuid, QString> draftTitles_;
    std::optional<QUuid> confirmingCloseAreaID_;
    std::optional<KavrelloWorkspaceArea> pendingCloseArea_;
    std::optional<QUuid> hoveredAreaID_;
    std::optional<QString> hoveredAgentID_;
    bool commandHeld_ = false;

    // A press that may become a drag, in list coordinates.
    std::optional<QUuid> pressedAreaID_;
    QPointF pressLocation_;
    std::optional<QUuid> draggingAreaID_;
    QPointF dragLocation_;
    std::optional<WorkspaceDropTarget> dropTarget_;

    QWidget* newTab_;
    QWidget* list_;
    QVBoxLayout* listLayout_;
    KavrelloWorkspaceTabsOverlay* overlay_;
    QHash<QUuid, KavrelloWorkspaceTabsGroup*> groups_;
    QPointer<QMessageBox> closeDialog_;
};

// One workspace's group: its workspace row when it has one, then its terminal rows.
class KavrelloWorkspaceTabsGroup : public QWidget {
    Q_OBJECT
public:
    KavrelloWorkspaceTabsGroup(KavrelloWorkspaceTabsPanel& panel, const QUuid& areaID);

    const QUuid& areaID() const { return areaID_; }
    KavrelloWorkspaceRow* workspaceRow() const { return workspaceRow_; }
    KavrelloTerminalRow* terminalRow(const QString& paneID) const { return terminalRows_.value(paneID); }
    const QHash<QString, KavrelloTerminalRow*>& terminalRows() const { return terminalRows_; }
    // Builds or updates the rows in place.
    void refresh(const KavrelloWorkspaceArea& area, qsizetype index);
    // Redraws the rows without new inputs (view state changed).
    void refreshState();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KavrelloWorkspaceTabsPanel& panel_;
    QUuid areaID_;
    QVBoxLayout* layout_;
    KavrelloWorkspaceRow* workspaceRow_ = nullptr;
    QHash<QString, KavrelloTerminalRow*> terminalRows_;
};

} // namespace Kavrello
