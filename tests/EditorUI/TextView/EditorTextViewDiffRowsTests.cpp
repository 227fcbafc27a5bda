// A diff's rows in the text view: the bands between lines (removed lines, separators, hunk and
// file headers), the tints of changed lines, the sticky header, and a click on a separator.
#include "EditorUI/TextView/EditorCoordinatorSurface.h"
#include "EditorUI/TextView/EditorTextView.h"

#include "EditorEngine/EditorTextDocument.h"
#include "EditorEngine/Themes/EditorThemeMode.h"

#include "EventLoopTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace EditorUI;
using namespace EditorEngine;
using namespace EditorDomain;
using Layer = EditorDisplayItem::Layer;

namespace {

QString numberedLines(int count)
{
    QString text;
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    return text;
}

struct DiffView {
    explicit DiffView(int lines, QSize size = { 600, 400 })
        : document(std::make_shared<EditorTextDocument>(numberedLines(lines))), view(document, resolvedTheme(EditorThemeMode::dark, std::nullopt))
    {
        view.resize(size);
        view.show();
        QCoreApplication::processEvents();
        view.onStickyHeaderChange = [this](const QString& text) { headers.append(text); };
    }
    double lh() const { return view.linesLayout().lineHeight; }
    QStringList labels(Layer layer) const
    {
        QStringList result;
        for (const EditorDisplayItem& item : view.displayList().of(layer))
            result.append(item.label);
        return result;
    }
    std::shared_ptr<EditorTextDocument> document;
    EditorTextView view;
    QStringList headers;
};

EditorWidgetRow fileHeader(qint64 line, const QString& path, qint64 added = 0, qint64 removed = 0)
{
    return { line, EditorWidgetRow::FileHeader { path, added, removed, {} } };
}
EditorWidgetRow hunk(qint64 line, const QString& context) { return { line, EditorWidgetRow::HunkHeader { context } }; }
EditorWidgetRow gap(qint64 line, qint64 hidden, HalfOpenRange expand) { return { line, EditorWidgetRow::Gap { hidden, expand } }; }

} // namespace

TEST(EditorTextViewDiffRowsTests, aBandStacksItsItemsAboveItsLineAndMovesTheRowsBelow)
{
    DiffView f(40);
    f.view.setWidgetRows({ hunk(3, QStringLiteral("fn main")), gap(3, 12, { 3, 15 }), fileHeader(3, QStringLiteral("src/app/main.c"), 3) });
    // Two blocks at one line: the later one counts.
    f.view.setDeletionBlocks({ { 3, { QStringLiteral("old") } }, { 3, { QStringLiteral("gone 1"), QStringLiteral("gone 2"), QStringLiteral("gone 3") } },
        { 9, {} } });
    const double lh = f.lh();

    ASSERT_EQ(f.view.gapItemsByRow().keys(), QList<qint64> { 2 });
    const auto& group = f.view.gapItemsByRow()[2];
    ASSERT_EQ(group.size(), 4);
    // The separator closes the file above: it never sits under the next file's header.
    EXPECT_TRUE(std::holds_alternative<EditorGapItemLayout::Separator>(group[0].kind));
    EXPECT_TRUE(std::holds_alternative<EditorGapItemLayout::FileHeader>(group[1].kind));
    EXPECT_TRUE(std::holds_alternative<EditorGapItemLayout::Header>(group[2].kind));
    EXPECT_EQ(group[3], (EditorGapItemLayout { EditorGapItemLayout::Deletions { { "gone 1", "gone 2", "gone 3" } }, 3 * lh, 3 * lh }));
    // Line 3 starts right below its six-line band; line 2 does not move.
    EXPECT_EQ(f.view.linesLayout().rowTop(2), 8 * lh);
    EXPECT_EQ(f.view.linesLayout().rowTop(1), lh);
    EXPECT_EQ(f.view.caretRect(f.document->offset(3, 1)).top(), 8 * lh);

    // Back to front: band backgrounds, their texts, then the rows.
    EXPECT_EQ(f.labels(Layer::gapText),
        (QStringList { QStringLiteral("\u22EF 12 unchanged lines \u00B7 Expand"), QStringLiteral("main.c  src/app/  +3"), QStringLiteral("fn main"),
            QStringLiteral("gone 1"), QStringLiteral("gone 2"), QStringLiteral("gone 3") }));
    const QList<EditorDisplayItem> texts = f.view.displayList().of(Layer::gapText);
    EXPECT_TRUE(texts[2].italic);
    EXPECT_TRUE(texts[3].glyphs && !texts[3].glyphs->runs.empty());
    EXPECT_EQ(texts[3].rect.top(), std::round(5 * lh + (texts[0].rect.top() - 2 * lh)));
    const QList<EditorDisplayItem> backgrounds = f.view.displayList().of(Layer::gapBackground);
    ASSERT_EQ(backgrounds.size(), 4);
    EXPECT_EQ(backgrounds[3].rect, QRectF(0, 5 * lh, backgrounds[3].rect.width(), 3 * lh));
    EXPECT_EQ(backgrounds[3].color, f.view.theme()->diffDeletionBlockBackground());
    const auto& items = f.view.displayList().items;
    const auto lastBand = std::find_if(items.rbegin(), items.rend(), [](const auto& i) { return i.layer == Layer::gapText; });
    const auto firstRow = std::find_if(items.begin(), items.end(), [](const auto& i) { return i.layer == Layer::text; });
    EXPECT_LT(items.rend() - lastBand - 1, firstRow - items.begin());

    // Removed lines left blank keep their height.
    f.view.setShowsDeletionBlockText(false);
    EXPECT_EQ(f.labels(Layer::gapText).size(), 3);
    EXPECT_EQ(f.view.linesLayout().rowTop(2), 8 * lh);
    // A removed line wider than the text widens the view.
    const double before = f.view.maxLineWidth();
    f.view.setDeletionBlocks({ { 1, { QStringLiteral("\t") + QString(300, u'x') } } });
    EXPECT_GE(f.view.maxLineWidth(), std::max(before, f.view.grid().leadingPadding + 304 * f.view.charWidth() + 24));
}

