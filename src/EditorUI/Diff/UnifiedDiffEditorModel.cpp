/*
 * Builds an editor over the new side of a comparison and mirrors its scroll offset and sticky
 * header, along with the folds and row count. The constructor projects the document to unified
 * rows, fills a coordinator with the text, applies the projection and the folds, and only then
 * hooks up the callbacks. From there coordinator changes run through followCoordinator, which
 * hands new text to the write-back and emits changed() when a mirrored value differs. Expanding a
 * gap unfolds it in the coordinator, then rebuilds the widget rows from the folds that remain.
 */
#include "EditorUI/Diff/UnifiedDiffEditorModel.h"

#include "EditorUI/Diff/DiffEditorSetup.h"
#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/TextView/EditorFont.h"

#include "EditorDomain/EditorComparisonUnifiedDiffBuilder.h"

#include <cmath>

namespace EditorUI {

using EditorDomain::EditorComparisonUnifiedDiffBuilder;

UnifiedDiffEditorModel::UnifiedDiffEditorModel(const EditorDomain::EditorComparisonDocument& document, EditorEngine::EditorThemeMode themeMode,
    const std::optional<QString>& themeSelectionRaw, std::shared_ptr<DiffViewStateStore> stateStore, const std::optional<QString>& stateKey,
    QObject* parent)
    : QObject(parent)
    , document_(document)
{
    // Resolved meanwhile, while the projection is built; the view needs it next.
    prepareEditorFont();
    const auto projection = EditorComparisonUnifiedDiffBuilder::build(document);
    collapsedFolds_ = projection.foldRanges;
    filePath_ = DiffEditorSetup::filePath(document);

    std::optional<DiffFileWriteBack::ReadFile> editable;
    if (document.right.editableDocumentID && !document.isBinary)
        editable = DiffFileWriteBack::read(document.right.editableDocumentID->rawValue);
    const QString text = editable ? editable->text : projection.newText;
    coordinator_ = std::make_unique<EditorCoordinator>(text, EditorDomain::EditorDocumentDescriptor::file(filePath_), themeMode, editable.has_value(),
        [](const EditorDomain::EditorHostCommand&) { });
    coordinator_->setShowsFoldGutter(false);
    coordinator_->setUsesInlineGutter(true);
    if (themeSelectionRaw)
        coordinator_->applyThemeSelection(*themeSelectionRaw, std::nullopt);
    DiffEditorSetup::applyProjection(*coordinator_, projection, false);

    // Rows are the newlines plus one, less the lines inside folds: 9 newlines make 10 lines, and a
    // fold from 3 to 7 hides 4, which leaves 6. Widget rows are not counted.
    qint64 hidden = 0;
    for (const auto& range : collapsedFolds_)
        hidden += range.upper - range.lower;
    visibleRows_ = std::max<qint64>(text.count(u'\n') + 1 - hidden, 0);
    DiffEditorSetup::foldCollapsed(*coordinator_, collapsedFolds_);

    // Seeded before the signal is connected, so the setup above emits nothing and later changes
    // are compared with the editor's present state.
    scrollY_ = coordinator_->scrollVerticalDiagnostic();
    stickyHeader_ = coordinator_->stickyHeaderDiagnostic();
    connect(coordinator_.get(), &EditorCoordinator::changed, this, &UnifiedDiffEditorModel::followCoordinator);
    const QPointer<UnifiedDiffEditorModel> self(this);
    coordinator_->onExpandGap = [self](const EditorDomain::HalfOpenRange& range) {
        if (self)
            self->expandGap(range);
    };
    // Goes before the wrapping below: the handler set by then is moved into the wrapper and called
    // first, while one set afterwards would replace the wrapper and cut off the scroll mirror.
    DiffEditorSetup::keepViewState(*coordinator_, stateStore, stateKey);
    // A scroll reaches the coordinator's view state without a change signal: follow it there too.
    coordinator_->viewStateChangeHandler = [self, keep = std::move(coordinator_->viewStateChangeHandler)](const EditorDomain::EditorViewState& state) {
        if (keep)
            keep(state);
        if (self)
            self->followCoordinator();
    };
    if (editable) {
        writeBack_ = std::make_unique<DiffFileWriteBack>(document.right.editableDocumentID->rawValue, editable->bytes);
        // The revision reached by the end of the setup counts as written, so only a later edit
        // goes to the write-back.
        writtenRevision_ = coordinator_->contentRevision();
    }
}

// The write-back goes first and writes what is pending, while the editor still exists.
UnifiedDiffEditorModel::~UnifiedDiffEditorModel()
{
    writeBack_.reset();
}

void UnifiedDiffEditorModel::followCoordinator()
{
    // This also runs for scrolls, so the text is handed on only when the content revision moved.
    if (writeBack_ && coordinator_->contentRevision() != writtenRevision_) {
        writtenRevision_ = coordinator_->contentRevision();
        writeBack_->textChanged(coordinator_->text());
    }
    const double scrollY = coordinator_->scrollVerticalDiagnostic();
    const QString& sticky = coordinator_->stickyHeaderDiagnostic();
    // An edit that moves neither value ends here without a signal.
    if (scrollY == scrollY_ && sticky == stickyHeader_)
        return;
    scrollY_ = scrollY;
    stickyHeader_ = sticky;
    Q_EMIT changed();
}

void UnifiedDiffEditorModel::expandGap(const EditorDomain::HalfOpenRange& range)
{
    // A second request for the same gap stops here; otherwise it would toggle the fold shut again
    // and add its lines twice.
    if (std::find(collapsedFolds_.begin(), collapsedFolds_.end(), range) == collapsedFolds_.end())
        return;
    // The fold is toggled by its first line, at least 1: a gap from 0 to 5 is toggled at 1, one
    // from 12 to 30 at 12.
    coordinator_->setState(coordinator_->state().togglingFoldedLineStart(std::max<qint64>(range.lower, 1)));
    // Erased before the rows are rebuilt, since they are made from the folds still collapsed.
    std::erase(collapsedFolds_, range);
    const auto rows = EditorComparisonUnifiedDiffBuilder::widgetRows(document_, collapsedFolds_);
    coordinator_->setWidgetRows(QList<EditorDomain::EditorWidgetRow>(rows.begin(), rows.end()));
    visibleRows_ += range.upper - range.lower;
    Q_EMIT changed();
}

void UnifiedDiffEditorModel::reveal(const EditorDiffReveal& reveal)
{
    DiffEditorSetup::reveal(*coordinator_, reveal);
}

QString UnifiedDiffEditorModel::renderedFileMarker() const
{
    return filePath_ + QStringLiteral("|editable=") + (isEditable() ? QStringLiteral("true") : QStringLiteral("false"));
}

QString UnifiedDiffEditorModel::scrollYMarker(double scrollY)
{
    // Converting NaN or an infinity to an integer is undefined: such an offset shows as 0.
    const double shown = std::isfinite(scrollY) ? std::trunc(scrollY) : 0.0;
    // The clamp keeps the cast within qint64. An offset of 12.7 shows as "y=12", -3.5 as "y=-3".
    return QStringLiteral("y=") + QString::number(qint64(std::clamp(shown, -9.0e15, 9.0e15)));
}

} // namespace EditorUI
