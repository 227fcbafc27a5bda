/*
 * Draws one glyph for a tab's state and leaves clicks to the button base class. setState stores
 * the flags of the tab, while the enter and leave events and followPointer maintain the control's
 * own hover flag. glyph derives the picture from both, and paintEvent asks it anew at each
 * repaint.
 */
#include "EditorWorkbench/Views/TabTrailingControl.h"

#include "Shell/ShellIconImage.h"

#include <QCursor>
#include <QPainter>

namespace EditorWorkbench {

TabTrailingControl::TabTrailingControl(QWidget* parent)
    : QAbstractButton(parent)
{
    setFixedSize(20, 20);
    // Clicking the control leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setToolTip(tr("Close tab"));
}

// Unchanged flags return early, so pushing the same state again costs no repaint.
void TabTrailingControl::setState(bool isDirty, bool hasExternalChanges, bool isActive, bool isTabHovered, bool isDeletedOnDisk)
{
    if (isDirty_ == isDirty && hasExternalChanges_ == hasExternalChanges && isActive_ == isActive && isTabHovered_ == isTabHovered
        && isDeletedOnDisk_ == isDeletedOnDisk)
        return;
    isDirty_ = isDirty;
    hasExternalChanges_ = hasExternalChanges;
    isActive_ = isActive;
    isTabHovered_ = isTabHovered;
    isDeletedOnDisk_ = isDeletedOnDisk;
    // Deletion wins over a change in the tooltip, though both draw the same ring.
    setToolTip(isDeletedOnDisk ? tr("Deleted on disk")
            : hasExternalChanges ? tr("Changed on disk \u2014 your unsaved edits are kept")
                                 : tr("Close tab"));
    update();
}

// The order of the tests is the priority: an active file with unsaved edits that changed on disk
// shows the ring, and the close glyph once the tab or the control is hovered.
TabTrailingControl::Glyph TabTrailingControl::glyph() const
{
    if (isTabHovered_ || isHovering_)
        return Glyph::close;
    if (hasExternalChanges_ || isDeletedOnDisk_)
        return Glyph::ring;
    if (isDirty_)
        return Glyph::dot;
    if (isActive_)
        return Glyph::faintClose;
    return Glyph::none;
}

// Works out hovering from the pointer's global position and not from an event, so it also corrects
// a flag left stale. A hidden control never counts as hovered.
void TabTrailingControl::followPointer()
{
    const bool hovering = isVisible() && rect().contains(mapFromGlobal(QCursor::pos()));
    if (hovering == isHovering_)
        return;
    isHovering_ = hovering;
    update();
}

void TabTrailingControl::enterEvent(QEnterEvent* event)
{
    isHovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TabTrailingControl::leaveEvent(QEvent* event)
{
    isHovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TabTrailingControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = palette().color(QPalette::WindowText);
    if (isHovering_) {
        QColor circle = primary;
        circle.setAlphaF(0.12f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(circle);
        painter.drawEllipse(QRectF(2, 2, 16, 16));
    }
    // Set after the hover circle is drawn, so a press dims only the glyph.
    if (isDown())
        painter.setOpacity(0.6);
    const QPointF centre(10, 10);
    switch (glyph()) {
    case Glyph::none:
        break;
    case Glyph::close:
    case Glyph::faintClose: {
        QColor tint = primary;
        tint.setAlphaF(glyph() == Glyph::close ? 1.0f : 0.45f);
        if (const auto image = Shell::makeSystemSymbolImage(QStringLiteral("xmark"), QString()))
            Shell::drawTemplateImage(painter, QRectF(centre.x() - 5, centre.y() - 5, 10, 10), *image, tint);
        break;
    }
    case Glyph::ring: {
        QColor orange(255, 149, 0);
        orange.setAlphaF(0.9f);
        painter.setPen(QPen(orange, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(centre.x() - 3, centre.y() - 3, 6, 6));
        break;
    }
    case Glyph::dot: {
        QColor dot = primary;
        dot.setAlphaF(0.7f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(dot);
        painter.drawEllipse(QRectF(centre.x() - 3.5, centre.y() - 3.5, 7, 7));
        break;
    }
    }
}

} // namespace EditorWorkbench
