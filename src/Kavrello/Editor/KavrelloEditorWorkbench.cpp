/*
 * Forwards the window's editor commands to one `EditorWorkbenchStore`. Each method first tests the
 * guarded `store_` pointer, which turns null when the store is destroyed, so a command that
 * arrives after that does nothing and the two queries answer false. No tab or focus state is kept
 * here: both queries ask the store at the time of the call.
 */
#include "Kavrello/Editor/KavrelloEditorWorkbench.h"

#include "EditorWorkbench/EditorWorkbenchStore.h"

#include "EditorUI/Model/EditorCoordinator.h"

namespace Kavrello {

KavrelloEditorWorkbench::KavrelloEditorWorkbench(EditorWorkbench::EditorWorkbenchStore* store)
    : store_(store)
{
}

bool KavrelloEditorWorkbench::hasOpenTabs() const
{
    return store_ && store_->hasOpenTabs();
}

bool KavrelloEditorWorkbench::hasActiveTab() const
{
    return store_ && store_->activeTab().has_value();
}

void KavrelloEditorWorkbench::focusFocusedGroup()
{
    // The focused group id is optional, and the dereference below depends on this test; without a
    // focused group the store is not called at all.
    if (store_ && store_->windowState().focusedGroupID)
        store_->focusGroup(*store_->windowState().focusedGroupID);
}

void KavrelloEditorWorkbench::focusActiveEditor()
{
    if (store_)
        store_->focusActiveEditor();
}

void KavrelloEditorWorkbench::saveActiveDocument()
{
    if (store_)
        store_->saveActiveDocument();
}

void KavrelloEditorWorkbench::openFind()
{
    if (store_)
        store_->openFind();
}

void KavrelloEditorWorkbench::closeFind()
{
    if (store_)
        store_->closeFind();
}

void KavrelloEditorWorkbench::openGoToLine()
{
    if (store_)
        store_->openGoToLine();
}

void KavrelloEditorWorkbench::selectAdjacentTab(bool reverse)
{
    if (store_)
        store_->selectAdjacentTab(reverse);
}

void KavrelloEditorWorkbench::closeActiveTab()
{
    if (store_)
        store_->closeActiveTab();
}

void KavrelloEditorWorkbench::goToDefinition()
{
    if (store_)
        store_->goToDefinition();
}

void KavrelloEditorWorkbench::findReferences()
{
    if (store_)
        store_->findReferences();
}

void KavrelloEditorWorkbench::requestSectionReveal(const QString& path)
{
    if (store_)
        store_->requestSectionReveal(path);
}

} // namespace Kavrello