TEST(EditorTextViewDiffRowsTests, labelsOfSeparatorsAndFileHeaders)
{
    EXPECT_EQ(EditorTextView::separatorLabel(1), QStringLiteral("\u22EF 1 unchanged line \u00B7 Expand"));
    EXPECT_EQ(EditorTextView::separatorLabel(0), QStringLiteral("\u22EF 0 unchanged lines \u00B7 Expand"));
    const auto theme = resolvedTheme(EditorThemeMode::dark, std::nullopt);
    struct Case {
        EditorGapItemLayout::FileHeader header;
        QStringList texts;
    };
    const QList<Case> cases {
        { { "src/app/main.c", 3, 0, {} }, { "main.c", "  src/app/", "  +3" } },
        { { "src/app/main.c", 0, 2, {} }, { "main.c", "  src/app/", QStringLiteral("  \u22122") } },
        { { "main.c", 3, 2, "binary" }, { "main.c", "  +3", QStringLiteral(" \u22122"), "   binary" } },
        { { "dir/", 0, 0, {} }, { "", "  dir/" } },
    };
    for (const Case& c : cases) {
        QStringList texts;
        for (const auto& span : EditorTextView::fileHeaderSpans(c.header, *theme))
            texts.append(span.text);
        EXPECT_EQ(texts, c.texts) << c.header.path.toStdString();
    }
    const auto spans = EditorTextView::fileHeaderSpans({ "a/b.c", 1, 1, "n" }, *theme);
    EXPECT_NEAR(spans[1].color.alphaF(), 0.5, 0.01);
    EXPECT_EQ(spans[2].color, EditorColor(SystemColor::green).resolved());
    EXPECT_EQ(spans[3].color, EditorColor(SystemColor::red).resolved());
}

