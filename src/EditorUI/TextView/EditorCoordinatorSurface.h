#pragma once

#include "EditorUI/TextView/EditorTextView.h"
#include "EditorUI/TextView/EditorTokenizationController.h"

#include "EditorUI/Model/EditorCoordinator.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

namespace EditorUI {

// Shows one EditorCoordinator in one EditorTextView and keeps the two in step. Coordinator to
// view: after every published change it compares the coordinator's revisions, requests and theme
// with what it pushed last and pushes only what differs. View to coordinator: the view's edits,
// selections and requests become calls on the coordinator; a view edit's new revision is
// recorded at once, so the edit never comes back into the view. It also tokenizes the shown text.
// Main thread.
class EditorCoordinatorSurface final : public QWidget {
    Q_OBJECT
public:
    explicit EditorCoordinatorSurface(EditorCoordinator* coordinator, QWidget* parent = nullptr);
    ~EditorCoordinatorSurface() override;

    // Shows another coordinator: callbacks are installed for it and every revision is pushed again.
    void setCoordinator(EditorCoordinator* coordinator);
    EditorCoordinator* coordinator() const { return coordinator_; }
    EditorTextView* textView() const { return textView_; }
    const EditorTokenizationController& tokenization() const { return tokenization_; }
    // The synchronisation pass; runs by itself after each change of the coordinator.
    void synchronize();

    std::function<void(const QRectF&)> onCaretRectChange;
    std::function<void(QPointF)> onScrollChange;

    static std::optional<QString> lineCommentToken(EditorDomain::EditorLanguageIdentifier language);
    static double inlineGutterWidth(qint64 lineCount);

private:
    void installCoordinatorCallbacks();
    void scheduleSynchronize();
    void scheduleTokenization();
    void applyViewState(const EditorDomain::EditorViewState& state);

    QPointer<EditorCoordinator> coordinator_;
    EditorTextView* textView_ = nullptr;
    std::shared_ptr<EditorEngine::EditableTextModel> document_;
    EditorTokenizationController tokenization_;
    QMetaObject::Connection changedConnection_;
    bool synchronizeScheduled_ = false;

    qint64 lastContentRevision_ = -1;
    qint64 lastMultibufferReloadToken_ = 0;
    qint64 lastExternalTokensRevision_ = -1;
    qint64 lastDecorationRevision_ = -1;
    qint64 lastDeletionBlockRevision_ = -1;
    qint64 lastWidgetRowRevision_ = -1;
    qint64 lastChangeJumpToken_ = 0;
    std::optional<QUuid> lastAppliedFocusRequestID_;
    std::optional<EditorEngine::EditorThemeSignature> lastThemeSignature_;
    bool needsInitialViewState_ = true;
};

} // namespace EditorUI
