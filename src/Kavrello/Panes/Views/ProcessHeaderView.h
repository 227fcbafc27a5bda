#pragma once

#include "Kavrello/Panes/TerminalChromeAction.h"
#include "Kavrello/Panes/TitleMarkup.h"
#include "Kavrello/Panes/Views/BrailleSpinner.h"
#include "Kavrello/Panes/Views/HeaderChrome.h"
#include "Shell/WindowDragSurface.h"
#include "TerminalProcessDomain/TerminalActivityDTO.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <set>

class QVariantAnimation;

namespace Kavrello {

// A pane's header: what the pane is doing (idle dot, spinner, or a coloured status icon), the
// title with the agent's icon and the pane menu, and a close button that shows on hover. At the
// top of the window its empty parts drag the window. It draws its inputs and reports choices
// through its callbacks; it keeps only hover state and its measured chrome. Main thread only.
class ProcessHeaderView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        TerminalProcessDomain::TerminalActivityDTO dto;
        bool isFocused = false;
        bool showsClose = false;
        bool isFlashing = false;
        // Given when the header may drag its window (the window-wide coordinate space).
        std::optional<QString> windowDragSpace;
        std::function<void()> onClose;
        std::set<TerminalDomain::TerminalMoveDirection> availableMoves;
        bool canMoveToNewTab = false;
        std::function<void(const TerminalChromeAction&)> onChromeAction;
    };

    static constexpr int minimumHeight = 34;
    static constexpr int slotWidth = 32;
    static constexpr int spacing = 8;
    static constexpr int horizontalPadding = 10;

    explicit ProcessHeaderView(QWidget* parent = nullptr);
    ~ProcessHeaderView() override;

    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return inputs_; }

    bool isHovered() const { return hovered_; }
    const HeaderChrome& chrome() const { return chrome_; }
    // Visible and clickable: `showsClose` while hovered.
    bool isCloseShown() const;
    // The highlight behind the title (0 to 1 of its full strength), animated.
    double titleHighlight() const { return highlight_; }
    // The title as drawn: its runs flattened.
    QString displayedTitle() const;
    // What of the title fits the capsule now: all of it, or a part ending in "…".
    QString visibleTitle() const;
    QRect titleCapsuleGeometry() const;
    QColor statusColor() const;
    QColor agentIconColor() const;
    // The agent icon's asset name, or the system symbol "terminal"; none without an agent name.
    std::optional<QString> agentIconName() const;
    BrailleSpinner* spinner() const { return spinner_; }
    QWidget* menuButton() const;
    QWidget* closeButton() const;
    Shell::WindowDragSurface* dragSurface() const { return dragSurface_; }

    // Presents the pane menu below the menu button (what a click does).
    void presentMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The status as a colour, the agent icon's asset name for an agent name.
    static QColor statusTint(TerminalProcessDomain::ActivityStatus status, bool isAgent, const QWidget* widget);
    static std::optional<QString> agentIconName(const std::optional<QString>& agentName);
    // The runs that fit `width`: all of them, or the longest start of the title (cut between
    // characters, trailing spaces dropped) followed by "…" in the font of the run it ends in.
    // None when not even "…" fits.
    static QList<TitleRun> elidedRuns(const QList<TitleRun>& runs, double width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    class StatusIcon;
    class TitleCapsule;
    class MenuButton;
    class CloseButton;

    void relayout();
    void updateChrome();
    void updateHighlight();
    void setHovered(bool hovered);

    Inputs inputs_;
    bool hovered_ = false;
    HeaderChrome chrome_;
    double highlight_ = 0;
    QVariantAnimation* highlightAnimation_;
    StatusIcon* statusIcon_;
    TitleCapsule* capsule_;
    MenuButton* menuButton_;
    CloseButton* closeButton_;
    QPointer<BrailleSpinner> spinner_;
    QPointer<Shell::WindowDragSurface> dragSurface_;
};

} // namespace Kavrello
