#pragma once

#include "EditorUI/Views/BasicEditorGutterSnapshotCache.h"
#include "EditorUI/Views/BasicEditorScrollBridge.h"

#include "EditorEngine/Themes/EditorTheme.h"

#include "EditorDomain/EditorSelection.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace EditorUI {

class BasicEditorCompletionPopup;
class BasicEditorGutterColumn;
class BasicEditorTextSurface;
class EditorCoordinator;

// A compact, complete editor for one coordinator that another view places inside itself: the
// gutter, the plain text surface laid out for horizontal scrolling, and the completion popup over
// it. The caller chooses the theme and may push a selection in, told when it was applied. The
// gutter's snapshot (lines, marks, widths) is rebuilt only when what can change it changed; the
// gutter follows scrolling through the bridge. Main thread.
class BasicEditorEmbeddedCodeSurface final : public QWidget {
    Q_OBJECT
public:
    BasicEditorEmbeddedCodeSurface(EditorCoordinator* coordinator, EditorEngine::EditorThemeRef theme, QWidget* parent = nullptr);
    ~BasicEditorEmbeddedCodeSurface() override;

    EditorCoordinator* coordinator() const { return coordinator_; }
    void setTheme(EditorEngine::EditorThemeRef theme);
    // Applied on every update while set; the caller clears it when told it was applied.
    void setRequestedSelection(std::optional<EditorDomain::EditorSelection> selection);
    std::function<void()> onSelectionApplied;

    BasicEditorTextSurface* textSurface() const { return text_; }
    BasicEditorGutterColumn* gutter() const { return gutter_; }
    BasicEditorCompletionPopup* completionPopup() const { return completionPopup_; }
    BasicEditorScrollBridge* scrollBridge() { return &scrollBridge_; }
    const BasicEditorGutterSnapshotCache& snapshotCache() const { return snapshotCache_; }
    double horizontalContentWidth() const { return horizontalContentWidth_; }
    QPointF completionAnchor() const { return completionAnchor_; }

    // The update the coordinator's changes schedule, now.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleRefresh();
    void installCallbacks();
    void toggleFold(qint64 line);

    QPointer<EditorCoordinator> coordinator_;
    EditorEngine::EditorThemeRef theme_;
    std::optional<EditorDomain::EditorSelection> requestedSelection_;
    std::optional<EditorDomain::EditorSelection> completionSelectionToApply_;
    BasicEditorGutterSnapshotCache snapshotCache_ { BasicEditorGutterSnapshotCache::FoldMarks::unlessLarge };
    BasicEditorScrollBridge scrollBridge_;
    QPointF completionAnchor_;
    double horizontalContentWidth_ = 320;
    qint64 pushedSnapshotBuild_ = -1;
    double pushedGutterHeight_ = -1;
    EditorEngine::EditorThemeRef pushedTheme_;
    bool refreshScheduled_ = false;

    BasicEditorGutterColumn* gutter_ = nullptr;
    BasicEditorTextSurface* text_ = nullptr;
    BasicEditorCompletionPopup* completionPopup_ = nullptr;
};

} // namespace EditorUI
