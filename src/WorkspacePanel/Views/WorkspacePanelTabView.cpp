/*
 * Passes each focus call on to `keyboardFocus_`, a pointer that is null until the tab sets it and
 * again once its object is destroyed. Meanwhile calls do nothing and the panel counts as
 * unfocused.
 */
#include "WorkspacePanel/Views/WorkspacePanelTabView.h"

#include "WorkspacePanel/Views/WorkspacePanelKeyboardFocus.h"

namespace WorkspacePanel {

bool WorkspacePanelTabView::hasKeyboardFocus() const
{
    return keyboardFocus_ && keyboardFocus_->hasKeyboardFocus();
}

void WorkspacePanelTabView::setHasKeyboardFocus(bool focused)
{
    if (keyboardFocus_)
        keyboardFocus_->setHasKeyboardFocus(focused);
}

void WorkspacePanelTabView::tapped()
{
    if (keyboardFocus_)
        keyboardFocus_->tapped();
}

void WorkspacePanelTabView::refreshKeyboardFocus()
{
    if (keyboardFocus_)
        keyboardFocus_->refresh();
}

} // namespace WorkspacePanel
