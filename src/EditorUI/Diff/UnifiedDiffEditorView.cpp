/*
 * Shows a unified diff model as a widget, with an editor or an empty state on top, a write-back
 * notice below and markers that carry the model's values as text. The constructor makes the model
 * first, since the rest reads from it, and lets the empty state decide whether an editor is
 * created. Afterwards changed() refreshes the markers, and the setters pass on a reveal, a focus
 * request or a theme only when it differs from the last one.
 */
#include "EditorUI/Diff/UnifiedDiffEditorView.h"

#include "EditorUI/Diff/DiffEditorSetup.h"
#include "EditorUI/Diff/EditorDiffEmptyState.h"
#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/Views/ZirkoTextEditor.h"

#include "FocusManagement/FocusReason.h"

#include <QLabel>
#include <QVBoxLayout>

namespace EditorUI {

UnifiedDiffEditorView::UnifiedDiffEditorView(const EditorDomain::EditorComparisonDocument& document, EditorEngine::EditorThemeMode themeMode,
    const std::optional<QString>& themeSelectionRaw, const std::optional<EditorDiffReveal>& reveal, int caretFocusToken,
    std::shared_ptr<DiffViewStateStore> stateStore, const std::optional<QString>& stateKey, QWidget* parent)
    : QWidget(parent)
    , caretFocusToken_(caretFocusToken)
{
    setObjectName(QStringLiteral("editor.unifiedDiff"));
    model_ = new UnifiedDiffEditorModel(document, themeMode, themeSelectionRaw, std::move(stateStore), stateKey, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* empty = new EditorDiffEmptyState(this);
    // When the empty state applies, editor_ stays null, so a caller of editor() must check it. The
    // model and its coordinator exist either way, and the setters work through them alone.
    if (empty->show(document)) {
        layout->addWidget(empty, 1);
    } else {
        delete empty;
        editor_ = new ZirkoTextEditor(&model_->coordinator(), false, {}, this);
        layout->addWidget(editor_, 1);
    }
    layout->addWidget(DiffEditorSetup::makeWriteBackNotice(model_->writeBack(), this));
    // Written once, as the path and the editability stay the same for the model's life; the four
    // markers below are refreshed.
    DiffEditorSetup::setMarkerText(DiffEditorSetup::makeMarker(QStringLiteral("editor.unifiedDiff.renderedFile"), this), model_->renderedFileMarker());
    scrollMarker_ = DiffEditorSetup::makeMarker(QStringLiteral("editor.unifiedDiff.scrollY"), this);
    stickyMarker_ = DiffEditorSetup::makeMarker(QStringLiteral("editor.unifiedDiff.stickyHeader"), this);
    collapsedMarker_ = DiffEditorSetup::makeMarker(QStringLiteral("editor.unifiedDiff.collapsedCount"), this);
    visibleMarker_ = DiffEditorSetup::makeMarker(QStringLiteral("editor.unifiedDiff.visibleRows"), this);
    connect(model_, &UnifiedDiffEditorModel::changed, this, &UnifiedDiffEditorView::refreshMarkers);
    // The signal reports later changes only, so the first values are filled in here.
    refreshMarkers();
    setReveal(reveal);
}

void UnifiedDiffEditorView::refreshMarkers()
{
    DiffEditorSetup::setMarkerText(scrollMarker_, UnifiedDiffEditorModel::scrollYMarker(model_->scrollY()));
    DiffEditorSetup::setMarkerText(stickyMarker_, model_->stickyHeader());
    DiffEditorSetup::setMarkerText(collapsedMarker_, QStringLiteral("n=%1").arg(model_->collapsedCount()));
    DiffEditorSetup::setMarkerText(visibleMarker_, QStringLiteral("v=%1").arg(model_->visibleRows()));
}

void UnifiedDiffEditorView::setReveal(const std::optional<EditorDiffReveal>& reveal)
{
    // An empty reveal does not clear the remembered one: the same reveal given before and after an
    // empty one runs once.
    if (!reveal || reveal == reveal_)
        return;
    reveal_ = reveal;
    model_->reveal(*reveal);
}

void UnifiedDiffEditorView::setCaretFocusToken(int token)
{
    // Stores the new token and compares the old one: going from 3 to 4 asks for focus, 4 to 4 does
    // not. The constructor's token is only the starting point and asks for nothing.
    if (std::exchange(caretFocusToken_, token) == token)
        return;
    EditorCoordinator& coordinator = model_->coordinator();
    coordinator.requestFocus(coordinator.localFocusTargetID(), FocusManagement::FocusReason::userInteraction());
}

void UnifiedDiffEditorView::setThemeSelectionRaw(const std::optional<QString>& raw)
{
    // No value leaves the current theme in place.
    if (raw && *raw != model_->coordinator().themeSelectionRaw())
        model_->coordinator().applyThemeSelection(*raw, std::nullopt);
}

} // namespace EditorUI
