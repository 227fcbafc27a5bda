#include "EditorWorkbench/EditorWorkbenchStore.h"

#include "EditorUI/Model/EditorCoordinator.h"

namespace EditorWorkbench {

bool EditorWorkbenchStore::showsComparison(const EditorTab& tab) const
{
    return comparisonBundles_.contains(tab.bufferID) || comparisonDocuments_.contains(tab.bufferID);
}

void EditorWorkbenchStore::focusActiveEditor()
{
    const auto tab = activeTab();
    if (!tab)
        return;
    // The focused group's view is asked to take the caret: a comparison's own editors live in
    // its view, and a file open in two groups has one coordinator whose focus request either
    // group's view could take.
    ++editorCaretFocusToken_;
    Q_EMIT focusTokensChanged();
}

void EditorWorkbenchStore::openFind()
{
    const auto tab = activeTab();
    if (!tab)
        return;
    if (comparisonBundles_.contains(tab->bufferID)) {
        ++allChangesFindToken_;
        Q_EMIT focusTokensChanged();
        return;
    }
    EditorUI::EditorCoordinator* editor = existingCoordinator(tab->bufferID);
    if (!editor)
        return;
    // A selection within one line seeds the query.
    std::optional<QString> seed;
    const EditorDomain::EditorRange range = editor->selectionRange();
    if (range.start != range.end) {
        const QString text = editor->buffer().text(range);
        if (!text.contains(u'\n'))
            seed = text;
    }
    editor->openFind(seed);
}

void EditorWorkbenchStore::closeFind()
{
    const auto tab = activeTab();
    if (EditorUI::EditorCoordinator* editor = tab ? existingCoordinator(tab->bufferID) : nullptr)
        editor->closeFindFocusingEditor();
}

void EditorWorkbenchStore::openGoToLine()
{
    const auto tab = activeTab();
    if (!tab || comparisonBundles_.contains(tab->bufferID))
        return;
    if (EditorUI::EditorCoordinator* editor = existingCoordinator(tab->bufferID))
        editor->openGoToLine();
}

void EditorWorkbenchStore::runOnFocusedEditor(const std::function<void(EditorUI::EditorCoordinator&)>& action)
{
    const auto tab = activeTab();
    EditorUI::EditorCoordinator* editor = tab ? existingCoordinator(tab->bufferID) : nullptr;
    if (!editor) {
        feedback(tr("No focused editor"));
        return;
    }
    action(*editor);
}

void EditorWorkbenchStore::goToDefinition()
{
    runOnFocusedEditor([](EditorUI::EditorCoordinator& editor) { editor.goToDefinitionAtCaret(); });
}

void EditorWorkbenchStore::findReferences()
{
    runOnFocusedEditor([](EditorUI::EditorCoordinator& editor) { editor.findReferencesAtCaret(); });
}

} // namespace EditorWorkbench
