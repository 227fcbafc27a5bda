#pragma once

#include "EditorUI/Diff/EditorDiffPaneModel.h"

#include <QWidget>

class QLabel;

namespace EditorUI {

class ZirkoTextEditor;

// One file's comparison side by side: the titles, then the two editors, scrolled together, or
// the empty state of a binary file or one without textual changes. Says so under the editors
// when an edit could not be written back. Main thread.
class EditorDiffPaneView final : public QWidget {
    Q_OBJECT
public:
    EditorDiffPaneView(const EditorDomain::EditorComparisonDocument& document, bool showsHeader, EditorEngine::EditorThemeMode themeMode,
        const std::optional<QString>& themeSelectionRaw, const std::optional<EditorDiffReveal>& reveal, int caretFocusToken,
        std::shared_ptr<DiffViewStateStore> stateStore, const std::optional<QString>& stateKey, QWidget* parent = nullptr);

    EditorDiffPaneModel& model() const { return *model_; }
    ZirkoTextEditor* leftEditor() const { return leftEditor_; }
    ZirkoTextEditor* rightEditor() const { return rightEditor_; }

    void setReveal(const std::optional<EditorDiffReveal>& reveal);
    void setCaretFocusToken(int token);
    void setThemeSelectionRaw(const std::optional<QString>& raw);

private:
    EditorDiffPaneModel* model_ = nullptr;
    ZirkoTextEditor* leftEditor_ = nullptr;
    ZirkoTextEditor* rightEditor_ = nullptr;
    QLabel* problem_ = nullptr;
    std::optional<EditorDiffReveal> reveal_;
    int caretFocusToken_ = 0;
};

} // namespace EditorUI
