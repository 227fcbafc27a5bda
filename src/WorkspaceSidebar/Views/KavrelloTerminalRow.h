#pragma once

#include "TerminalProcessDomain/TerminalActivityDTO.h"

#include <QWidget>

class QMenu;

namespace Kavrello {

class BrailleSpinner;
class KavrelloWorkspaceTabsPanel;

// One pane process in the tabs panel: its title, its folder and branch, a state glyph (the close
// button in its place while hovered, the workspace's digit for a standalone row while the digit
// modifiers are held) and its line counts as a button that opens the diff. A click reveals the
// pane. Identifier "leftPanel.terminal.agent" or "leftPanel.terminal.shell".
class KavrelloTerminalRow : public QWidget {
    Q_OBJECT
public:
    using TerminalActivityDTO = TerminalProcessDomain::TerminalActivityDTO;

    static constexpr int rowHeight = 46;

    KavrelloTerminalRow(KavrelloWorkspaceTabsPanel& panel, const QString& paneID);

    void refresh(const TerminalActivityDTO& activity, qsizetype index, bool standalone);
    // Redraws after a change of the panel's view state, when it changes what the row shows.
    void refreshState();

    const TerminalActivityDTO& activity() const { return activity_; }
    bool isHovered() const;
    bool isFocused() const;
    bool showsDigit() const;
    QRect statusRect() const;
    QRect closeButtonRect() const;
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

    KavrelloWorkspaceTabsPanel& panel_;
    QString paneID_;
    TerminalActivityDTO activity_;
    qsizetype index_ = 0;
    bool standalone_ = false;
    BrailleSpinner* spinner_;
    // What was last drawn from the panel's state, so a state change redraws only rows it touches.
    bool drawnHovered_ = false;
    bool drawnDigit_ = false;
};

} // namespace Kavrello
