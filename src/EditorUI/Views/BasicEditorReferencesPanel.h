#pragma once

#include "EditorUI/Views/BasicEditorReferencesTree.h"
#include "EditorUI/Views/BasicEditorResizablePanel.h"

#include "EditorEngine/EditorReferencesState.h"

#include <QPointer>
#include <QSet>

class QLabel;
class QListWidget;

namespace EditorUI {

class BasicEditorIconButton;
class BasicEditorReferenceEditorPreview;
class EditorCoordinator;

// The references panel at the foot of an editor: the request's title and count, the results as a
// tree of folders, files, enclosing symbols and references walked with the mouse or the arrow keys
// and Return, and beside it a preview of the chosen reference. Choosing a reference hands it to
// `onOpen`. A new result expands everything and keeps the selection when its node still exists.
// Main thread.
class BasicEditorReferencesPanel final : public BasicEditorResizablePanel {
    Q_OBJECT
public:
    explicit BasicEditorReferencesPanel(QWidget* parent = nullptr);

    void setContent(EditorCoordinator* coordinator, const EditorEngine::EditorReferencesState& state, const EditorEngine::EditorThemeRef& theme);
    std::function<void(const EditorDomain::EditorReferenceLocation&)> onOpen;
    std::function<void()> onClose;

    // The rows shown, in order.
    const QList<BasicEditorReferencesTree::Node>& rows() const { return rows_; }
    const std::optional<QString>& selectedNodeID() const { return selectedNodeID_; }
    const QSet<QString>& expandedNodeIDs() const { return expandedNodeIDs_; }
    std::optional<EditorDomain::EditorReferenceLocation> selectedLocation() const;

    // A click and a double click on the row of a node.
    void selectRow(const QString& nodeID);
    void activateRow(const QString& nodeID);
    // A key while the list has focus; true when taken. Escape closes the panel and gives the
    // keys back to the editor.
    bool handleKey(int key);

    QListWidget* list() const { return list_; }
    QLabel* countBadge() const { return count_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* messageLabel() const { return message_; }
    BasicEditorReferenceEditorPreview* preview() const { return preview_; }
    BasicEditorIconButton* closeButton() const { return close_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static bool isPlainEscape(const QEvent* event);
    void closeFocusingEditor();
    bool handleMouse(QEvent* event);
    void synchronizeTree();
    void rebuildRows();
    void refreshPreview();
    void toggle(const QString& nodeID);
    void openOrToggle(const QString& nodeID);
    std::optional<EditorDomain::EditorReferenceLocation> firstLocationUnder(const BasicEditorReferencesTree& tree, const QString& nodeID) const;
    void layoutBody();

    QPointer<EditorCoordinator> coordinator_;
    EditorEngine::EditorReferencesState state_;
    BasicEditorReferencesTree tree_ { EditorEngine::EditorReferencesState {} };
    EditorEngine::EditorThemeRef theme_;
    QList<BasicEditorReferencesTree::Node> rows_;
    std::optional<QString> selectedNodeID_;
    QSet<QString> expandedNodeIDs_;
    bool shown_ = false;
    // The row the last single press chose, and whether it toggled that row.
    struct LastClick {
        QString nodeID;
        bool toggled = false;
    };
    std::optional<LastClick> lastClick_;

    Header header_;
    QLabel* title_ = nullptr;
    QLabel* count_ = nullptr;
    BasicEditorIconButton* close_ = nullptr;
    QLabel* message_ = nullptr;
    QListWidget* list_ = nullptr;
    QWidget* divider_ = nullptr;
    BasicEditorReferenceEditorPreview* preview_ = nullptr;
};

} // namespace EditorUI
