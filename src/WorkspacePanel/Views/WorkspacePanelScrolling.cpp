/*
 * Turns a row's place in the viewport into a clamped scroll bar value and either sets it or
 * animates the bar to it. The one animation is a child of the bar, found again and reused by later
 * calls.
 */
#include "WorkspacePanel/Views/WorkspacePanelScrolling.h"

#include <QAbstractItemView>
#include <QPropertyAnimation>
#include <QScrollBar>

namespace WorkspacePanel {

void scrollToCentre(QAbstractItemView& view, const QModelIndex& index, int durationMs)
{
    const QRect rect = view.visualRect(index);
    if (!rect.isValid())
        return;
    QScrollBar* bar = view.verticalScrollBar();
    const int target = std::clamp(bar->value() + rect.center().y() - view.viewport()->height() / 2, bar->minimum(), bar->maximum());
    // Stopped even when the bar is already at the target, or the running scroll would carry it
    // away again.
    auto* animation = bar->findChild<QPropertyAnimation*>(QString(), Qt::FindDirectChildrenOnly);
    if (animation)
        animation->stop();
    if (target == bar->value())
        return;
    if (durationMs <= 0) {
        bar->setValue(target);
        return;
    }
    if (!animation)
        animation = new QPropertyAnimation(bar, "value", bar);
    animation->setDuration(durationMs);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(bar->value());
    animation->setEndValue(target);
    animation->start();
}

} // namespace WorkspacePanel
