// The gutter: its snapshot from a real coordinator (folds, diagnostics, a large document), the
// painted canvas (rows, offsets, glyphs, chevrons, clicks) and, inside the editor content, that
// scrolling moves it without rebuilding its snapshot while a fold rebuilds it.
#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/TextView/EditorCoordinatorSurface.h"
#include "EditorUI/TextView/EditorTextView.h"
#include "EditorUI/Views/BasicEditorContent.h"
#include "EditorUI/Views/BasicEditorGutterColumn.h"
#include "EditorUI/Views/BasicEditorGutterSnapshotCache.h"

#include "EditorEngine/FoldingRange.h"
#include "EditorEngine/GutterContributor.h"
#include "EditorEngine/Themes/EditorThemeMode.h"

#include "EventLoopTestSupport.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace EditorUI;
using namespace EditorEngine;
using namespace EditorDomain;

namespace {

// No newline follows the last line, so the document has exactly as many lines as asked for:
// numberedLines(30) is read back as a lineCount of 30. A count of 0 gives an empty string.
QString numberedLines(int count)
{
    QStringList lines;
    for (int line = 1; line <= count; ++line)
        lines.append(QStringLiteral("line %1 {").arg(line));
    return lines.join(u'\n');
}

// The text comes from the argument and the path merely describes the document. The caller owns the
// coordinator and must keep it alive for as long as a view made from it.
std::unique_ptr<EditorCoordinator> makeCoordinator(const QString& text)
{
    auto coordinator = std::make_unique<EditorCoordinator>(text, EditorDocumentDescriptor::file(QStringLiteral("/tmp/sample.swift")),
        EditorThemeMode::dark, true);
    return coordinator;
}

// An item without a tooltip adds an empty string instead of being skipped, so the result keeps one
// entry per item, in the order of the items.
QStringList tooltipsOf(const QList<GutterItem>& items)
{
    QStringList tooltips;
    for (const GutterItem& item : items)
        tooltips.append(item.tooltip.value_or(QString()));
    return tooltips;
}

// Both ends are included: range(1, 10) has ten lines. When from is greater than to, the list is
// empty.
QList<qint64> range(qint64 from, qint64 to)
{
    QList<qint64> lines;
    for (qint64 line = from; line <= to; ++line)
        lines.append(line);
    return lines;
}

} // namespace

TEST(BasicEditorGutterTests, snapshotShowsFoldsAndDiagnosticsInDrawingOrder)
{
    auto c = makeCoordinator(numberedLines(30));
    c->setExternalFoldingRanges({ FoldingRange(2, 5, FoldingRange::Kind::braces), FoldingRange(10, 20, FoldingRange::Kind::braces) }, false);
    c->setDiagnostics({ EditorDiagnostic { QStringLiteral("e"), 2, 1, 2, 4, EditorDiagnostic::Severity::error, QStringLiteral("bad") } });

    // build() returns a snapshot by value, so it doesn't follow later changes to the coordinator.
    // That is why the test builds again after toggling the fold.
    BasicEditorGutterSnapshot snapshot = BasicEditorGutterSnapshotCache::build(*c);
    EXPECT_EQ(snapshot.lineCount, 30);
    EXPECT_EQ(snapshot.visibleLineNumbers.toList(), range(1, 30));
    // Every row a line tall: no heights listed.
    EXPECT_TRUE(snapshot.rowHeights.isEmpty());
    // The diagnostic (priority 100) draws before the fold marker of its line.
    ASSERT_EQ(snapshot.itemsByLine.value(2).size(), 2);
    EXPECT_EQ(snapshot.itemsByLine.value(2)[0].lane, EditorGutterLane::diagnostics);
    EXPECT_EQ(snapshot.itemsByLine.value(2)[1].id, QStringLiteral("fold-2"));
    EXPECT_EQ(tooltipsOf(snapshot.itemsByLine.value(10)), QStringList { QStringLiteral("Fold") });
    // Glyph and fold lanes, up to 99 lines: 16 + 16 + 18 + 6.
    EXPECT_EQ(snapshot.gutterWidth, 56);

    c->toggleFold(10);
    snapshot = BasicEditorGutterSnapshotCache::build(*c);
    EXPECT_EQ(snapshot.visibleLineNumbers.toList(), range(1, 10) + range(21, 30));
    EXPECT_EQ(snapshot.visibleLineNumbers.at(10), 21);
    EXPECT_EQ(snapshot.visibleLineNumbers.indexOf(21), 10);
    EXPECT_EQ(snapshot.visibleLineNumbers.indexOf(15), std::nullopt);
    EXPECT_EQ(tooltipsOf(snapshot.itemsByLine.value(10)), QStringList { QStringLiteral("Unfold") });
    EXPECT_EQ(std::get<GutterItem::FoldIndicator>(snapshot.itemsByLine.value(10)[0].kind).isFolded, true);
}

