#pragma once

#include "EditorUI/Diff/UnifiedDiffEditorModel.h"

#include <QWidget>

class QLabel;

namespace EditorUI {

class ZirkoTextEditor;

// One file's comparison in one editor, or the empty state of a binary file or one without
// textual changes, with the markers interface tests read. Says so under the editor when an edit
// could not be written back. Main thread.
class UnifiedDiffEditorView final : public QWidget {
    Q_OBJECT
public:
    UnifiedDiffEditorView(const EditorDomain::EditorComparisonDocument& document, EditorEngine::EditorThemeMode themeMode,
        const std::optional<QString>& themeSelectionRaw, const std::optional<EditorDiffReveal>& reveal, int caretFocusToken,
        std::shared_ptr<DiffViewStateStore> stateStore, const std::optional<QString>& stateKey, QWidget* parent = nullptr);

    UnifiedDiffEditorModel& model() const { return *model_; }
    ZirkoTextEditor* editor() const { return editor_; }

    void setReveal(const std::optional<EditorDiffReveal>& reveal);
    void setCaretFocusToken(int token);
    void setThemeSelectionRaw(const std::optional<QString>& raw);

private:
    void refreshMarkers();

    UnifiedDiffEditorModel* model_ = nullptr;
    ZirkoTextEditor* editor_ = nullptr;
    QLabel* scrollMarker_ = nullptr;
    QLabel* stickyMarker_ = nullptr;
    QLabel* collapsedMarker_ = nullptr;
    QLabel* visibleMarker_ = nullptr;
    std::optional<EditorDiffReveal> reveal_;
    int caretFocusToken_ = 0;
};

} // namespace EditorUI
