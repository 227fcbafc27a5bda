#pragma once

#include "EditorUI/Diff/DiffFileWriteBack.h"
#include "EditorUI/Model/DiffViewStateStore.h"
#include "EditorUI/Diff/EditorDiffReveal.h"

#include "EditorEngine/Themes/EditorThemeMode.h"

#include "EditorDomain/EditorComparisonDocument.h"
#include "EditorDomain/HalfOpenRange.h"

#include <QObject>

#include <memory>
#include <optional>
#include <vector>

namespace EditorUI {

class EditorCoordinator;

// One file's comparison in one editor: the new text with its changed lines marked, deleted
// lines shown with their text between the lines, hunk and gap rows, long unchanged stretches
// folded until expanded. Editable and written back to its file when the comparison names one
// that can be read. Mirrors the editor's scroll offset and sticky header for the markers.
// Main thread.
class UnifiedDiffEditorModel final : public QObject {
    Q_OBJECT
public:
    UnifiedDiffEditorModel(const EditorDomain::EditorComparisonDocument& document, EditorEngine::EditorThemeMode themeMode,
        const std::optional<QString>& themeSelectionRaw, std::shared_ptr<DiffViewStateStore> stateStore, const std::optional<QString>& stateKey,
        QObject* parent = nullptr);
    ~UnifiedDiffEditorModel() override;

    EditorCoordinator& coordinator() const { return *coordinator_; }
    bool isEditable() const { return writeBack_ != nullptr; }
    DiffFileWriteBack* writeBack() const { return writeBack_.get(); }
    const QString& filePath() const { return filePath_; }
    const EditorDomain::EditorComparisonDocument& document() const { return document_; }
    const std::vector<EditorDomain::HalfOpenRange>& collapsedFolds() const { return collapsedFolds_; }
    double scrollY() const { return scrollY_; }
    const QString& stickyHeader() const { return stickyHeader_; }
    qint64 collapsedCount() const { return qint64(collapsedFolds_.size()); }
    qint64 visibleRows() const { return visibleRows_; }

    void expandGap(const EditorDomain::HalfOpenRange& range);
    void reveal(const EditorDiffReveal& reveal);

    // The markers' texts.
    QString renderedFileMarker() const;
    // "y=" and the offset truncated toward zero; an offset that is not a finite number shows as 0.
    static QString scrollYMarker(double scrollY);

Q_SIGNALS:
    // A mirrored value changed.
    void changed();

private:
    void followCoordinator();

    EditorDomain::EditorComparisonDocument document_;
    std::unique_ptr<EditorCoordinator> coordinator_;
    QString filePath_;
    std::vector<EditorDomain::HalfOpenRange> collapsedFolds_;
    double scrollY_ = 0;
    QString stickyHeader_;
    qint64 visibleRows_ = 0;
    std::unique_ptr<DiffFileWriteBack> writeBack_;
    qint64 writtenRevision_ = 0;
};

} // namespace EditorUI
