// Decorations of EditorCoordinator: the pass that finds gutter glyphs (contributors and
// diagnostics) and folding ranges, breakpoints and folds, diagnostics and the problems panel, the
// diff views' line decorations, deletion blocks and widget rows, and the Markdown refresh.
#include "EditorUI/Model/EditorCoordinator.h"

#include "EditorEngine/FoldingService.h"

#include "Common/BackgroundWork.h"

#include <QUuid>

#include <algorithm>

namespace EditorUI {

using namespace EditorEngine;
using namespace EditorDomain;

// Folding ranges look at every line; above these sizes a document gets none.
namespace {
// Both makeDecorationInputs and startFoldingPass test this one policy, so the synchronous path and
// the worker path agree on which texts are too large to fold.
const EditorLargeFilePolicy largeDocumentPolicy(1'048'576, 20'000, 80);
// Glyphs are sorted by falling priority. A contributor's glyph above 100 goes ahead of a
// diagnostic, and one at exactly 100 does too, because contributor glyphs are appended first and
// the sort is stable.
constexpr qint64 diagnosticGlyphPriority = 100;
} // namespace

// Copies of everything computeDecorations reads, so its result depends on these values alone and
// not on the coordinator's members.
struct EditorCoordinator::DecorationInputs {
    TextBuffer buffer;
    FileEditorState state;
    QList<std::shared_ptr<GutterContributor>> gutterContributors;
    QList<GutterItem> diagnosticGlyphs;
    QList<FoldingRange> externalFoldingRanges;
    bool isLargeDocument = false;
};

EditorCoordinator::DecorationInputs EditorCoordinator::makeDecorationInputs()
{
    const TextBuffer& text = buffer();
    return DecorationInputs { text, state_, gutterContributors_, diagnosticGlyphs_, externalFoldingRanges_,
        largeDocumentPolicy.exceedsLimits(text.utf8Length(), text.lineCount()) };
}

// Leaves foldingRanges unset when the text's own ranges still have to be found, which tells
// recomputeDecorations to start a worker pass. A set but empty list is an answer in itself: this
// document has no folds. Supplied ranges win over both, even for a large document.
EditorCoordinator::Decorations EditorCoordinator::computeDecorations(const DecorationInputs& inputs)
{
    Decorations result;
    if (!inputs.externalFoldingRanges.isEmpty())
        result.foldingRanges = inputs.externalFoldingRanges;
    else if (inputs.isLargeDocument || inputs.buffer.utf16Length() == 0)
        result.foldingRanges = QList<FoldingRange>();
    const qint64 lineCount = inputs.buffer.lineCount();
    if (lineCount >= 1) {
        // Fold markers are asked for with the lines in view, not cached with the rest.
        for (const auto& contributor : inputs.gutterContributors) {
            if (contributor->id() != QStringLiteral("folding"))
                result.glyphs.append(contributor->gutterItems(inputs.buffer, inputs.state, GutterLines { 1, lineCount }));
        }
    }
    for (const GutterItem& glyph : inputs.diagnosticGlyphs) {
        if (glyph.line <= std::max<qint64>(lineCount, 1))
            result.glyphs.append(glyph);
    }
    std::stable_sort(result.glyphs.begin(), result.glyphs.end(), [](const GutterItem& a, const GutterItem& b) { return a.priority > b.priority; });
    return result;
}

// Returns whether anything visible differs, so the caller publishes only then. Unset folding
// ranges leave the current ones in place until the worker answers, so folds do not vanish in
// between.
bool EditorCoordinator::applyDecorations(const Decorations& decorations)
{
    bool changed = false;
    if (decorations.foldingRanges && *decorations.foldingRanges != foldingRanges_) {
        foldingRanges_ = *decorations.foldingRanges;
        changed = true;
    }
    if (decorations.glyphs != cachedDecorationGlyphs_) {
        cachedDecorationGlyphs_ = decorations.glyphs;
        changed = true;
    }
    return changed;
}

void EditorCoordinator::scheduleDecorations()
{
    scheduleMarkdownRefresh();
    decorationsTimer_.start();
}

// Publishes only on a change and returns whether it did. The text's own folding ranges are not
// part of that result: they arrive later, and startFoldingPass publishes them itself.
bool EditorCoordinator::recomputeDecorations()
{
    ++decorationRecomputeCount_;
    // Matches found again over an edited text are shown now, not at some later publish.
    bool findChanged = false;
    if (findMatchesStale_) {
        const auto before = findState_;
        refreshFindMatches(false);
        findChanged = findState_ != before;
    }
    const Decorations decorations = computeDecorations(makeDecorationInputs());
    // applyDecorations has to stay the left operand. With findChanged first, a changed search
    // would short-circuit the expression and the new decorations would never be stored.
    const bool changed = applyDecorations(decorations) || findChanged;
    // The text's own folding ranges come from a worker; a large file would hold this thread.
    if (!decorations.foldingRanges)
        startFoldingPass();
    else
        ++decorationGeneration_; // a pass still running over an older text is not taken
    if (changed)
        publish();
    return changed;
}

void EditorCoordinator::startFoldingPass()
{
    // Ranges supplied from outside, or a text empty or too large to fold, take the place of a
    // pass: one asked for before they came must not run after them and put the text's own ranges
    // back.
    const TextBuffer& text = buffer();
    if (!externalFoldingRanges_.isEmpty() || text.utf16Length() == 0 || largeDocumentPolicy.exceedsLimits(text.utf8Length(), text.lineCount())) {
        foldingPassPending_ = false;
        return;
    }
    // One pass at a time; passes asked for meanwhile become one more pass over the newest text.
    if (foldingPassRunning_) {
        foldingPassPending_ = true;
        return;
    }
    foldingPassRunning_ = true;
    const qint64 generation = ++decorationGeneration_;
    auto* watcher = new QFutureWatcher<QList<FoldingRange>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        // Cleared before the pending check, since startFoldingPass would otherwise see a pass
        // still running and only mark another as pending. A pass started there raises the
        // generation, so the older answer in hand is dropped just below.
        foldingPassRunning_ = false;
        if (std::exchange(foldingPassPending_, false))
            startFoldingPass();
        if (generation != decorationGeneration_)
            return;
        QList<FoldingRange> ranges = watcher->future().result();
        if (ranges == foldingRanges_)
            return;
        // The revision moves only when the ranges really differ; an edit that leaves the folds
        // alone costs no new render revision here.
        foldingRanges_ = std::move(ranges);
        ++renderRevision_;
        publish();
    });
    // The buffer is copied into the task on this thread, so later edits do not reach the worker.
    watcher->setFuture(Common::runInBackground([snapshot = buffer()] { return FoldingService().foldingRanges(snapshot); }));
}