TEST(EditorTextViewDiffRowsTests, theStickyHeaderNamesTheFileAndHunkAtTheTop)
{
    DiffView f(200, { 600, 180 });
    const double lh = f.lh();
    f.view.setWidgetRows({ fileHeader(5, QStringLiteral("src/a.c")), hunk(5, QStringLiteral("fn one")), hunk(40, QString()), fileHeader(80, QStringLiteral("b.c")) });
    // Above the first header: none.
    EXPECT_TRUE(f.view.displayList().of(Layer::stickyHeaderText).isEmpty());
    EXPECT_TRUE(f.headers.isEmpty());

    // Band of line 5: file header at 4 lh, hunk header at 5 lh; line 5 at 6 lh.
    f.view.scrollTo(QPointF(0, 4 * lh));
    EXPECT_EQ(f.view.activeStickyHeader(), QStringLiteral("a.c"));
    f.view.scrollTo(QPointF(0, 5 * lh + 0.5));
    EXPECT_EQ(f.view.activeStickyHeader(), QStringLiteral("a.c \u00B7 fn one"));
    const auto text = f.view.displayList().of(Layer::stickyHeaderText);
    ASSERT_EQ(text.size(), 1);
    EXPECT_EQ(text[0].label, QStringLiteral("a.c \u00B7 fn one"));
    EXPECT_EQ(f.view.displayList().of(Layer::stickyHeaderBackground)[0].rect.top(), f.view.scrollOffset().y());

    // 5 points above the next header, the current one is pushed up by it.
    const double nextTop = f.view.linesLayout().rowTop(f.view.foldMap().row(40)) - lh;
    f.view.scrollTo(QPointF(0, nextTop - 5));
    EXPECT_EQ(f.view.activeStickyHeader(), QStringLiteral("a.c \u00B7 fn one"));
    EXPECT_EQ(f.view.displayList().of(Layer::stickyHeaderBackground)[0].rect.top(), nextTop - lh);
    // A hunk without context is named after its file alone.
    f.view.scrollTo(QPointF(0, nextTop));
    EXPECT_EQ(f.view.activeStickyHeader(), QStringLiteral("a.c"));

    f.view.scrollTo(QPointF(0, 0));
    EXPECT_EQ(f.headers, (QStringList { "a.c", QStringLiteral("a.c \u00B7 fn one"), "a.c", "" }));
    // The sticky band is drawn over the rows and under the line numbers.
    f.view.setGutter(34, {});
    f.view.scrollTo(QPointF(0, 4 * lh));
    const auto& items = f.view.displayList().items;
    const auto index = [&](Layer layer) { return std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.layer == layer; }) - items.begin(); };
    EXPECT_LT(index(Layer::text), index(Layer::stickyHeaderBackground));
    EXPECT_LT(index(Layer::stickyHeaderText), index(Layer::gutter));
}

TEST(EditorTextViewDiffRowsTests, aFilesLastGapStaysAboveTheNextFilesHeader)
{
    // app.py shows lines 1-10 and hides the rest behind its last gap, anchored where conf.json
    // starts (line 11), in the same row as conf.json's header and first hunk.
    DiffView f(60, { 600, 120 });
    const double lh = f.lh();
    f.view.setWidgetRows({ fileHeader(1, QStringLiteral("app.py")), fileHeader(11, QStringLiteral("conf.json")), hunk(11, QStringLiteral("settings")),
        gap(11, 40, { 10, 50 }) });
    const double bandTop = f.view.linesLayout().rowTop(f.view.foldMap().row(11)) - 3 * lh;
    // On the gap: it is app.py's, the header above it says so.
    f.view.scrollTo(QPointF(0, bandTop));
    EXPECT_EQ(f.view.activeStickyHeader(), QStringLiteral("app.py"));
    const auto gapText = f.view.displayList().of(Layer::gapText);
    ASSERT_FALSE(gapText.isEmpty());
    EXPECT_EQ(gapText[0].label, QStringLiteral("\u22EF 40 unchanged lines \u00B7 Expand"));
    const auto conf = std::find_if(gapText.begin(), gapText.end(), [](const auto& item) { return item.label.startsWith(QStringLiteral("conf.json")); });
    ASSERT_NE(conf, gapText.end());
    EXPECT_EQ(conf->rect.top() - gapText[0].rect.top(), lh);
    // Past the gap: conf.json's header is at the top, with nothing of app.py under it.
    f.view.scrollTo(QPointF(0, bandTop + lh));
    EXPECT_EQ(f.view.activeStickyHeader(), QStringLiteral("conf.json"));
    for (const EditorDisplayItem& item : f.view.displayList().of(Layer::gapText))
        EXPECT_FALSE(item.label.contains(QStringLiteral("unchanged"))) << item.rect.top();
}

