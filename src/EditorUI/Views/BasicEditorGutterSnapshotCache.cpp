/*
 * Builds what a gutter shows from a coordinator's text, folds and decorations, and keeps the last
 * result under a key of the values it was built from. snapshot() compares that key and calls
 * build() on a mismatch; build() itself holds no state and can be called directly.
 */
#include "EditorUI/Views/BasicEditorGutterSnapshotCache.h"

#include "EditorUI/Model/EditorCoordinator.h"

#include "EditorEngine/EditorLargeFilePolicy.h"
#include "EditorEngine/FoldingService.h"
#include "EditorEngine/Themes/EditorMetrics.h"

#include <algorithm>

namespace EditorUI {

using EditorDomain::EditorGutterLane;
using EditorDomain::GutterItem;

const BasicEditorGutterSnapshot& BasicEditorGutterSnapshotCache::snapshot(const EditorCoordinator& coordinator)
{
    Key key { coordinator.document().id, coordinator.buffer().lineCount(), coordinator.renderRevision(), coordinator.state() };
    // The returned reference points into the cache, so the next rebuild replaces what it shows.
    if (!cachedKey_ || !cached_ || !(*cachedKey_ == key)) {
        cached_ = build(coordinator, foldMarks_);
        cachedKey_ = std::move(key);
        ++buildCount_;
    }
    return *cached_;
}

BasicEditorGutterSnapshot BasicEditorGutterSnapshotCache::build(const EditorCoordinator& coordinator, FoldMarks foldMarks)
{
    const EditorEngine::TextBuffer& buffer = coordinator.buffer();
    const EditorEngine::FileEditorState& state = coordinator.state();
    const QList<EditorEngine::FoldingRange>& ranges = coordinator.foldingRanges();

    BasicEditorGutterSnapshot snapshot;
    snapshot.lineCount = std::max<qint64>(buffer.lineCount(), 1);
    const EditorEngine::EditorLargeFilePolicy policy(1'048'576, 20'000, 80);
    const bool isLarge = policy.exceedsLimits(buffer.utf8Length(), buffer.lineCount());

    // The shown lines as the stretches between hidden ones: as cheap for a long text as a short one.
    const QSet<qint64> hiddenSet = EditorEngine::FoldingService::hiddenLines(state.foldedLineStarts, ranges);
    QList<qint64> hidden(hiddenSet.cbegin(), hiddenSet.cend());
    std::sort(hidden.begin(), hidden.end());
    qint64 next = 1;
    for (const qint64 line : std::as_const(hidden)) {
        if (line < next || line > snapshot.lineCount)
            continue;
        snapshot.visibleLineNumbers.append(next, line - next);
        next = line + 1;
    }
    snapshot.visibleLineNumbers.append(next, snapshot.lineCount - next + 1);

    QList<GutterItem> items = coordinator.decorationGlyphs({ 1, snapshot.lineCount });
    // A text over the limits gets no fold marks, even when the coordinator's switch is on.
    if (!isLarge && (foldMarks == FoldMarks::unlessLarge || coordinator.showsFoldGutter())) {
        for (const EditorEngine::FoldingRange& range : ranges) {
            const qint64 s = range.startLine;
            if (s < 1 || s > snapshot.lineCount)
                continue;
            const bool folded = state.foldedLineStarts.contains(s);
            items.append(GutterItem(QStringLiteral("fold-%1").arg(s), s, EditorGutterLane::folding, GutterItem::FoldIndicator { folded }, 0,
                folded ? QStringLiteral("Unfold") : QStringLiteral("Fold")));
        }
        // Higher priority comes first, then line, then id. The loop below appends in this order,
        // so each line's own list keeps it.
        std::stable_sort(items.begin(), items.end(), [](const GutterItem& a, const GutterItem& b) {
            if (a.priority != b.priority)
                return a.priority > b.priority;
            if (a.line != b.line)
                return a.line < b.line;
            return a.id < b.id;
        });
    }
    for (const GutterItem& item : std::as_const(items))
        snapshot.itemsByLine[item.line].append(item);

    // The width follows the text's full line count, not the largest shown line, so folding the end
    // of a text doesn't narrow the number lane.
    snapshot.gutterWidth = BasicEditorGutterLayout::forItems(snapshot.lineCount, items).width();
    return snapshot;
}

} // namespace EditorUI
