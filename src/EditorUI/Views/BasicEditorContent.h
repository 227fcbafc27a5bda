#pragma once

#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/Views/BasicEditorFindBar.h"
#include "EditorUI/Views/BasicEditorGoToLineBar.h"
#include "EditorUI/Views/BasicEditorGutterSnapshotCache.h"
#include "EditorUI/Views/BasicEditorPanelLayout.h"
#include "EditorUI/Views/BasicEditorScrollBridge.h"
#include "EditorUI/Views/MarkdownPreviewView.h"
#include "EditorUI/Views/MarkdownViewStyleToggle.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace EditorUI {

class BasicEditorBottomBar;
class BasicEditorCompletionPopup;
class BasicEditorDiagnosticsPanel;
class BasicEditorGutterColumn;
class BasicEditorReferencesPanel;
class EditorCoordinatorSurface;

// The body of one editor: the gutter column and the coordinator's text surface, the completion
// popup under the caret, the find or go-to-line bar at the text's top right corner, and under
// the text the references panel, the problems panel and the bottom bar. A Markdown document also
// gets the source / preview / split toggle, and its preview in place of the text or beside it. It
// keeps no
// document state: after each change the coordinator publishes it redoes only what changed, from
// a gutter snapshot cached by what can change it. The gutter follows the text's scrolling through
// the scroll bridge, with no relayout. Main thread.
class BasicEditorContent final : public QWidget {
    Q_OBJECT
public:
    BasicEditorContent(EditorCoordinator* coordinator, bool showsBottomBar, std::function<void(QPointF)> onScrollChange = {},
        QWidget* parent = nullptr);
    ~BasicEditorContent() override;

    EditorCoordinator* coordinator() const { return coordinator_; }
    EditorCoordinatorSurface* surface() const { return surface_; }
    BasicEditorGutterColumn* gutter() const { return gutter_; }
    BasicEditorBottomBar* bottomBar() const { return bottomBar_; }
    BasicEditorFindBar* findBar() const { return findBar_; }
    BasicEditorGoToLineBar* goToLineBar() const { return goToLineBar_; }
    BasicEditorCompletionPopup* completionPopup() const { return completionPopup_; }
    // Made when first shown or asked for.
    BasicEditorDiagnosticsPanel* problemsPanel();
    BasicEditorReferencesPanel* referencesPanel();
    // While the document is Markdown.
    MarkdownViewStyleToggle* markdownToggle() const { return markdownToggle_; }
    // While a Markdown document is shown as preview or split.
    MarkdownPreviewView* markdownPreview() const { return markdownPreview_; }
    BasicEditorScrollBridge* scrollBridge() { return &scrollBridge_; }
    const BasicEditorGutterSnapshotCache& gutterCache() const { return gutterCache_; }
    QWidget* editorArea() const { return editorArea_; }
    QPointF completionAnchor() const { return completionAnchor_; }
    const BasicEditorPanelLayout& panelLayout() const { return layout_; }

    // What the panels' drag handles store: clamped to this layout's bounds.
    void resizeReferencesPanel(double height);
    void resizeProblemsPanel(double height);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void refreshBars();
    void refreshMarkdown();
    void pushGutter();
    void relayout();
    void placeOverlays();
    void textScrolled(QPointF origin);

    QPointer<EditorCoordinator> coordinator_;
    bool showsBottomBar_ = false;
    std::function<void(QPointF)> onScrollChange_;
    BasicEditorGutterSnapshotCache gutterCache_;
    BasicEditorScrollBridge scrollBridge_;
    QPointF completionAnchor_;
    double completionCaretTop_ = 0; // where the caret's row begins, for a list opened above it
    double referencesPanelHeight_ = BasicEditorPanelLayout::initialReferencesHeight;
    double diagnosticsPanelHeight_ = BasicEditorPanelLayout::initialProblemsHeight;
    BasicEditorPanelLayout layout_;
    // The height of the text and its gutter: the editor's, less a message above them.
    int textHeight_ = 0;

    QWidget* editorArea_ = nullptr;
    BasicEditorGutterColumn* gutter_ = nullptr;
    EditorCoordinatorSurface* surface_ = nullptr;
    BasicEditorBottomBar* bottomBar_ = nullptr;
    BasicEditorCompletionPopup* completionPopup_ = nullptr;
    BasicEditorDiagnosticsPanel* problemsPanel_ = nullptr;
    BasicEditorReferencesPanel* referencesPanel_ = nullptr;
    QPointer<MarkdownViewStyleToggle> markdownToggle_;
    QPointer<MarkdownPreviewView> markdownPreview_;
    QPointer<BasicEditorFindBar> findBar_;
    // The coordinator's find-opening count the bar last took the keyboard for.
    qint64 findFocusToken_ = -1;
    QPointer<BasicEditorGoToLineBar> goToLineBar_;

    // What was last pushed, so a change pushes only what differs.
    qint64 pushedGutterBuild_ = -1;
    double pushedGutterHeight_ = -1;
    EditorEngine::EditorThemeRef pushedTheme_;
    bool pushedInlineGutter_ = false;
};

} // namespace EditorUI
