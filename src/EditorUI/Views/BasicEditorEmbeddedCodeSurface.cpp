/*
 * Hosts a code editor inside another view: a gutter at the left, the text beside it and a
 * completion popup on top, all driven by one EditorCoordinator. User actions in the text arrive as
 * callbacks and are passed to the coordinator. Its changed signal comes back through
 * scheduleRefresh, which merges several requests into one refresh on a later turn of the event
 * loop. refresh then pushes content to the gutter if it differs from the last push, and hands the
 * text a full set of inputs each time. Vertical scrolling reaches the gutter through the scroll
 * bridge.
 */
#include "EditorUI/Views/BasicEditorEmbeddedCodeSurface.h"

#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/Views/BasicEditorCompletionPopup.h"
#include "EditorUI/Views/BasicEditorGutterColumn.h"
#include "EditorUI/Views/BasicEditorTextSurface.h"

#include "EditorEngine/Themes/EditorMetrics.h"

#include <QPainter>
#include <QTimer>

namespace EditorUI {

using EditorDomain::EditorSelection;

// The completion anchor starts one line height down, which places the popup under the first row
// until the text reports a caret position. Callbacks are installed before the first refresh, so
// anything that refresh causes the text to report is already handled.
BasicEditorEmbeddedCodeSurface::BasicEditorEmbeddedCodeSurface(EditorCoordinator* coordinator, EditorEngine::EditorThemeRef theme, QWidget* parent)
    : QWidget(parent), coordinator_(coordinator), theme_(std::move(theme)), completionAnchor_(10, EditorEngine::EditorMetrics::lineHeight())
{
    setObjectName(QStringLiteral("editor.embeddedCodeSurface"));
    gutter_ = new BasicEditorGutterColumn(this);
    gutter_->onToggleFold = [this](qint64 line) { toggleFold(line); };
    text_ = new BasicEditorTextSurface(this);
    setFocusProxy(text_);
    completionPopup_ = new BasicEditorCompletionPopup(this);
    completionPopup_->onSelect = [this](qsizetype index) {
        if (!coordinator_)
            return;
        // The selection after an accepted completion is kept until the next refresh sends it to
        // the text. A completion that yields no result clears any selection still waiting.
        const auto result = coordinator_->acceptCompletion(index);
        completionSelectionToApply_ = result ? std::optional(result->selection) : std::nullopt;
        scheduleRefresh();
    };
    installCallbacks();
    if (coordinator_)
        connect(coordinator_, &EditorCoordinator::changed, this, &BasicEditorEmbeddedCodeSurface::scheduleRefresh);
    refresh();
}

// Members are destroyed before QWidget's destructor deletes the children, so leaving the gutter to
// its parent would let it outlive scrollBridge_. Deleting it here also removes it from the
// parent's child list, so it is not deleted twice.
BasicEditorEmbeddedCodeSurface::~BasicEditorEmbeddedCodeSurface()
{
    // The gutter leaves the bridge before the bridge goes.
    delete gutter_;
    gutter_ = nullptr;
}

void BasicEditorEmbeddedCodeSurface::installCallbacks()
{
    text_->onScrollChange = [this](QPointF point) {
        // The gutter gets no negative offset: at y = -12 the bridge is told 0, while the
        // coordinator receives -12 as it is.
        scrollBridge_.report(std::max(0.0, point.y()));
        if (coordinator_)
            coordinator_->updateScrollOffset(point.x(), point.y());
    };
    text_->onCompletionRequest = [this](qint64 offset) {
        // The zero timer runs the request after the current event handler has returned. With the
        // coordinator as context, the call is dropped if the coordinator is destroyed first.
        QTimer::singleShot(0, coordinator_, [c = coordinator_, offset] {
            if (c)
                c->requestCompletion(offset, EditorEngine::CompletionTriggerKind::invoked, std::nullopt);
        });
    };
    text_->onCompletionKey = [this](const QString& name) {
        BasicEditorTextSurface::CompletionKeyAnswer answer;
        if (!coordinator_)
            return answer;
        const auto outcome = coordinator_->handleCompletionKey(name);
        answer.result = outcome.result == EditorCoordinator::CompletionKeyResult::consumed ? BasicEditorTextSurface::CompletionKeyResult::consumed
                                                                                          : BasicEditorTextSurface::CompletionKeyResult::ignored;
        answer.edit = outcome.edit;
        return answer;
    };
    text_->onSmartEdit = [this](EditorEngine::EditorSmartEditCommand command, const EditorSelection& selection) -> std::optional<EditorEngine::TextEditResult> {
        if (!coordinator_)
            return std::nullopt;
        return coordinator_->applySmartEdit(command, selection);
    };
    // A definition or references request first moves the caret there, then runs from the caret.
    const auto fromCaret = [this](qint64 offset, bool references) {
        if (!coordinator_)
            return;
        // A negative offset becomes 0, and the zero length collapses any selection to a caret.
        coordinator_->updateSelection(std::max<qint64>(offset, 0), 0);
        QTimer::singleShot(0, coordinator_, [c = coordinator_, references] {
            if (!c)
                return;
            // The position is read again when the timer fires, so the request uses the session's
            // selection at that time rather than the offset first passed in.
            const qint64 at = c->documentSession().selection().location;
            references ? c->requestReferences(at, true) : c->requestDefinition(at);
        });
    };
    // fromCaret is a local, so each callback holds its own copy; a reference would dangle once
    // this method returns.
    text_->onDefinitionRequest = [fromCaret](qint64 offset) { fromCaret(offset, false); };
    text_->onReferencesRequest = [fromCaret](qint64 offset) { fromCaret(offset, true); };
    text_->onTextDidChange = [this](qint64 caret) {
        if (coordinator_)
            coordinator_->refreshCompletionQuery(caret);
    };
    text_->onCaretRectChange = [this](QPointF point) {
        // The point is relative to the text, so the text's origin is added: with a gutter 40 wide,
        // an anchor of (10, 18) puts the popup at (50, 18). The point is stored because refresh
        // has to place the popup again after a layout change.
        completionAnchor_ = point;
        completionPopup_->move(text_->geometry().topLeft() + completionAnchor_.toPoint());
    };
    text_->onSelectionChange = [this](const EditorSelection& selection) {
        if (coordinator_)
            coordinator_->updateSelection(selection.location, selection.length);
    };
    text_->onSelectionApplied = [this] {
        // Tells a completion's selection from one the owner requested, since the owner's callback
        // must hear just of its own. The flag is read before the reset, which stops the same
        // selection from being sent again. The extra refresh then sends what the completion held
        // back: the owner's selection and the requested view state.
        const bool wasCompletion = completionSelectionToApply_.has_value();
        completionSelectionToApply_.reset();
        if (!wasCompletion && onSelectionApplied)
            onSelectionApplied();
        if (wasCompletion)
            scheduleRefresh();
    };
    text_->onViewStateApplied = [this] {
        if (coordinator_)
            coordinator_->clearRequestedViewState();
    };
}

// A null theme makes refresh and painting fall back to the coordinator's theme.
void BasicEditorEmbeddedCodeSurface::setTheme(EditorEngine::EditorThemeRef theme)
{
    theme_ = std::move(theme);
    scheduleRefresh();
}

void BasicEditorEmbeddedCodeSurface::setRequestedSelection(std::optional<EditorSelection> selection)
{
    requestedSelection_ = selection;
    scheduleRefresh();
}

void BasicEditorEmbeddedCodeSurface::scheduleRefresh()
{
    if (refreshScheduled_)
        return;
    refreshScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before refresh runs, so a change raised during the refresh can schedule another
        // one instead of being lost.
        refreshScheduled_ = false;
        refresh();
    });
}

