#pragma once

#include "EditorUI/Diff/DiffFileWriteBack.h"
#include "EditorUI/Model/DiffViewStateStore.h"
#include "EditorUI/Diff/EditorDiffReveal.h"

#include "EditorEngine/Themes/EditorThemeMode.h"

#include "EditorDomain/EditorComparisonDocument.h"
#include "EditorDomain/HalfOpenRange.h"

#include <QObject>
#include <QPointF>

#include <memory>
#include <optional>
#include <vector>

namespace EditorUI {

class EditorCoordinator;

// One file's comparison as two editors: the old side read-only on the left, the new side on the
// right, editable and written back to its file when the comparison names one that can be read.
// Each side folds its long unchanged stretches; expanding one on either side expands it on both.
// Main thread.
class EditorDiffPaneModel final : public QObject {
    Q_OBJECT
public:
    enum class Side { left, right };

    EditorDiffPaneModel(const EditorDomain::EditorComparisonDocument& document, EditorEngine::EditorThemeMode themeMode,
        const std::optional<QString>& themeSelectionRaw, std::shared_ptr<DiffViewStateStore> stateStore, const std::optional<QString>& stateKey,
        QObject* parent = nullptr);
    ~EditorDiffPaneModel() override;

    EditorCoordinator& leftCoordinator() const { return *left_; }
    EditorCoordinator& rightCoordinator() const { return *right_; }
    const QString& leftTitle() const { return leftTitle_; }
    const QString& rightTitle() const { return rightTitle_; }
    const QString& filePath() const { return filePath_; }
    bool isRightEditable() const { return writeBack_ != nullptr; }
    // The write-back of the right side's edits; none when it is read-only.
    DiffFileWriteBack* writeBack() const { return writeBack_.get(); }
    const std::vector<EditorDomain::HalfOpenRange>& rightCollapsed() const { return rightCollapsed_; }
    const std::vector<EditorDomain::HalfOpenRange>& leftCollapsed() const { return leftCollapsed_; }

    // The scroll offset one side reported, passed unchanged to the other side.
    void syncScroll(Side from, QPointF offset);
    // The user expanded a gap on one side: the same stretch unfolds on both.
    void expandGap(const EditorDomain::HalfOpenRange& range, Side side);
    void applyThemeSelection(const std::optional<QString>& raw, std::optional<EditorEngine::ColorScheme> colorScheme);
    void reveal(const EditorDiffReveal& reveal);
    // "<file path>|editableRight=<true|false>"
    QString markerText() const;

private:
    // Each side's projected lines, for the gap rows after an expansion: cheaper to keep than a copy
    // of the whole comparison, whose lines they share.
    QStringList rightLines_;
    QStringList leftLines_;
    bool markdown_ = false;
    std::unique_ptr<EditorCoordinator> left_;
    std::unique_ptr<EditorCoordinator> right_;
    QString leftTitle_;
    QString rightTitle_;
    QString filePath_;
    std::vector<EditorDomain::HalfOpenRange> rightCollapsed_;
    std::vector<EditorDomain::HalfOpenRange> leftCollapsed_;
    bool isSyncing_ = false;
    std::unique_ptr<DiffFileWriteBack> writeBack_;
    qint64 writtenRevision_ = 0;
};

} // namespace EditorUI
