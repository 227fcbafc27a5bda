/*
 * Forwards the window's editor commands to the active area's coordinator. The two callbacks are
 * asked anew for each command and nothing is cached, so a command follows the area that is active
 * at that moment and does nothing when there is no target.
 */
#include "Kavrello/KavrelloStandInEditorWorkbench.h"

#include "EditorUI/Model/EditorCoordinator.h"

#include <QWidget>

namespace Kavrello {

KavrelloStandInEditorWorkbench::KavrelloStandInEditorWorkbench(std::function<EditorUI::EditorCoordinator*()> coordinator, std::function<QWidget*()> view)
    : coordinator_(std::move(coordinator)), view_(std::move(view))
{
}

void KavrelloStandInEditorWorkbench::focusActiveEditor()
{
    // The view passes focus on through its focus proxy, so the keyboard lands in the text or diff.
    if (QWidget* view = view_())
        view->setFocus(Qt::OtherFocusReason);
}

void KavrelloStandInEditorWorkbench::openFind()
{
    if (EditorUI::EditorCoordinator* c = coordinator_())
        c->openFind(std::nullopt);
}

void KavrelloStandInEditorWorkbench::closeFind()
{
    if (EditorUI::EditorCoordinator* c = coordinator_())
        c->closeFindFocusingEditor();
}

void KavrelloStandInEditorWorkbench::openGoToLine()
{
    if (EditorUI::EditorCoordinator* c = coordinator_())
        c->openGoToLine();
}

void KavrelloStandInEditorWorkbench::goToDefinition()
{
    if (EditorUI::EditorCoordinator* c = coordinator_())
        c->goToDefinitionAtCaret();
}

void KavrelloStandInEditorWorkbench::findReferences()
{
    if (EditorUI::EditorCoordinator* c = coordinator_())
        c->findReferencesAtCaret();
}

} // namespace Kavrello