void BasicEditorEmbeddedCodeSurface::toggleFold(qint64 line)
{
    // The coordinator raises its render revision with the new state: the next update builds a
    // new snapshot.
    if (coordinator_)
        coordinator_->toggleFold(line);
}

// Without a coordinator this returns early and the children keep their last content and geometry.
// The snapshot must be fetched before buildCount is compared, because fetching it is what may
// build a new one.
void BasicEditorEmbeddedCodeSurface::refresh()
{
    if (!coordinator_)
        return;
    EditorCoordinator& c = *coordinator_;
    const EditorEngine::EditorThemeRef theme = theme_ ? theme_ : c.theme();
    const BasicEditorGutterSnapshot& snapshot = snapshotCache_.snapshot(c);
    const double height = std::max(0, this->height());
    // The content width depends on the visible lines, so it is recomputed with a new snapshot and
    // kept through a plain resize or theme change. This must come before the next block, which
    // records the build as pushed.
    if (snapshotCache_.buildCount() != pushedSnapshotBuild_) {
        // Lines hidden by a fold take no part in the width.
        const EditorEngine::TextBuffer& buffer = c.buffer();
        QList<qint64> lengths;
        lengths.reserve(snapshot.visibleLineNumbers.size());
        for (qsizetype index = 0; index < snapshot.visibleLineNumbers.size(); ++index) {
            const qint64 line = snapshot.visibleLineNumbers.at(index);
            // A line number past the end of the buffer counts as length 0 instead of being looked
            // up.
            lengths.append(line <= buffer.lineCount() ? buffer.lineInfo(line).contentRange.length : 0);
        }
        horizontalContentWidth_ = basicEditorHorizontalContentWidth(lengths);
    }
    // The scroll offset is not compared here, as the gutter gets it through the bridge; the offset
    // passed below is the one current at the push.
    if (snapshotCache_.buildCount() != pushedSnapshotBuild_ || theme != pushedTheme_ || height != pushedGutterHeight_) {
        pushedSnapshotBuild_ = snapshotCache_.buildCount();
        pushedTheme_ = theme;
        pushedGutterHeight_ = height;
        gutter_->setContent({ snapshot.visibleLineNumbers, snapshot.rowHeights, snapshot.gutterWidth, height, snapshot.itemsByLine, theme,
                                scrollBridge_.verticalOffset(), true },
            &scrollBridge_);
        update();
    }
    // Rounded up so the gutter is not clipped: a width of 37.2 takes 38 pixels, and in a surface
    // 500 wide the text gets 462. A surface narrower than its gutter gives the text width 0.
    const int gutterWidth = int(std::ceil(snapshot.gutterWidth));
    gutter_->setGeometry(0, 0, gutterWidth, int(height));
    const int textWidth = std::max(0, width() - gutterWidth);
    text_->setGeometry(gutterWidth, 0, textWidth, int(height));

    BasicEditorTextSurface::Inputs inputs;
    inputs.coordinator = coordinator_;
    inputs.buffer = c.buffer();
    inputs.mode = EditorEngine::EditorLineLayoutMode::horizontalScroll;
    inputs.theme = theme;
    inputs.isEditable = c.isEditable();
    inputs.language = c.document().language;
    inputs.contentRevision = c.contentRevision();
    inputs.isCompletionVisible = c.completionState().isActive();
    inputs.viewportWidth = textWidth;
    inputs.horizontalContentWidth = horizontalContentWidth_;
    // Passes on the ranges whose start line is folded. With ranges starting at 3 and 10 and folded
    // starts 10 and 20, just the range at 10 is sent.
    for (const EditorEngine::FoldingRange& range : c.foldingRanges()) {
        if (c.state().foldedLineStarts.contains(range.startLine))
            inputs.foldedRanges.append(range);
    }
    // A completion's selection goes ahead of the owner's, and the view state waits as well, so
    // neither competes with the new caret in the same update.
    inputs.requestedSelection = completionSelectionToApply_ ? completionSelectionToApply_ : requestedSelection_;
    if (!completionSelectionToApply_)
        inputs.requestedViewState = c.requestedViewState();
    inputs.requestedFocus = c.requestedFocus();
    text_->update(inputs);

    completionPopup_->setContent(c.completionState(), theme);
    completionPopup_->move(text_->geometry().topLeft() + completionAnchor_.toPoint());
    // The popup overlaps its sibling, the text, so it has to be on top of the stacking order.
    completionPopup_->raise();
}

// Refreshes at once rather than through the timer, so the children have their new geometry before
// this event ends.
void BasicEditorEmbeddedCodeSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refresh();
}

void BasicEditorEmbeddedCodeSurface::paintEvent(QPaintEvent*)
{
    const EditorEngine::EditorThemeRef theme = theme_ ? theme_ : (coordinator_ ? coordinator_->theme() : nullptr);
    if (theme)
        QPainter(this).fillRect(rect(), theme->editorBackground());
}

} // namespace EditorUI
