/*
 * Turns window-level commands into calls on the workbench store or on the active tab's editor.
 * Without a store the queries answer false or null and the commands do nothing. Commands for an
 * editor go through activeEditor, which finds the tab first and then its coordinator.
 */
#include "Kavrello/KavrelloEditorWorkbench.h"

#include "EditorWorkbench/EditorWorkbenchStore.h"

#include "EditorUI/Model/EditorCoordinator.h"

namespace Kavrello {

KavrelloEditorWorkbench::KavrelloEditorWorkbench(EditorWorkbench::EditorWorkbenchStore* store)
    : store_(store)
{
}

EditorUI::EditorCoordinator* KavrelloEditorWorkbench::activeEditor(bool create) const
{
    const auto tab = store_ ? store_->activeTab() : std::nullopt;
    if (!tab)
        return nullptr;
    // The second form can give null even with an active tab, so callers have to check the result
    // and not just hasActiveTab().
    return create ? store_->coordinator(*tab) : store_->existingCoordinator(tab->bufferID);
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
    // The group id is optional and is tested first, since dereferencing an empty optional is
    // undefined.
    if (store_ && store_->windowState().focusedGroupID)
        store_->focusGroup(*store_->windowState().focusedGroupID);
}

void KavrelloEditorWorkbench::focusActiveEditor()
{
    // The one command here that passes true: the find, go-to-line and symbol commands act only on
    // an editor that is already there.
    if (EditorUI::EditorCoordinator* editor = activeEditor(true))
        editor->requestFocus(FocusManagement::FocusReason::userInteraction());
}

void KavrelloEditorWorkbench::saveActiveDocument()
{
    if (store_)
        store_->saveActiveDocument();
}

void KavrelloEditorWorkbench::openFind()
{
    EditorUI::EditorCoordinator* editor = activeEditor(false);
    if (!editor)
        return;
    // A selection within one line seeds the query.
    std::optional<QString> seed;
    const EditorDomain::EditorRange range = editor->selectionRange();
    // A bare caret leaves the seed empty, and so does a selection across lines: "foo" seeds "foo",
    // while "foo\nbar" opens find with no seed.
    if (range.start != range.end) {
        const QString text = editor->buffer().text(range);
        if (!text.contains(u'\n'))
            seed = text;
    }
    editor->openFind(seed);
}

void KavrelloEditorWorkbench::closeFind()
{
    if (EditorUI::EditorCoordinator* editor = activeEditor(false))
        editor->closeFindFocusingEditor();
}

void KavrelloEditorWorkbench::openGoToLine()
{
    if (EditorUI::EditorCoordinator* editor = activeEditor(false))
        editor->openGoToLine();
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
    if (EditorUI::EditorCoordinator* editor = activeEditor(false))
        editor->goToDefinitionAtCaret();
}

void KavrelloEditorWorkbench::findReferences()
{
    if (EditorUI::EditorCoordinator* editor = activeEditor(false))
        editor->findReferencesAtCaret();
}

} // namespace Kavrello
