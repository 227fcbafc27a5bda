/*
 * Adapts one `EditorWorkbenchStore` to the workbench interface that the window's commands call. It
 * holds the store without owning it, so either may be destroyed first.
 */
#pragma once

#include "Kavrello/Editor/KavrelloEditorStoreInterface.h"

#include <QPointer>

namespace EditorWorkbench {
class EditorWorkbenchStore;
}
namespace EditorUI {
class EditorCoordinator;
}

namespace Kavrello {

// The window's editor commands on one area's workbench: its active tab's editor takes them.
class KavrelloEditorWorkbench final : public KavrelloEditorWorkbenchInterface {
public:
    explicit KavrelloEditorWorkbench(EditorWorkbench::EditorWorkbenchStore* store);

    // Null once the store has been destroyed, so test the result before each use.
    EditorWorkbench::EditorWorkbenchStore* store() const { return store_; }

    bool hasOpenTabs() const override;
    bool hasActiveTab() const override;
    void focusFocusedGroup() override;
    void focusActiveEditor() override;
    void saveActiveDocument() override;
    void openFind() override;
    void closeFind() override;
    void openGoToLine() override;
    void selectAdjacentTab(bool reverse) override;
    void closeActiveTab() override;
    void goToDefinition() override;
    void findReferences() override;
    void requestSectionReveal(const QString& path) override;

private:
    // A QPointer rather than a plain pointer: it clears itself when the store is destroyed, which
    // the null tests in the methods rely on.
    QPointer<EditorWorkbench::EditorWorkbenchStore> store_;
};

} // namespace Kavrello
