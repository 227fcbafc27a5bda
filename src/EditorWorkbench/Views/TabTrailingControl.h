#pragma once

#include <QAbstractButton>

namespace EditorWorkbench {

// The 20 × 20 control at a tab's trailing end: the close glyph while the tab is hovered, else an
// orange ring for a file changed or deleted on disk, a dot for unsaved edits, a faint close glyph on the
// active tab, or nothing. A click closes the tab.
class TabTrailingControl final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Glyph { none, close, faintClose, ring, dot };

    explicit TabTrailingControl(QWidget* parent = nullptr);

    void setState(bool isDirty, bool hasExternalChanges, bool isActive, bool isTabHovered, bool isDeletedOnDisk = false);
    Glyph glyph() const;
    // Hovering as the pointer is now: a menu that opened over the control took its leave.
    void followPointer();
    QSize sizeHint() const override { return { 20, 20 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool isDirty_ = false;
    bool hasExternalChanges_ = false;
    bool isActive_ = false;
    bool isTabHovered_ = false;
    bool isDeletedOnDisk_ = false;
    bool isHovering_ = false;
};

} // namespace EditorWorkbench
