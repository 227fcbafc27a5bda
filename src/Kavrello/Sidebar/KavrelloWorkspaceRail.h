#pragma once

#include "Kavrello/Commands/KavrelloCommand.h"
#include "Kavrello/Workspace/KavrelloWorkspaceArea.h"

#include <QHash>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

namespace Shell {
class WindowDragSurface;
}

namespace Kavrello {

class AccessibleMark;
class BrailleSpinner;
class KavrelloWorkspaceRailButton;

// The left panel's compact form: "New Tab" and one square button per workspace, in order, each
// showing the workspace's digit while the digit chord's modifiers are held, else a bell while an
// agent there waits for the user, a spinner while one works, or a terminal glyph. A click creates
// or activates a workspace. Buttons are kept by id and updated in place. Main thread only.
class KavrelloWorkspaceRail : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 52;
    static constexpr int dragStripHeight = 34;

    struct Inputs {
        QList<KavrelloWorkspaceArea> areas;
        std::optional<QUuid> activeAreaID;
        QSet<QUuid> aiActiveAreaIDs;
        QSet<QUuid> awaitingInputAreaIDs;
        bool operator==(const Inputs&) const = default;
    };

    KavrelloWorkspaceRail(std::function<void(KavrelloCommand)> send, Qt::KeyboardModifiers digitModifiers, QWidget* parent = nullptr);
    ~KavrelloWorkspaceRail() override;

    void setInputs(Inputs inputs);
    const Inputs& inputs() const { return inputs_; }

    // View state.
    const std::optional<QUuid>& hoveredAreaID() const { return hoveredAreaID_; }
    bool commandHeld() const { return commandHeld_; }

    QWidget* newTabButton() const { return newTab_; }
    // The workspace's button; null when it has none.
    KavrelloWorkspaceRailButton* button(const QUuid& areaID) const { return buttons_.value(areaID); }

    // What a button shows in its centre.
    enum class Glyph {
        // The number while the jump chord's modifier is held, over every other glyph.
        digit,
        bell,
        spinner,
        // The number of one of the first nine, when nothing else is to be shown.
        number,
        // Tenth and later.
        terminal,
    };
    static Glyph glyph(bool commandHeld, qsizetype index, bool awaitingInput, bool aiActive);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class KavrelloWorkspaceRailButton;
    void rebuild();
    void layoutButtons();
    void setHovered(const std::optional<QUuid>& id);
    void setCommandHeld(bool held);

    std::function<void(KavrelloCommand)> send_;
    Inputs inputs_;
    std::optional<QUuid> hoveredAreaID_;
    bool commandHeld_ = false;
    Shell::WindowDragSurface* dragStrip_;
    QWidget* newTab_;
    QHash<QUuid, KavrelloWorkspaceRailButton*> buttons_;
};

// One workspace's 36 × 36 button in the rail. Its identifier is "leftPanel.workspaceRail." and
// the title's slug; its accessible description "selected" or "notSelected".
class KavrelloWorkspaceRailButton : public QWidget {
    Q_OBJECT
public:
    KavrelloWorkspaceRailButton(KavrelloWorkspaceRail& rail, QUuid id);

    const QUuid& areaID() const { return id_; }
    void refresh(const KavrelloWorkspaceArea& area, qsizetype index);
    KavrelloWorkspaceRail::Glyph glyph() const { return glyph_; }
    bool isActive() const { return active_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    KavrelloWorkspaceRail& rail_;
    QUuid id_;
    qsizetype index_ = 0;
    bool active_ = false;
    KavrelloWorkspaceRail::Glyph glyph_ = KavrelloWorkspaceRail::Glyph::terminal;
    BrailleSpinner* spinner_;
    // The painted bell, by its identifier.
    AccessibleMark* bellMark_;
};

} // namespace Kavrello
