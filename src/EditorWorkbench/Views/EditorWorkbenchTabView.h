#pragma once

#include "EditorDomain/EditorTab.h"

#include <QWidget>

#include <functional>

namespace EditorWorkbench {

class TabTrailingControl;

// One tab of a strip: its file-type icon, its title shortened in the middle, and its trailing
// control; the active tab has a bar along its bottom edge, in the accent colour while its group
// is focused. A click selects it, a secondary click opens its menu.
class EditorWorkbenchTabView final : public QWidget {
    Q_OBJECT
public:
    struct State {
        EditorDomain::EditorTab tab;
        bool isActive = false;
        bool isGroupFocused = false;
        bool hasExternalChanges = false;
        // Its file was deleted on disk: the title is struck through.
        bool isDeletedOnDisk = false;
        bool operator==(const State&) const = default;
    };

    explicit EditorWorkbenchTabView(QWidget* parent = nullptr);

    void setState(const State& state);
    const State& state() const { return state_; }
    TabTrailingControl* trailingControl() const { return trailing_; }
    bool isHovered() const { return isHovered_; }
    // Hovered as the pointer is now. A popup menu takes the pointer's leave from the tab, and
    // nothing tells the tab again until the pointer comes back: its closing asks for this.
    void followPointer();
    // The title as the tab draws it: shortened in the middle when its room is too small.
    QString shownTitle() const;

    std::function<void()> onSelect;
    std::function<void()> onClose;
    std::function<void(const QPoint& globalPosition)> onContextMenu;

    // The title with every scalar that is not a letter, mark or number made a "-".
    static QString accessibilitySlug(const QString& title);

    static constexpr int minimumWidth = 120;
    static constexpr int maximumWidth = 220;
    QSize sizeHint() const override;
    // A tab never gets narrower than its width: the strip scrolls instead.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QFont titleFont(bool active) const;
    void refreshTrailing();

    State state_;
    bool isHovered_ = false;
    TabTrailingControl* trailing_ = nullptr;
};

} // namespace EditorWorkbench
