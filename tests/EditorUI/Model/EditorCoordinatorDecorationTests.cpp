// The decoration pass: gutter glyphs from contributors and diagnostics, breakpoints and folds,
// ranges supplied from outside, the diff rows' revisions and the Markdown refresh.
#include "CoordinatorTestSupport.h"

using namespace EditorUI;
using namespace EditorEngine;
using namespace EditorDomain;
using CoordinatorTesting::Fixture;

namespace {

// The range covers column 1 to 2 of a single line, and the message fills the last field too, so
// only line, severity and text tell two of these apart.
EditorDiagnostic diagnostic(qint64 line, EditorDiagnostic::Severity severity, const QString& message)
{
    return EditorDiagnostic { message, line, 1, line, 2, severity, message };
}

} // namespace

TEST(EditorCoordinatorDecorationTests, diagnosticsBecomeOneGlyphPerLineOfItsWorstProblem)
{
    Fixture f(QStringLiteral("a\nb\nc\nd\ne\nf\ng\n"));
    using Severity = EditorDiagnostic::Severity;
    const QList<EditorDiagnostic> reported { diagnostic(7, Severity::warning, QStringLiteral("w7")), diagnostic(7, Severity::error, QStringLiteral("e7a")),
        diagnostic(7, Severity::error, QStringLiteral("e7b")), diagnostic(0, Severity::hint, QStringLiteral("h0")),
        diagnostic(40, Severity::error, QStringLiteral("beyond")) };
    const qint64 render = f.coordinator.renderRevision();
    f.coordinator.setDiagnostics(reported);
    EXPECT_EQ(f.coordinator.renderRevision(), render + 1);
    EXPECT_EQ(f.coordinator.errorCount(), 3);
    EXPECT_EQ(f.coordinator.warningCount(), 1);

    QList<QString> ids;
    for (const GutterItem& glyph : f.coordinator.cachedDecorationGlyphs())
        ids.append(glyph.id);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<QString> { QStringLiteral("lsp-diagnostic-1"), QStringLiteral("lsp-diagnostic-7") }));
    const QList<GutterItem> seventh = f.coordinator.decorationGlyphs({ 7, 7 });
    ASSERT_EQ(seventh.size(), 1);
    EXPECT_EQ(seventh[0].lane, EditorGutterLane::diagnostics);
    EXPECT_EQ(seventh[0].kind, GutterItem::Kind(GutterItem::FilledCircle { GutterItem::ColorName::error }));
    // Between equally severe problems the first reported one supplies the tooltip, so e7a wins
    // over e7b.
    EXPECT_EQ(seventh[0].tooltip, QStringLiteral("e7a"));
    EXPECT_EQ(f.coordinator.decorationGlyphs({ 1, 1 })[0].kind, GutterItem::Kind(GutterItem::FilledCircle { GutterItem::ColorName::info }));

    // The same report again runs no pass.
    const qint64 passes = f.coordinator.decorationRecomputeCount();
    f.coordinator.setDiagnostics(reported);
    EXPECT_EQ(f.coordinator.decorationRecomputeCount(), passes);
    EXPECT_EQ(f.coordinator.renderRevision(), render + 1);

    // Revealing one selects its range, ends swapped into order, and takes the focus.
    f.coordinator.revealDiagnostic(EditorDiagnostic { QStringLiteral("x"), 3, 2, 2, 1, Severity::error, QStringLiteral("x") });
    EXPECT_EQ(f.coordinator.requestedSelection(), EditorSelection(2, 3));
    EXPECT_EQ(f.coordinator.requestedFocus()->reason, FocusManagement::FocusReason::openReference());
}