// Needs no recompute: folding ranges do not depend on which lines are folded, and the cached
// glyphs leave out the "folding" contributor, which gutterItems asks with the current state.
qint64 EditorCoordinator::toggleFold(qint64 line)
{
    state_ = state_.togglingFoldedLineStart(line);
    ++renderRevision_;
    publish();
    return renderRevision_;
}

qint64 EditorCoordinator::toggleBreakpoint(qint64 line)
{
    state_ = state_.togglingBreakpoint(line);
    // Contributors receive state_, so the cached glyphs are rebuilt after the toggle and before
    // the new revision is published.
    recomputeDecorations();
    ++renderRevision_;
    publish();
    return renderRevision_;
}

qint64 EditorCoordinator::setState(const FileEditorState& state)
{
    state_ = state;
    recomputeDecorations();
    ++renderRevision_;
    publish();
    return renderRevision_;
}

void EditorCoordinator::setGutterContributors(QList<std::shared_ptr<GutterContributor>> contributors)
{
    gutterContributors_ = std::move(contributors);
    recomputeDecorations();
    ++renderRevision_;
    publish();
}

// Takes effect at once, without a recompute. While the list is not empty it also holds off worker
// passes; an empty list clears the ranges and lets the next recompute look for the text's own
// again.
void EditorCoordinator::setExternalFoldingRanges(const QList<FoldingRange>& ranges, bool collapseAll)
{
    externalFoldingRanges_ = ranges;
    foldingRanges_ = ranges;
    // A worker pass over the text must not replace what was supplied.
    ++decorationGeneration_;
    // Replaces the folded lines rather than adding to them, so folds made by hand are lost.
    // Without collapseAll they are kept as they were.
    if (collapseAll) {
        QSet<qint64> starts;
        for (const FoldingRange& range : ranges)
            starts.insert(range.startLine);
        state_.foldedLineStarts = starts;
    }
    ++renderRevision_;
    publish();
}

QList<GutterItem> EditorCoordinator::gutterItems(const GutterLines& lines, bool includeFolding) const
{
    QList<GutterItem> items;
    for (const auto& contributor : gutterContributors_) {
        if (includeFolding || contributor->id() != QStringLiteral("folding"))
            items.append(contributor->gutterItems(buffer(), state_, lines));
    }
    std::stable_sort(items.begin(), items.end(), [](const GutterItem& a, const GutterItem& b) { return a.priority > b.priority; });
    return items;
}

QList<GutterItem> EditorCoordinator::decorationGlyphs(const GutterLines& lines) const
{
    QList<GutterItem> items;
    for (const GutterItem& glyph : cachedDecorationGlyphs_) {
        if (lines.first <= glyph.line && glyph.line <= lines.second)
            items.append(glyph);
    }
    return items;
}