TEST(EditorTextViewDiffRowsTests, aClickOnASeparatorExpandsItAndNothingElse)
{
    DiffView f(30);
    f.view.setEditable(false);
    f.view.setWidgetRows({ gap(4, 7, { 3, 10 }), hunk(4, QStringLiteral("ctx")) });
    std::optional<HalfOpenRange> expanded;
    f.view.onExpandGap = [&](const HalfOpenRange& range) { expanded = range; };
    f.view.setSelection(2, 2, false);
    const double lh = f.lh();
    // The separator is the first lh of line 4's band; the hunk header the second.
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, QPoint(40, int(3 * lh + lh / 2)));
    ASSERT_TRUE(expanded);
    EXPECT_EQ(*expanded, (HalfOpenRange { 3, 10 }));
    EXPECT_EQ(f.view.selectionModel().head, 2);
    expanded.reset();
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, QPoint(40, int(4 * lh + lh / 2)));
    EXPECT_FALSE(expanded);
    EXPECT_NE(f.view.selectionModel().head, 2);
}

TEST(EditorTextViewDiffRowsTests, changedLinesAndStretchesAreTinted)
{
    DiffView f(10);
    f.view.setLineDecorations({ { 2, EditorDiffDecorationKind::insertion, { EditorColumnRange(1, 3), EditorColumnRange(4, 4), EditorColumnRange(50, 60) } },
        { 3, EditorDiffDecorationKind::deletion, {} }, { 3, EditorDiffDecorationKind::insertion, {} } });
    const auto rects = f.view.displayList().of(Layer::diffDecoration);
    ASSERT_EQ(rects.size(), 3);
    const auto theme = f.view.theme();
    EXPECT_EQ(rects[0].color, theme->diffInsertedLineBackground());
    EXPECT_EQ(rects[0].rect.left(), 0);
    EXPECT_EQ(rects[1].color, theme->diffInsertedTextBackground());
    EXPECT_EQ(rects[1].rect, QRectF(f.view.grid().x(1), f.lh(), 2 * f.view.charWidth(), f.lh()));
    // The later decoration of a line wins.
    EXPECT_EQ(rects[2].color, theme->diffInsertedLineBackground());
    EXPECT_EQ(rects[2].line, 3);
}

// The coordinator's rows reach the view through the surface, and what the view reports comes back.
TEST(EditorTextViewDiffRowsTests, theSurfacePushesDiffRowsByRevisionAndReportsBack)
{
    EditorCoordinator coordinator(numberedLines(100), EditorDocumentDescriptor::file(QStringLiteral("/tmp/d.c")), EditorThemeMode::dark, false);
    std::optional<HalfOpenRange> expanded;
    coordinator.onExpandGap = [&](const HalfOpenRange& range) { expanded = range; };
    EditorCoordinatorSurface surface(&coordinator);
    surface.resize(500, 200);
    surface.show();
    coordinator.setWidgetRows({ fileHeader(1, QStringLiteral("src/d.c"), 2, 1), gap(2, 4, { 1, 5 }) });
    coordinator.setDeletionBlocks({ { 2, { QStringLiteral("removed") } } });
    coordinator.setLineDecorations({ { 2, EditorDiffDecorationKind::insertion, {} } });
    Testing::drainPostedEvents();
    EditorTextView* view = surface.textView();
    EXPECT_EQ(view->gapItemsByRow().size(), 2);
    EXPECT_EQ(view->displayList().of(Layer::diffDecoration).size(), 1);
    EXPECT_EQ(coordinator.stickyHeaderDiagnostic(), QStringLiteral("d.c"));

    // The header, line 1, then the gap above the removed line.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(40, int(view->linesLayout().lineHeight * 2.5)));
    ASSERT_TRUE(expanded);
    EXPECT_EQ(*expanded, (HalfOpenRange { 1, 5 }));
    coordinator.setShowsDeletionBlockText(false);
    Testing::drainPostedEvents();
    EXPECT_FALSE(view->showsDeletionBlockText());
}
