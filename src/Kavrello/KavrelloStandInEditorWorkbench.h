#pragma once

#include "Kavrello/Store/KavrelloEditorStoreInterface.h"

#include <functional>

namespace EditorUI {
class EditorCoordinator;
}

namespace Kavrello {

// The stand-in editor's answer to the window's editor commands: one tab per workspace, the file
// last opened there. Find, go to line, definitions and references go to that file's editor.
class KavrelloStandInEditorWorkbench final : public KavrelloEditorWorkbenchInterface {
public:
    // The active area's editor model (none before a file was opened there) and its view.
    KavrelloStandInEditorWorkbench(std::function<EditorUI::EditorCoordinator*()> coordinator, std::function<QWidget*()> view);

    bool hasOpenTabs() const override { return coordinator_() != nullptr; }
    bool hasActiveTab() const override { return coordinator_() != nullptr; }
    void focusActiveEditor() override;
    void openFind() override;
    void closeFind() override;
    void openGoToLine() override;
    void goToDefinition() override;
    void findReferences() override;

private:
    std::function<EditorUI::EditorCoordinator*()> coordinator_;
    std::function<QWidget*()> view_;
};

} // namespace Kavrello