TEST(EditorCoordinatorDecorationTests, breakpointsRedrawAtOnceAndFoldMarkersAreAskedForByLine)
{
    Fixture f(QStringLiteral("{\n  a\n}\nb\n"));
    f.coordinator.setGutterContributors({ std::make_shared<BreakpointContributor>(), std::make_shared<FoldingContributor>() });
    const qint64 render = f.coordinator.renderRevision();
    // The toggle returns the new render revision, and the glyph is checked without running the
    // event loop, so the pass must finish inside the call.
    EXPECT_EQ(f.coordinator.toggleBreakpoint(3), render + 1);
    ASSERT_EQ(f.coordinator.cachedDecorationGlyphs().size(), 1);
    EXPECT_EQ(f.coordinator.cachedDecorationGlyphs()[0].line, 3);
    EXPECT_EQ(f.coordinator.toggleBreakpoint(3), render + 2);
    EXPECT_TRUE(f.coordinator.cachedDecorationGlyphs().isEmpty());

    // Folding is not a pass of its own, and its markers are not among the cached glyphs.
    const qint64 passes = f.coordinator.decorationRecomputeCount();
    f.coordinator.toggleFold(1);
    EXPECT_EQ(f.coordinator.decorationRecomputeCount(), passes);
    bool folding = false;
    for (const GutterItem& item : f.coordinator.gutterItems({ 1, 4 }, true))
        folding = folding || std::holds_alternative<GutterItem::FoldIndicator>(item.kind);
    EXPECT_TRUE(folding);
    EXPECT_TRUE(f.coordinator.gutterItems({ 1, 4 }, false).isEmpty());

    // Ranges from a diff view replace the text's own, all folded, breakpoints kept.
    f.coordinator.toggleBreakpoint(2);
    // The ranges reach past the end of this short text and must be kept as given, because a diff
    // view's rows need not match the text's lines.
    f.coordinator.setExternalFoldingRanges({ FoldingRange { 5, 9, FoldingRange::Kind::indentation }, FoldingRange { 40, 44, FoldingRange::Kind::indentation } }, true);
    EXPECT_EQ(f.coordinator.state().foldedLineStarts, (QSet<qint64> { 5, 40 }));
    EXPECT_EQ(f.coordinator.state().breakpoints, QSet<qint64> { 2 });
    // An edit, a pass and a drained event queue give the text's own folding every chance to
    // overwrite the supplied ranges. Both must still be there afterwards.
    f.type(0, QStringLiteral("x"));
    f.coordinator.recomputeDecorations();
    Testing::drainPostedEvents();
    EXPECT_EQ(f.coordinator.foldingRanges().size(), 2);
    EXPECT_EQ(f.coordinator.foldingRanges()[0].startLine, 5);
}

TEST(EditorCoordinatorDecorationTests, aLargeDocumentGetsNoFoldingRanges)
{
    QString text;
    // The loop builds 20,002 lines of braces, 40,004 characters in all.
    for (int i = 0; i < 10'001; ++i)
        text += QStringLiteral("{\n}\n");
    Fixture f(text);
    f.coordinator.recomputeDecorations();
    // Draining first matters: a result delivered through a posted event would otherwise arrive
    // after the check and go unnoticed.
    Testing::drainPostedEvents();
    EXPECT_TRUE(f.coordinator.foldingRanges().isEmpty());
}

TEST(EditorCoordinatorDecorationTests, diffRowsCountTheirRevisions)
{
    Fixture f(QStringLiteral("a\n"));
    EXPECT_EQ(f.coordinator.setLineDecorations({ EditorLineDecoration { 1, EditorDiffDecorationKind::insertion, {} } }), 1);
    // Clearing the rows is a change like any other and moves the revision on.
    EXPECT_EQ(f.coordinator.setLineDecorations({}), 2);
    // Each kind of row has its own counter, so this one starts at 1 although the line decorations
    // already stand at 2.
    EXPECT_EQ(f.coordinator.setDeletionBlocks({ EditorDeletionBlock { 1, { QStringLiteral("gone") } } }), 1);
    EXPECT_EQ(f.coordinator.setWidgetRows({ EditorWidgetRow { 1, EditorWidgetRow::HunkHeader { QStringLiteral("fn") } } }), 1);
    EXPECT_EQ(f.coordinator.deletionBlocks().size(), 1);
}

// The preview of a Markdown document renders again once typing pauses, never in source style.
TEST(EditorCoordinatorDecorationTests, markdownPreviewRefreshesOnceAfterTypingPauses)
{
    // The title line is 8 characters long with its newline, so the edits below append from offset
    // 8, and from 11 once three have been typed.
    Fixture f(QStringLiteral("# Title\n"), QStringLiteral("/tmp/notes.md"));
    // A pause of no time: the refresh is due on the next turn of the event loop.
    f.coordinator.setMarkdownDebounce(0);
    for (int i = 0; i < 3; ++i)
        f.type(8 + i, QStringLiteral("x"));
    // Several turns let a due refresh run, so a revision still at 0 shows that none was made
    // rather than that it had not come yet.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(f.coordinator.markdownRenderRevision(), 0);

    f.coordinator.setMarkdownViewStyle(MarkdownViewStyle::split);
    // Switching to a style with a preview renders within the call, before any turn of the event
    // loop.
    EXPECT_EQ(f.coordinator.markdownRenderRevision(), 1);
    for (int i = 0; i < 3; ++i)
        f.type(11 + i, QStringLiteral("y"));
    // The three edits run with no event handling between them, so they share one refresh. The wait
    // accepts 2 or more, and the turns after it give a surplus refresh time to show up and fail
    // the exact check.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return f.coordinator.markdownRenderRevision() >= 2; }));
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(f.coordinator.markdownRenderRevision(), 2);
}
