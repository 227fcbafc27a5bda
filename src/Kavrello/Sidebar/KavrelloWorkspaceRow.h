#pragma once

#include "Kavrello/Commands/KavrelloCommand.h"
#include "Kavrello/Workspace/KavrelloWorkspaceArea.h"
#include "Kavrello/Sidebar/WorkspaceTitleEditor.h"

#include <QWidget>

#include <functional>

class QMenu;

namespace Kavrello {

class AccessibleMark;
class BrailleSpinner;

// The header of a workspace of two or more panes: its title in capitals over a hairline, and a
// trailing slot with, in this precedence, the rename and close buttons while hovered, the digit
// while the digit modifiers are held, a hand while an agent waits, a spinner while one works. A
// click activates the workspace; a double click on the title, the pencil or "Rename" edits the
// title in place (Return and Tab commit, Escape cancels, losing the focus commits). Its state
// lives in the panel that makes it, which hands it what it reads and does as `Actions`.
// Identifier "leftPanel.workspace." and the title's slug.
class KavrelloWorkspaceRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 28;

    // The panel's view state of this row's workspace, and what the row asks of the panel.
    struct Actions {
        std::function<bool()> isActive;
        std::function<bool()> isHovered;
        std::function<bool()> isEditing;
        std::function<bool()> isCloseArmed;
        std::function<bool()> commandHeld;
        std::function<bool()> awaitsInput;
        std::function<bool()> agentWorks;
        // The rename editor's text: the draft, else the title.
        std::function<QString()> editorText;
        std::function<void()> beginRename;
        // A click on the row: disarms its close and activates it.
        std::function<void()> activate;
        std::function<void(const KavrelloWorkspaceArea&)> requestClose;
        std::function<void(bool entered)> setHovered;
        std::function<void(KavrelloCommand)> send;
        std::function<WorkspaceTitleEditor*(QWidget* parent)> makeTitleEditor;
    };

    KavrelloWorkspaceRow(Actions actions, const QUuid& areaID);

    void refresh(const KavrelloWorkspaceArea& area, qsizetype index);
    // Redraws after a change of the panel's view state.
    void refreshState() { refresh(area_, index_); }

    const KavrelloWorkspaceArea& area() const { return area_; }
    bool isActive() const;
    bool isHovered() const;
    bool isEditing() const;
    bool isCloseArmed() const;
    // What the trailing slot shows.
    enum class Slot {
        buttons,
        digit,
        hand,
        spinner,
        empty,
    };
    Slot slot() const;
    QString displayedTitle() const;
    QRect titleRect() const;
    QRect renameButtonRect() const;
    QRect closeButtonRect() const;
    WorkspaceTitleEditor* editor() const { return editor_; }
    // The context menu as it is built on a secondary click (tests).
    QMenu* buildContextMenu();
    // The help text at a point of the row; empty where there is none.
    QString helpText(const QPoint& at) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void sendTwo(KavrelloCommand second);
    void placeChildren();

    Actions actions_;
    QUuid areaID_;
    KavrelloWorkspaceArea area_;
    qsizetype index_ = 0;
    WorkspaceTitleEditor* editor_;
    BrailleSpinner* spinner_;
    // The painted rename and close buttons and hand, by their identifiers.
    AccessibleMark* renameMark_;
    AccessibleMark* closeMark_;
    AccessibleMark* handMark_;
    // The press of a double click's second click went to the rename: its release is no click.
    bool releaseEndsDoubleClick_ = false;
};

} // namespace Kavrello