TEST(BasicEditorGutterTests, aLargeDocumentShowsNoChevrons)
{
    auto c = makeCoordinator(numberedLines(25'000));
    c->setGutterContributors({ std::make_shared<BreakpointContributor>() });
    c->toggleBreakpoint(7);
    c->setExternalFoldingRanges({ FoldingRange(2, 5, FoldingRange::Kind::braces) }, false);
    ASSERT_TRUE(c->showsFoldGutter());

    const BasicEditorGutterSnapshot snapshot = BasicEditorGutterSnapshotCache::build(*c);
    EXPECT_EQ(snapshot.lineCount, 25'000);
    EXPECT_FALSE(snapshot.itemsByLine.contains(2));
    ASSERT_EQ(snapshot.itemsByLine.value(7).size(), 1);
    EXPECT_EQ(snapshot.itemsByLine.value(7)[0].lane, EditorGutterLane::breakpoints);
    // A glyph lane and five digits, no fold lane.
    EXPECT_EQ(snapshot.gutterWidth, 16 + 35 + 6);
}

TEST(BasicEditorGutterTests, anEmptyDocumentStillHasLineOne)
{
    // An empty text counts as one empty line, so the row list is { 1 } and not empty.
    auto c = makeCoordinator(QString());
    const BasicEditorGutterSnapshot snapshot = BasicEditorGutterSnapshotCache::build(*c);
    EXPECT_EQ(snapshot.lineCount, 1);
    EXPECT_EQ(snapshot.visibleLineNumbers.toList(), QList<qint64> { 1 });
}

TEST(BasicEditorGutterTests, canvasRowsOffsetsAndHits)
{
    BasicEditorGutterColumn gutter;
    // Line numbers start at 1, so 0 can stand for "no fold was toggled" here and in the last
    // check.
    qint64 toggled = 0;
    gutter.onToggleFold = [&](qint64 line) { toggled = line; };
    const GutterItem fold(QStringLiteral("fold-3"), 3, EditorGutterLane::folding, GutterItem::FoldIndicator { false }, 0, {});
    const GutterItem folded(QStringLiteral("fold-5"), 5, EditorGutterLane::folding, GutterItem::FoldIndicator { true }, 0, {});
    BasicEditorGutterColumn::Content content;
    content.lineNumbers = { 1, 2, 3, 5 };
    // Line 2's row is taller; line 4 is hidden.
    content.rowHeights = { 18, 40, 18, 18, 18 };
    content.width = 40;
    content.minimumHeight = 50;
    content.itemsByLine = { { 3, { fold } }, { 5, { folded } } };
    gutter.setContent(content, nullptr);
    gutter.show();

    QList<double> origins;
    for (qsizetype index = 0; index < gutter.rowCount(); ++index)
        origins.append(gutter.row(index).originY);
    EXPECT_EQ(origins, (QList<double> { 0, 18, 58, 76 }));
    EXPECT_EQ(gutter.contentHeight(), 112);
    // The widget takes the minimum height of 50, not the 112 of its content, so the lower rows can
    // be reached only through the viewport offset.
    EXPECT_EQ(gutter.height(), 50);

    struct OffsetCase {
        double given;
        bool viewportOnly;
        double shown;
    };
    // The offset is held between 0 and the content height less the widget height, 112 - 50 = 62.
    // So 30 stays, 1000 becomes 62 and -5 becomes 0. When the canvas doesn't draw just the
    // viewport, the given offset is ignored and 0 is reported.
    for (const OffsetCase& c : { OffsetCase { 30, true, 30 }, OffsetCase { 1000, true, 62 }, OffsetCase { -5, true, 0 }, OffsetCase { 30, false, 0 } }) {
        content.viewportOffset = c.given;
        content.drawsViewportOnly = c.viewportOnly;
        gutter.setContent(content, nullptr);
        EXPECT_EQ(gutter.viewportOffset(), c.shown) << c.given << " " << c.viewportOnly;
    }
    // The last case above left this flag false, which would make the offset of 20 count as 0 and
    // shift every hit position below.
    content.drawsViewportOnly = true;
    content.viewportOffset = 20;
    gutter.setContent(content, nullptr);

    // Line 3 spans 58..76 of the content, 38..56 on screen.
    EXPECT_EQ(gutter.foldHit({ 35, 40 }), 3);
    // The same row as the hit above, but too far left: a hit needs the fold zone as well as a line
    // with a fold.
    EXPECT_EQ(gutter.foldHit({ 15, 40 }), std::nullopt);
    EXPECT_EQ(gutter.foldHit({ 35, 5 }), std::nullopt);

    // An expanded fold shows its chevron only under the pointer; a folded one always.
    EXPECT_EQ(gutter.chevron(3), BasicEditorGutterColumn::Chevron::none);
    EXPECT_EQ(gutter.chevron(5), BasicEditorGutterColumn::Chevron::folded);
    QTest::mouseMove(&gutter, QPoint(35, 40));
    EXPECT_EQ(gutter.hoveredFoldLine(), 3);
    EXPECT_EQ(gutter.chevron(3), BasicEditorGutterColumn::Chevron::expanded);
    // Sending the leave event directly ends the hover without moving the pointer out of the
    // widget. sendEvent() delivers before it returns and doesn't take ownership, so an event on
    // the stack is enough.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&gutter, &leave);
    EXPECT_EQ(gutter.hoveredFoldLine(), std::nullopt);

    QTest::mouseClick(&gutter, Qt::LeftButton, {}, QPoint(35, 40));
    EXPECT_EQ(toggled, 3);
    // A click in the fold zone of a line without a fold goes on to ordinary handling.
    toggled = 0;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(35, 5), QPointF(35, 5), Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&gutter, &press);
    EXPECT_EQ(toggled, 0);
    EXPECT_FALSE(press.isAccepted());
}

TEST(BasicEditorGutterTests, canvasPaintsOneGlyphPerLineInItsColour)
{
    const EditorThemeRef theme = resolvedTheme(EditorThemeMode::dark, std::nullopt);
    BasicEditorGutterColumn gutter;
    const auto diagnostic = [](qint64 line, GutterItem::ColorName color) {
        return GutterItem(QStringLiteral("d%1").arg(line), line, EditorGutterLane::diagnostics, GutterItem::FilledCircle { color }, 80, {});
    };
    BasicEditorGutterColumn::Content content;
    content.lineNumbers = { 1, 2, 3 };
    content.rowHeights = { 18, 18, 18 };
    content.width = 40;
    content.minimumHeight = 54;
    content.theme = theme;
    content.itemsByLine = {
        { 1, { diagnostic(1, GutterItem::ColorName::error),
                 GutterItem(QStringLiteral("b"), 1, EditorGutterLane::breakpoints, GutterItem::FilledCircle { GutterItem::ColorName::breakpoint }, 100, {}) } },
        { 2, { diagnostic(2, GutterItem::ColorName::info) } },
        { 3, { diagnostic(3, GutterItem::ColorName::error) } },
    };
    gutter.setContent(content, nullptr);
    // grab() renders the widget without showing it. The samples below are at x = 8, inside the
    // glyph lane, and 9 below the top of each 18-high row. They match widget positions at a device
    // pixel ratio of 1, because a QImage is indexed in device pixels.
    const QImage image = gutter.grab().toImage();
    // A breakpoint hides the line's diagnostic; only the error colour is the error's.
    EXPECT_EQ(image.pixelColor(8, 9), theme->breakpointColor());
    EXPECT_EQ(image.pixelColor(8, 18 + 9), theme->diagnosticWarningColor());
    EXPECT_EQ(image.pixelColor(8, 36 + 9), theme->diagnosticErrorColor());
}

TEST(BasicEditorGutterTests, aViewportPaintVisitsOnlyTheRowsInSight)
{
    BasicEditorGutterColumn gutter;
    BasicEditorGutterColumn::Content content;
    content.lineNumbers = range(1, 100'000);
    content.rowHeights = QList<double>(100'000, 18);
    content.width = 49;
    content.minimumHeight = 90;
    content.viewportOffset = 18 * 50'000;
    gutter.setContent(content, nullptr);
    // The image isn't needed: the call forces a paint, which sets the row count read next.
    gutter.grab();
    // Five rows in 90 points, one more where the offset leaves a partial row.
    EXPECT_GE(gutter.lastPaintedRowCount(), 5);
    EXPECT_LE(gutter.lastPaintedRowCount(), 6);
}

TEST(BasicEditorGutterTests, scrollingMovesTheGutterWithoutRebuildingItsSnapshot)
{
    auto c = makeCoordinator(numberedLines(400));
    c->setExternalFoldingRanges({ FoldingRange(2, 5, FoldingRange::Kind::braces), FoldingRange(300, 310, FoldingRange::Kind::braces) }, false);
    // The content gets a plain pointer to the coordinator. Since c is declared first, it is
    // destroyed last and outlives the content.
    BasicEditorContent content(c.get(), true);
    content.resize(700, 400);
    content.show();
    Testing::drainPostedEvents();
    // Showing the editor may build snapshots of its own, so the baseline is read after the posted
    // events have run. Later checks compare with this number, not with a fixed count.
    const qint64 builds = content.gutterCache().buildCount();
    BasicEditorGutterColumn* gutter = content.gutter();
    EXPECT_EQ(gutter->height(), 400 - 24);
    EXPECT_EQ(content.surface()->x(), gutter->width());

    QScrollBar* bar = content.surface()->textView()->verticalScrollBar();
    // setValue() clamps to the maximum, so the range must reach past the target, or the wait below
    // could never see 18 * 298.
    ASSERT_GT(bar->maximum(), 18 * 300);
    bar->setValue(18 * 298);
    // The gutter may follow the scroll bar through posted events, so the test waits for the offset
    // instead of reading it at once.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return gutter->viewportOffset() == 18 * 298; }));
    EXPECT_EQ(content.scrollBridge()->verticalOffset(), 18 * 298);
    EXPECT_EQ(content.gutterCache().buildCount(), builds);

    // Line 299 is the first row in sight; click the chevron zone of line 300 under it.
    QTest::mouseClick(gutter, Qt::LeftButton, {}, QPoint(gutter->width() - 5, 18 + 9));
    // The click was at y = 27, in the second row on screen (18 to 36), and 5 from the gutter's
    // right edge, where the fold lane is.
    EXPECT_TRUE(c->state().foldedLineStarts.contains(300));
    Testing::drainPostedEvents();
    // The fold costs exactly one rebuild, in contrast to the scroll before it, which cost none.
    EXPECT_EQ(content.gutterCache().buildCount(), builds + 1);
    EXPECT_EQ(gutter->rowCount(), 400 - 10);

    // A gutter made after the text scrolled starts where the text is.
    BasicEditorGutterColumn late;
    // The content itself carries an offset of 0. With a scroll bridge given, the gutter starts
    // from the bridge's offset instead.
    late.setContent({ range(1, 400), QList<double>(400, 18), 40, 300, {}, nullptr, 0, true }, content.scrollBridge());
    EXPECT_EQ(late.viewportOffset(), content.scrollBridge()->verticalOffset());
    // Two reports of one offset reach the observer once; an offset above the top is 0.
    int calls = 0;
    content.scrollBridge()->installOffsetObserver([&](double) { ++calls; });
    // Whatever installing the observer may have reported is discarded, so the checks below count
    // just the reports made here.
    calls = 0;
    content.scrollBridge()->report(content.scrollBridge()->verticalOffset());
    EXPECT_EQ(calls, 0);
    content.scrollBridge()->report(-40);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(content.scrollBridge()->verticalOffset(), 0);
}
