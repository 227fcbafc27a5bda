#pragma once

#include "EditorUI/Diff/MultibufferEditorModel.h"

#include "EditorDomain/EditorComparisonBundle.h"
#include "EditorDomain/EditorDiffViewMode.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QStackedLayout;
class QToolButton;

namespace EditorUI {

class ZirkoTextEditor;

// Every changed file of a bundle in one editor, with a toolbar to search the buffer and step
// through its matches and changes; unified, or the old side of every file beside the new side,
// scrolled together. Says under the editor which edited files could not be written. Main thread.
class MultibufferAllChangesView final : public QWidget {
    Q_OBJECT
public:
    MultibufferAllChangesView(const EditorDomain::EditorComparisonBundle& bundle, EditorEngine::EditorThemeMode themeMode,
        const std::optional<QString>& themeSelectionRaw, EditorDomain::EditorDiffViewMode viewMode, std::shared_ptr<DiffViewStateStore> stateStore,
        const std::optional<QString>& stateKey, QWidget* parent = nullptr);

    MultibufferEditorModel& model() const { return *model_; }
    MultibufferEditorModel& baseModel() const { return *baseModel_; }
    ZirkoTextEditor* editor() const { return editor_; }
    ZirkoTextEditor* baseEditor() const { return baseEditor_; }
    QLineEdit* searchField() const { return search_; }

    // A new bundle is built only when its number of documents or hunks differs.
    void setBundle(const EditorDomain::EditorComparisonBundle& bundle);
    void setViewMode(EditorDomain::EditorDiffViewMode mode);
    EditorDomain::EditorDiffViewMode viewMode() const { return viewMode_; }
    void focusSearch();

private:
    void reload();
    void refresh();
    void syncScroll(EditorCoordinator& target, QPointF offset);

    EditorDomain::EditorComparisonBundle bundle_;
    QString reloadKey_;
    EditorDomain::EditorDiffViewMode viewMode_;
    MultibufferEditorModel* model_ = nullptr;
    MultibufferEditorModel* baseModel_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLabel* matchCount_ = nullptr;
    QToolButton* previousMatch_ = nullptr;
    QToolButton* nextMatch_ = nullptr;
    QStackedLayout* content_ = nullptr;
    QWidget* empty_ = nullptr;
    QWidget* editors_ = nullptr;
    ZirkoTextEditor* editor_ = nullptr;
    ZirkoTextEditor* baseEditor_ = nullptr;
    QWidget* baseColumn_ = nullptr;
    QLabel* problems_ = nullptr;
    QHash<QString, QLabel*> markers_;
    bool syncing_ = false;
};

} // namespace EditorUI