void EditorCoordinator::setDiagnostics(const QList<EditorDiagnostic>& diagnostics)
{
    if (diagnostics == diagnostics_)
        return;
    diagnostics_ = diagnostics;
    // One glyph per line: its most severe diagnostic, the first of equals.
    QMap<qint64, const EditorDiagnostic*> worst;
    // The map holds pointers into diagnostics_, the member and not the parameter, so the list must
    // not change until the glyphs below are built.
    for (const EditorDiagnostic& diagnostic : diagnostics_) {
        const qint64 line = std::max<qint64>(diagnostic.line, 1);
        const auto found = worst.constFind(line);
        // Lower raw values are more severe.
        if (found == worst.constEnd() || rawValue(diagnostic.severity) < rawValue((*found)->severity))
            worst.insert(line, &diagnostic);
    }
    diagnosticGlyphs_.clear();
    for (auto it = worst.constBegin(); it != worst.constEnd(); ++it) {
        diagnosticGlyphs_.append(GutterItem(QStringLiteral("lsp-diagnostic-%1").arg(it.key()), it.key(), EditorGutterLane::diagnostics,
            GutterItem::FilledCircle { gutterColor((*it)->severity) }, diagnosticGlyphPriority, (*it)->message));
    }
    recomputeDecorations();
    ++renderRevision_;
    publish();
}

qsizetype EditorCoordinator::errorCount() const
{
    return std::count_if(diagnostics_.begin(), diagnostics_.end(), [](const EditorDiagnostic& d) { return d.severity == EditorDiagnostic::Severity::error; });
}

qsizetype EditorCoordinator::warningCount() const
{
    return std::count_if(
        diagnostics_.begin(), diagnostics_.end(), [](const EditorDiagnostic& d) { return d.severity == EditorDiagnostic::Severity::warning; });
}

void EditorCoordinator::openDiagnosticsPanel()
{
    isDiagnosticsPanelOpen_ = true;
    publish();
}

void EditorCoordinator::closeDiagnosticsPanel()
{
    isDiagnosticsPanelOpen_ = false;
    publish();
}

void EditorCoordinator::toggleDiagnosticsPanel()
{
    isDiagnosticsPanelOpen_ = !isDiagnosticsPanelOpen_;
    publish();
}

void EditorCoordinator::revealDiagnostic(const EditorDiagnostic& diagnostic)
{
    EditorPosition start(std::max<qint64>(diagnostic.line, 1), std::max<qint64>(diagnostic.column, 1));
    EditorPosition end(std::max<qint64>(diagnostic.endLine, 1), std::max<qint64>(diagnostic.endColumn, 1));
    // Pairs compare the line first, then the column. A diagnostic from 5:8 to 5:2 is turned round
    // and selects 5:2 to 5:8.
    if (std::pair(end.line, end.column) < std::pair(start.line, start.column))
        std::swap(start, end);
    selectRange(EditorRange(start, end), RevealPlacement::top);
    requestFocus(FocusManagement::FocusReason::openReference());
}

// Line decorations, deletion blocks and widget rows each have their own revision, so a change to
// one does not mark the others as changed. The new value is returned, and it rises even when the
// same list is set again.
qint64 EditorCoordinator::setLineDecorations(const QList<EditorLineDecoration>& decorations)
{
    lineDecorations_ = decorations;
    ++decorationRevision_;
    publish();
    return decorationRevision_;
}

qint64 EditorCoordinator::setDeletionBlocks(const QList<EditorDeletionBlock>& blocks)
{
    deletionBlocks_ = blocks;
    ++deletionBlockRevision_;
    publish();
    return deletionBlockRevision_;
}

qint64 EditorCoordinator::setWidgetRows(const QList<EditorWidgetRow>& rows)
{
    widgetRows_ = rows;
    ++widgetRowRevision_;
    publish();
    return widgetRowRevision_;
}

void EditorCoordinator::setShowsFoldGutter(bool shows)
{
    showsFoldGutter_ = shows;
    publish();
}

void EditorCoordinator::setShowsMarkdownViews(bool shows)
{
    if (showsMarkdownViews_ == shows)
        return;
    showsMarkdownViews_ = shows;
    // Written directly, because setMarkdownViewStyle refuses any change once the views are hidden.
    if (!shows)
        markdownViewStyle_ = EditorDomain::MarkdownViewStyle::source;
    publish();
}

void EditorCoordinator::setShowsDeletionBlockText(bool shows)
{
    showsDeletionBlockText_ = shows;
    publish();
}

void EditorCoordinator::setMarkdownViewStyle(MarkdownViewStyle style)
{
    if (style == markdownViewStyle_ || !showsMarkdownViews_)
        return;
    markdownViewStyle_ = style;
    // Refreshes are not scheduled while the source is shown, so a rendering may lag behind the
    // text; entering a rendered style asks for a new one.
    if (style != MarkdownViewStyle::source)
        ++markdownRenderRevision_;
    publish();
}

QString EditorCoordinator::markdownDocumentDirectory() const
{
    const QString& id = document_.id.rawValue;
    const QLatin1String prefix("file://");
    if (!id.startsWith(prefix) || id.size() == prefix.size())
        return {};
    const QString path = id.mid(prefix.size());
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

void EditorCoordinator::scheduleMarkdownRefresh()
{
    if (document_.language == EditorLanguageIdentifier::markdown && markdownViewStyle_ != MarkdownViewStyle::source)
        markdownTimer_.start();
}

} // namespace EditorUI
