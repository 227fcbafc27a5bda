/*
 * Arranges the gutter, text, overlays, panels and bottom bar around one coordinator. Input from
 * the children goes to the coordinator; its changed signal leads to refresh, which hands the new
 * state to the children and ends in relayout, where they get their places. Scrolling and caret
 * moves take a shorter way: a scroll goes to the gutter's bridge and the owner's callback, and a
 * caret move only places the overlays again. Panels, floating bars and the Markdown widgets are
 * made when first needed, so code here must expect them to be null.
 */
#include "EditorUI/Views/BasicEditorContent.h"

#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/TextView/EditorCoordinatorSurface.h"
#include "EditorUI/Views/BasicEditorBottomBar.h"
#include "EditorUI/Views/BasicEditorCompletionPopup.h"
#include "EditorUI/Views/BasicEditorDiagnosticsPanel.h"
#include "EditorUI/Views/BasicEditorFindBar.h"
#include "EditorUI/Views/BasicEditorGoToLineBar.h"
#include "EditorUI/Views/BasicEditorGutterColumn.h"
#include "EditorUI/Views/BasicEditorReferencesPanel.h"
#include "EditorUI/Views/MarkdownPreviewView.h"
#include "EditorUI/Views/MarkdownViewStyleToggle.h"

#include "EditorEngine/Themes/EditorMetrics.h"

#include <QPainter>
#include <QResizeEvent>

