#pragma once

#include "Kavrello/Commands/KavrelloCommand.h"
#include "TerminalProcessDomain/TerminalActivityDTO.h"

#include <QWidget>

#include <functional>

class QMenu;

namespace Kavrello {

class BrailleSpinner;
class WorkspaceTitleEditor;

// One pane process in the tabs panel: its title, its folder and branch, a state glyph (the close
// button in its place while hovered, the workspace's digit for a standalone row while the digit
// modifiers are held) and its line counts as a button that opens the diff. A click reveals the
// pane. A standalone row stands for its workspace of one pane, so it also renames the workspace:
// a pencil beside the close button while hovered and "Rename Workspace" in its menu edit the
// workspace's title in place of the row's title. Identifier "leftPanel.terminal.agent" or
// "leftPanel.terminal.shell".
class KavrelloTerminalRow : public QWidget {
    Q_OBJECT
public:
    using TerminalActivityDTO = TerminalProcessDomain::TerminalActivityDTO;

    static constexpr int rowHeight = 46;

    // What the row reads from and asks of the list that owns it, for its pane (and the pane's
    // workspace, given where it matters).
    struct Actions {
        std::function<bool()> isHovered;
        std::function<bool()> isFocused;
        std::function<bool()> commandHeld;
        std::function<bool(const QUuid& areaID)> isEditingTitle;
        // The name the user gave the workspace; empty when it has none.
        std::function<QString(const QUuid& areaID)> manualTitle;
        // The rename editor's text: the draft, else the title.
        std::function<QString(const QUuid& areaID)> editorText;
        std::function<void(const QUuid& areaID)> beginRename;
        std::function<void(bool entered)> setHovered;
        std::function<void(KavrelloCommand)> send;
        std::function<WorkspaceTitleEditor*(const QUuid& areaID, QWidget* parent)> makeTitleEditor;
        // Each does nothing when the list's host left it out.
        std::function<void()> reveal;
        std::function<void()> close;
        std::function<void(const TerminalActivityDTO&)> openDiff;
        std::function<void(const QUrl&)> revealInFileManager;
        std::function<bool()> canResumeAgent;
        std::function<void()> resumeAgent;
    };

    KavrelloTerminalRow(Actions actions, const QString& paneID);

    void refresh(const TerminalActivityDTO& activity, qsizetype index, bool standalone);
    // Redraws after a change of the panel's view state, when it changes what the row shows.
    void refreshState();

    const TerminalActivityDTO& activity() const { return activity_; }
    // What runs in the pane; for a standalone row of a workspace the user named, that name.
    QString shownTitle() const;
    bool isHovered() const;
    bool isFocused() const;
    bool showsDigit() const;
    // The row stands for its workspace and that workspace's title is being edited here.
    bool isEditingTitle() const;
    QRect statusRect() const;
    QRect closeButtonRect() const;
    // Empty unless the pencil shows: a hovered standalone row whose title is not being edited.
    QRect renameButtonRect() const;
    // The workspace title's editor while the row edits it; null otherwise.
    WorkspaceTitleEditor* titleEditor() const;
    // Empty when the row has no changes.
    QRect changeCountRect() const;
    QString changeCountText() const;
    BrailleSpinner* spinner() const { return spinner_; }
    QMenu* buildContextMenu();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeSpinner();
    void placeTitleEditor();
    QRect titleLineRect() const;

    Actions actions_;
    QString paneID_;
    TerminalActivityDTO activity_;
    qsizetype index_ = 0;
    bool standalone_ = false;
    QString shownTitle_;
    BrailleSpinner* spinner_;
    // Made on the first rename of a standalone row.
    WorkspaceTitleEditor* titleEditor_ = nullptr;
    // What was last drawn from the panel's state, so a state change redraws only rows it touches.
    bool drawnHovered_ = false;
    bool drawnDigit_ = false;
    bool drawnEditing_ = false;
};

} // namespace Kavrello