namespace EditorUI {

using EditorDomain::EditorDiagnostic;

namespace {
constexpr int barTopPadding = 8;
constexpr int barTrailingPadding = 14;
// Between the Markdown toggle and the text below it.
constexpr int toggleClearance = 4;

// Hidden at once, deleted later: the bar may be the one whose key press closed it.
template <typename Bar>
void dismiss(QPointer<Bar>& bar)
{
    if (!bar)
        return;
    bar->hide();
    bar->deleteLater();
    // Clearing the pointer now lets a replacement be made before the old widget is really deleted.
    bar.clear();
}
} // namespace

BasicEditorContent::BasicEditorContent(EditorCoordinator* coordinator, bool showsBottomBar, std::function<void(QPointF)> onScrollChange, QWidget* parent)
    : QWidget(parent), coordinator_(coordinator), showsBottomBar_(showsBottomBar), onScrollChange_(std::move(onScrollChange)),
      completionAnchor_(10, EditorEngine::EditorMetrics::lineHeight())
{
    setObjectName(QStringLiteral("editor.content"));
    setAutoFillBackground(true);
    // The gutter, text and overlays are children of this area, so their positions are relative to
    // it and they are cut off where the panels begin.
    editorArea_ = new QWidget(this);
    editorArea_->setObjectName(QStringLiteral("editor.area"));
    gutter_ = new BasicEditorGutterColumn(editorArea_);
    gutter_->onToggleFold = [this](qint64 line) {
        if (coordinator_)
            coordinator_->toggleFold(line);
    };
    surface_ = new EditorCoordinatorSurface(coordinator, editorArea_);
    surface_->onCaretRectChange = [this](const QRectF& caret) {
        // The caret is reported relative to the text surface; placeOverlays adds the surface's own
        // position. Until the first report, the anchor from the initialiser list is used.
        completionAnchor_ = QPointF(caret.left(), caret.bottom());
        completionCaretTop_ = caret.top();
        placeOverlays();
    };
    surface_->onScrollChange = [this](QPointF origin) { textScrolled(origin); };
    // The text may have scrolled already, to where its editor was in another group: the gutter
    // starts there too.
    scrollBridge_.report(surface_->textView()->scrollOffset().y());
    // Giving this widget the keyboard gives it to the text.
    setFocusProxy(surface_);
    completionPopup_ = new BasicEditorCompletionPopup(editorArea_);
    completionPopup_->onSelect = [this](qsizetype index) {
        if (!coordinator_)
            return;
        // An accepted proposal says where the selection belongs afterwards. Without a result the
        // selection is left alone.
        if (const auto result = coordinator_->acceptCompletion(index))
            coordinator_->select(result->selection.location, result->selection.length);
    };
    if (showsBottomBar_) {
        bottomBar_ = new BasicEditorBottomBar(this);
        bottomBar_->onShowDiagnostics = [this] {
            if (coordinator_)
                coordinator_->toggleDiagnosticsPanel();
        };
    }
    if (coordinator_)
        connect(coordinator_, &EditorCoordinator::changed, this, &BasicEditorContent::refresh);
    // The signal reports later changes only, so the present state is fetched once here.
    refresh();
}

BasicEditorReferencesPanel* BasicEditorContent::referencesPanel()
{
    // Calling this creates the panel. Code that only wants to touch an existing one must test the
    // member instead.
    if (referencesPanel_)
        return referencesPanel_;
    // Made hidden; relayout alone decides when it shows.
    referencesPanel_ = new BasicEditorReferencesPanel(this);
    referencesPanel_->hide();
    referencesPanel_->onOpen = [this](const EditorDomain::EditorReferenceLocation& location) {
        if (coordinator_)
            coordinator_->openReferenceLocation(location);
    };
    referencesPanel_->onClose = [this] {
        if (coordinator_)
            coordinator_->closeReferences();
    };
    referencesPanel_->onResize = [this](double height) { resizeReferencesPanel(height); };
    return referencesPanel_;
}

BasicEditorDiagnosticsPanel* BasicEditorContent::problemsPanel()
{
    // Works as referencesPanel does: the first call creates a hidden panel, and later calls return
    // the same one.
    if (problemsPanel_)
        return problemsPanel_;
    problemsPanel_ = new BasicEditorDiagnosticsPanel(this);
    problemsPanel_->hide();
    problemsPanel_->onOpen = [this](const EditorDiagnostic& diagnostic) {
        if (coordinator_)
            coordinator_->revealDiagnostic(diagnostic);
    };
    problemsPanel_->onClose = [this] {
        if (coordinator_)
            coordinator_->closeDiagnosticsPanel();
    };
    problemsPanel_->onResize = [this](double height) { resizeProblemsPanel(height); };
    return problemsPanel_;
}

BasicEditorContent::~BasicEditorContent()
{
    // The gutter leaves the bridge before the bridge goes.
    delete gutter_;
    gutter_ = nullptr;
    // The text gives up the keyboard while QWidget's destructor runs, and reports its caret then:
    // nothing of this object is left to take the report.
    surface_->onCaretRectChange = nullptr;
    surface_->onScrollChange = nullptr;
}

void BasicEditorContent::textScrolled(QPointF origin)
{
    // The bridge is told before the owner, so the gutter has the new offset by the time outside
    // code runs.
    scrollBridge_.report(origin.y());
    if (onScrollChange_)
        onScrollChange_(origin);
}

void BasicEditorContent::refresh()
{
    if (!coordinator_)
        return;
    const EditorCoordinator& c = *coordinator_;
    const BasicEditorGutterSnapshot& snapshot = gutterCache_.snapshot(c);
    // This test must stay ahead of the next block, which records the new theme: after it, a change
    // of theme alone would no longer be noticed and the gutter would keep its old colours.
    if (gutterCache_.buildCount() != pushedGutterBuild_ || c.theme() != pushedTheme_ || c.usesInlineGutter() != pushedInlineGutter_)
        pushGutter();
    if (c.theme() != pushedTheme_) {
        pushedTheme_ = c.theme();
        QPalette colors = palette();
        if (pushedTheme_)
            colors.setColor(QPalette::Window, pushedTheme_->editorBackground());
        setPalette(colors);
    }
    if (bottomBar_) {
        qint64 errors = 0;
        qint64 warnings = 0;
        // Only errors and warnings are counted; a diagnostic of another severity appears in
        // neither number.
        for (const EditorDiagnostic& diagnostic : c.diagnostics()) {
            errors += diagnostic.severity == EditorDiagnostic::Severity::error ? 1 : 0;
            warnings += diagnostic.severity == EditorDiagnostic::Severity::warning ? 1 : 0;
        }
        bottomBar_->setContent({ snapshot.lineCount, c.document().language, c.completionSourceStatus(), errors, warnings, c.theme() });
    }
    completionPopup_->setContent(c.completionState(), c.theme());
    // Once made, also while closed: it comes on screen again with everything expanded. Most
    // editors never show either panel, and making them is most of what a first open costs.
    if (referencesPanel_ || c.referencesState().isOpen)
        referencesPanel()->setContent(coordinator_, c.referencesState(), c.theme());
    // Unlike the references panel, this one gets new content only while open, so opening it always
    // passes through here first.
    if (c.isDiagnosticsPanelOpen())
        problemsPanel()->setContent(c.diagnostics(), c.theme());
    refreshBars();
    refreshMarkdown();
    // Comes last, because the steps above may have made or dropped widgets that need a place or
    // free one.
    relayout();
}

// Relies on refresh having checked the coordinator; it makes no check of its own.
void BasicEditorContent::refreshMarkdown()
{
    const EditorCoordinator& c = *coordinator_;
    const bool isMarkdown = c.document().language == EditorDomain::EditorLanguageIdentifier::markdown && c.showsMarkdownViews();
    if (isMarkdown && !markdownToggle_) {
        markdownToggle_ = new MarkdownViewStyleToggle(coordinator_, editorArea_);
        // A child added to a parent already on screen stays hidden until it is shown explicitly.
        markdownToggle_->show();
    } else if (!isMarkdown) {
        dismiss(markdownToggle_);
    }
    if (markdownToggle_)
        markdownToggle_->refresh();
    // The preview and its page exist only while shown: back to source drops them.
    const bool showsPreview = isMarkdown && c.markdownViewStyle() != EditorDomain::MarkdownViewStyle::source;
    if (showsPreview && !markdownPreview_) {
        markdownPreview_ = new MarkdownPreviewView(coordinator_, editorArea_);
        // Whether the preview can render decides how the text is laid out, so a change of that
        // must lay everything out again.
        connect(markdownPreview_, &MarkdownPreviewView::availabilityChanged, this, &BasicEditorContent::relayout);
        markdownPreview_->show();
    } else if (!showsPreview) {
        dismiss(markdownPreview_);
    }
}

// At most one of the two bars exists, and find wins: while there is a find state, the go-to-line
// bar is dropped even if the coordinator calls it open. Like refreshMarkdown, it needs a checked
// coordinator.
void BasicEditorContent::refreshBars()
{
    const EditorCoordinator& c = *coordinator_;
    if (const auto& state = c.findState()) {
        dismiss(goToLineBar_);
        if (!findBar_) {
            findBar_ = new BasicEditorFindBar(coordinator_, editorArea_);
            findBar_->show();
        }
        // The state goes in before the keyboard is handed over. The exchange below stores the
        // current token and returns the earlier one: going from 3 to 4 moves the keyboard once,
        // and the next refresh compares 4 with 4 and leaves it where it is.
        findBar_->setState(*state);
        // Every opening, the bar already open too, gives the field the keyboard.
        if (std::exchange(findFocusToken_, c.findFocusToken()) != c.findFocusToken())
            findBar_->takeKeyboard();
    } else {
        dismiss(findBar_);
        if (c.isGoToLineOpen()) {
            if (!goToLineBar_) {
                goToLineBar_ = new BasicEditorGoToLineBar(coordinator_, editorArea_);
                goToLineBar_->show();
            }
            goToLineBar_->refresh();
        } else {
            dismiss(goToLineBar_);
        }
    }
}

void BasicEditorContent::pushGutter()
{
    if (!coordinator_)
        return;
    const BasicEditorGutterSnapshot& snapshot = gutterCache_.snapshot(*coordinator_);
    // The build, height and inline setting are noted as pushed, so refresh and relayout can tell
    // when another push is due.
    pushedGutterBuild_ = gutterCache_.buildCount();
    // When refresh calls, this may still be the height of the previous layout; relayout then sees
    // the difference and pushes again.
    pushedGutterHeight_ = textHeight_;
    pushedInlineGutter_ = coordinator_->usesInlineGutter();
    gutter_->setVisible(!coordinator_->usesInlineGutter());
    // The current scroll offset goes along, so new content appears at the text's position and not
    // at the top.
    gutter_->setContent({ snapshot.visibleLineNumbers, snapshot.rowHeights, snapshot.gutterWidth, double(textHeight_), snapshot.itemsByLine,
                            coordinator_->theme(), scrollBridge_.verticalOffset(), true },
        &scrollBridge_);
}

void BasicEditorContent::relayout()
{
    if (!coordinator_)
        return;
    const BasicEditorPanelLayout layout = BasicEditorPanelLayout::compute({ double(height()), showsBottomBar_,
        coordinator_->referencesState().isOpen, referencesPanelHeight_, coordinator_->isDiagnosticsPanelOpen(), diagnosticsPanelHeight_ });
    // Kept for the resize handlers, which clamp a dragged height against the latest layout.
    layout_ = layout;
    const int w = width();
    const int editorHeight = int(layout.editor);
    editorArea_->setGeometry(0, 0, w, editorHeight);
    // A preview that cannot render gives way to the text, its message in a strip above it, clear
    // of the style toggle.
    const bool previewRenders = markdownPreview_ && markdownPreview_->isAvailable();
    int textTop = 0;
    if (markdownPreview_ && !previewRenders) {
        const int toggleRoom = markdownToggle_ ? markdownToggle_->width() + barTrailingPadding : 0;
        // The margin is set before the height is asked for, since a narrower message may need more
        // lines.
        markdownPreview_->setContentsMargins(0, 0, toggleRoom, 0);
        const int strip = markdownPreview_->heightForWidth(w);
        // A negative answer means the height does not depend on the width, and the size hint is
        // used instead. The clamp keeps the strip within the editor.
        textTop = std::clamp(strip >= 0 ? strip : markdownPreview_->sizeHint().height(), 0, editorHeight);
        markdownPreview_->setGeometry(0, 0, w, textTop);
    }
    // An unavailable preview counts as source whatever style is chosen, so the text is not left
    // hidden or at half width beside nothing.
    const auto style = previewRenders ? coordinator_->markdownViewStyle() : EditorDomain::MarkdownViewStyle::source;
    const bool showsText = style != EditorDomain::MarkdownViewStyle::preview;
    // The source alone spans the toggle's corner: its text starts below the toggle, so that the
    // first line is never under it.
    if (markdownToggle_ && style == EditorDomain::MarkdownViewStyle::source)
        textTop = std::clamp(barTopPadding + markdownToggle_->height() + toggleClearance, textTop, editorHeight);
    // In an area 400 high with a toggle 24 high, the source starts at 8 + 24 + 4 = 36 and gets
    // 364. A message strip of 50 already reaches lower, so the text then starts at 50 and gets
    // 350.
    textHeight_ = editorHeight - textTop;
    // Pushed before the gutter's width is read below, because the content handed over carries that
    // width.
    if (textHeight_ != pushedGutterHeight_)
        pushGutter();
    const int gutterWidth = coordinator_->usesInlineGutter() ? 0 : gutter_->width();
    // Split: the text on the left half, the preview on the right.
    const int textWidth = style == EditorDomain::MarkdownViewStyle::split ? w / 2 : w;
    gutter_->move(0, textTop);
    // Set again after the push, which looks only at the inline setting and would show the gutter
    // beside a preview without text.
    gutter_->setVisible(showsText && !coordinator_->usesInlineGutter());
    surface_->setVisible(showsText);
    // In a split narrower than two gutters the difference is negative and is held at 0.
    surface_->setGeometry(gutterWidth, textTop, std::max(textWidth - gutterWidth, 0), textHeight_);
    // The preview takes what the text leaves, so an odd width loses no pixel: 801 gives 400 and
    // 401. It uses the full height, since only the source style starts its text below the toggle.
    if (previewRenders)
        markdownPreview_->setGeometry(showsText ? textWidth : 0, 0, showsText ? w - textWidth : w, editorHeight);
    // Tests the member, so a closed panel that was never made is not created just to be hidden.
    if (referencesPanel_)
        referencesPanel_->setVisible(coordinator_->referencesState().isOpen);
    if (coordinator_->referencesState().isOpen)
        referencesPanel()->setGeometry(0, int(layout.editor), w, int(layout.references));
    if (problemsPanel_)
        problemsPanel_->setVisible(coordinator_->isDiagnosticsPanelOpen());
    if (coordinator_->isDiagnosticsPanelOpen())
        problemsPanel()->setGeometry(0, int(layout.editor + layout.references), w, int(layout.problems));
    // Placed from the lower edge upwards, so rounding the heights above it leaves no gap beneath
    // the bar.
    if (bottomBar_)
        bottomBar_->setGeometry(0, height() - int(layout.bottom), w, int(layout.bottom));
    // Needs the new geometry of the area and the text, and so follows all of the placing above.
    placeOverlays();
}

// Runs after each layout and each caret report, and reads the geometry as it then stands. The list
// is raised after the toggle and so covers it where they meet.
void BasicEditorContent::placeOverlays()
{
    if (markdownToggle_) {
        markdownToggle_->move(editorArea_->width() - barTrailingPadding - markdownToggle_->width(), barTopPadding);
        markdownToggle_->raise();
    }
    const QRect text = surface_->geometry();
    QPoint list = text.topLeft() + completionAnchor_.toPoint();
    // A list that would run past the text's bottom opens above the caret when there is more room
    // there, so none of it is cut off.
    const int below = editorArea_->height() - list.y();
    const int above = text.top() + int(completionCaretTop_);
    // With an area 400 high, the text at its top and a caret from 340 to 360, there are 40 pixels
    // below and 340 above; a list 84 high then opens at 340 - 84 = 256. If it is taller than the
    // room above, it starts at 0.
    if (completionPopup_->height() > below && above > below)
        list.setY(std::max(0, above - completionPopup_->height()));
    completionPopup_->move(list);
    completionPopup_->raise();
    // A bar keeps to the editor: in a narrow one it narrows and may lie over the gutter.
    const int room = editorArea_->width() - 2 * barTrailingPadding;
    for (BasicEditorFloatingBar* bar : { static_cast<BasicEditorFloatingBar*>(findBar_.data()), static_cast<BasicEditorFloatingBar*>(goToLineBar_.data()) }) {
        if (!bar || !bar->isVisible())
            continue;
        // Fitted first, because the position below depends on the resulting width.
        bar->fitWithin(room);
        // QRect's right() is the last pixel inside, hence the 1 added. For text from 50 to 799 a
        // bar 300 wide goes to 800 - 14 - 300 = 486; where that would fall below 14, the bar
        // starts at 14.
        bar->move(std::max(text.right() + 1 - barTrailingPadding - bar->width(), barTrailingPadding), text.top() + barTopPadding);
    }
}

void BasicEditorContent::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void BasicEditorContent::resizeReferencesPanel(double height)
{
    // The clamped height is stored, not the dragged one, so a drag past the limit does not have to
    // be undone before the panel moves back.
    referencesPanelHeight_ = layout_.clampedReferencesHeight(height);
    relayout();
}

void BasicEditorContent::resizeProblemsPanel(double height)
{
    // Clamped and stored in the same way, with the limit for the problems panel.
    diagnosticsPanelHeight_ = layout_.clampedProblemsHeight(height);
    relayout();
}

} // namespace EditorUI
