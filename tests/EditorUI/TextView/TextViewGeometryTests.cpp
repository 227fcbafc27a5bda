#include "EditorUI/TextView/EditorLineBuilder.h"
#include "EditorUI/TextView/EditorLineLayerPool.h"
#include "EditorUI/TextView/FoldMap.h"
#include "EditorUI/TextView/LineTokenIndex.h"
#include "EditorUI/TextView/LinesLayout.h"
#include "EditorUI/TextView/MonospaceLineGrid.h"

#include "EditorEngine/EditorTextDocument.h"
#include "EditorEngine/Themes/EditorThemeMode.h"

#include <QFontDatabase>

#include <gtest/gtest.h>

using namespace EditorUI;
using namespace EditorDomain;

TEST(TextViewGeometryTests, gridColumnsAndHitTesting)
{
    const MonospaceLineGrid grid { 10, 4, 10 };
    struct Column {
        QString line;
        qint64 index;
        qint64 visual;
    };
    for (const Column& c : QList<Column> { { "\tx", 1, 4 }, { "abc\tx", 4, 4 }, { "abcd\tx", 5, 8 }, { "a\tb", 2, 4 }, { "ab", 9, 2 }, { "\U0001F600x", 2, 2 } })
        EXPECT_EQ(grid.visualColumn(c.index, c.line), c.visual) << c.line.toStdString() << " @" << c.index;

    struct Hit {
        QString line;
        double x;
        qint64 index;
    };
    // x 15 is the middle of the first character: the index before it.
    for (const Hit& h : QList<Hit> { { "abc", 15, 0 }, { "abc", 16, 1 }, { "abc", 0, 0 }, { "abc", 500, 3 }, { "", 40, 0 }, { "\tb", 29, 0 }, { "\tb", 31, 1 } })
        EXPECT_EQ(grid.characterIndex(h.x, h.line), h.index) << h.line.toStdString() << " x" << h.x;
}

TEST(TextViewGeometryTests, blocksShiftRowsAndCountInLookups)
{
    LinesLayout layout;
    layout.lineHeight = 18;
    layout.lineCount = 5;
    layout.setBlocks({ { 0, 30 }, { 3, 20 } });
    EXPECT_EQ(layout.rowTop(0), 30);
    EXPECT_EQ(layout.rowTop(3), 104);
    EXPECT_EQ(layout.contentHeight(), 140);
    EXPECT_EQ(layout.row(10), 0);
    EXPECT_EQ(layout.row(95), 2);
    EXPECT_EQ(layout.row(104), 3);
    EXPECT_EQ(layout.blockHeight(3), 20);
    EXPECT_FALSE(layout.blockHeight(2));

    layout.setBlocks({ { 2, 10 }, { 2, 5 }, { 7, 0 }, { -3, 4 } });
    EXPECT_EQ(layout.blockRows, (QList<qint64> { 0, 2 }));
    EXPECT_EQ(layout.blockHeights, (QList<double> { 4, 15 }));
    EXPECT_EQ(layout.blockPrefix, (QList<double> { 0, 4, 19 }));
}

TEST(TextViewGeometryTests, visibleRangeAddsOverscanWithinTheRows)
{
    LinesLayout layout;
    layout.lineHeight = 10;
    layout.lineCount = 100;
    EXPECT_EQ(layout.visibleRange(QRectF(0, 100, 50, 200)), (std::pair<qint64, qint64> { 4, 36 }));
    EXPECT_EQ(layout.visibleRange(QRectF(0, 0, 50, 200)), (std::pair<qint64, qint64> { 0, 26 }));
    layout.lineCount = 3;
    EXPECT_EQ(layout.visibleRange(QRectF(0, 0, 50, 2000)), (std::pair<qint64, qint64> { 0, 2 }));
    layout.lineCount = 0;
    EXPECT_FALSE(layout.visibleRange(QRectF(0, 0, 50, 200)));
}

TEST(TextViewGeometryTests, foldsAndBlocksTogether)
{
    const FoldMap folds(10, { { 4, 6 } });
    EXPECT_EQ(folds.rowCount(), 7);
    EXPECT_EQ(folds.line(3), 7);
    EXPECT_EQ(folds.row(5), 2);
    EXPECT_EQ(folds.line(99), 10);
    LinesLayout layout;
    layout.lineHeight = 18;
    layout.lineCount = folds.rowCount();
    layout.setBlocks({ { 3, 18 } });
    EXPECT_EQ(layout.rowTop(folds.row(7)), 72);
    EXPECT_EQ(layout.rowTop(folds.row(3)), 36);
    EXPECT_EQ(layout.rowTop(folds.row(10)), 126);
    EXPECT_EQ(layout.contentHeight(), 144);

    const FoldMap all(3, { { 1, 3 } });
    EXPECT_EQ(all.rowCount(), 0);
    EXPECT_EQ(all.line(2), 1);
    EXPECT_EQ(all.row(3), 0);

    // A run past the text's end hides only the lines there are.
    const FoldMap past(5, { { 2, 2 }, { 4, 9 } });
    EXPECT_EQ(past.visibleLines, (QList<qint64> { 1, 3 }));
}

TEST(TextViewGeometryTests, tokensSpanningLinesAreCutPerLine)
{
    const EditorEngine::EditorTextDocument document(QStringLiteral("l1\n0123456789\nabcdef\n01234567"));
    const auto token = [](qint64 a, qint64 c, qint64 b, qint64 d) {
        EditorSyntaxToken t;
        t.kind = EditorSyntaxTokenKind::string;
        t.range.start.line = a;
        t.range.start.column = c;
        t.range.end.line = b;
        t.range.end.column = d;
        return t;
    };
    const LineTokenIndex index = LineTokenIndex::build({ token(2, 5, 4, 3), token(3, 1, 2, 1), token(0, 1, 1, 2) }, document);
    EXPECT_EQ(index.pieces(2), (QList<LineToken> { { 4, 10, EditorSyntaxTokenKind::string } }));
    EXPECT_EQ(index.pieces(3), (QList<LineToken> { { 0, 6, EditorSyntaxTokenKind::string } }));
    EXPECT_EQ(index.pieces(4), (QList<LineToken> { { 0, 2, EditorSyntaxTokenKind::string } }));
    EXPECT_TRUE(index.pieces(1).isEmpty());
}

// Pieces follow their lines through edits that add or remove lines, looked up lazily or folded in
// after many edits; lines an edit made have none.
TEST(TextViewGeometryTests, tokenPiecesFollowMovedLines)
{
    QString text;
    QList<EditorSyntaxToken> tokens;
    for (int line = 1; line <= 100; ++line) {
        text += QStringLiteral("line\n");
        EditorSyntaxToken token;
        token.kind = EditorSyntaxTokenKind::keyword;
        token.range = EditorRange(EditorPosition(line, 1), EditorPosition(line, std::min(line, 4) + 1));
        tokens.append(token);
    }
    const EditorEngine::EditorTextDocument document(text);
    const auto width = [](const LineTokenIndex& index, qint64 line) { return index.pieces(line).isEmpty() ? 0 : index.pieces(line).first().end; };
    LineTokenIndex index = LineTokenIndex::build(tokens, document);
    index.followLines(2, 2, 1); // Return on line 2: line 3 is new
    EXPECT_EQ(width(index, 2), 2);
    EXPECT_EQ(width(index, 3), 0);
    EXPECT_EQ(width(index, 4), 3);
    index.followLines(1, 4, -3); // lines 1...4 joined into line 1
    EXPECT_EQ(width(index, 1), 1);
    EXPECT_EQ(width(index, 2), 4); // the old line 4
    // Many Returns on line 1 and the deletions of those lines again: the index is folded on the way.
    for (int i = 0; i < 40; ++i)
        index.followLines(1, 1, 1);
    EXPECT_EQ(width(index, 2), 0);
    EXPECT_EQ(width(index, 42), 4);
    for (int i = 0; i < 40; ++i)
        index.followLines(1, 2, -1);
    EXPECT_EQ(width(index, 2), 4);
    EXPECT_EQ(width(index, 97), 4); // the old line 100
}

TEST(TextViewGeometryTests, longLinesAreCutWithoutSplittingACharacter)
{
    EXPECT_EQ(EditorLineBuilder::cappedText(QString(4096, u'a')).size(), 4096);
    const QString cut = EditorLineBuilder::cappedText(QString(4097, u'a'));
    EXPECT_EQ(cut.size(), 4096);
    EXPECT_EQ(cut.back(), QChar(0x2026));
    // Units 4094 and 4095 are one surrogate pair: the cut comes before it.
    const QString pair = QString(4094, u'a') + QString::fromUcs4(U"\U0001F600") + QStringLiteral("tail");
    EXPECT_EQ(EditorLineBuilder::cappedText(pair), QString(4094, u'a') + QChar(0x2026));
}

// A line past the limit is laid out only around the columns in sight: the window covers them,
// starts on a whole character, knows its visual column (tabs before it count), and its glyphs
// sit from that column on.
TEST(TextViewGeometryTests, longLinesAreLaidOutAroundTheColumnsInSight)
{
    using Window = EditorLineBuilder::Window;
    const QString plain(5'000'000, u'a');
    const QString tabbed = QStringLiteral("\t\t") + QString(100'000, u'b');
    // A surrogate pair whose low half would start a window aligned to 1024 units.
    const QString pairs = QString(3071, u'c') + QString::fromUcs4(U"\U0001F600") + QString(20'000, u'd');
    const QString marks = QString(3072, u'e') + QChar(0x0301) + QString(20'000, u'f');
    struct Case {
        const char* name;
        QString line;
        qint64 first;
        qint64 last;
        Window expected;
    };
    const Case cases[] = {
        { "a short line is whole", QStringLiteral("let a = 1"), 500, 700, { 0, 9, 0 } },
        { "the start of a long line", plain, 0, 200, { 0, 4096, 0 } },
        { "the end of a long line", plain, 4'999'800, 5'000'000, { 4'998'144, 5'000'000, 4'998'144 } },
        { "two tabs take eight columns", tabbed, 50'000, 50'200, { 48'128, 52'224, 48'134 } },
        { "never inside a surrogate pair", pairs, 4100, 4200, { 3071, 7167, 3071 } },
        { "never on a combining mark", marks, 4100, 4200, { 3071, 7167, 3071 } },
    };
    for (const Case& c : cases) {
        const Window window = EditorLineBuilder::window(c.line, c.first, c.last, 4);
        EXPECT_EQ(window, c.expected) << c.name << ": " << window.start << ".." << window.end << " at " << window.column;
        // A line known to have no tab is not walked, and gets the same window.
        if (!c.line.contains(u'\t')) {
            EXPECT_EQ(EditorLineBuilder::window(c.line, c.first, c.last, 4, false), c.expected) << c.name << " without a walk";
        }
    }

    const auto theme = EditorEngine::resolvedTheme(EditorEngine::EditorThemeMode::tokyoNight, std::nullopt);
    EditorLineBuilder builder(theme, QFontDatabase::systemFont(QFontDatabase::FixedFont), 8);
    const Window end = EditorLineBuilder::window(plain, 4'999'800, 5'000'000, 4);
    const EditorLineGlyphs glyphs = builder.build(plain, { { 4'999'990, 5'000'000, EditorSyntaxTokenKind::keyword } }, end);
    EXPECT_EQ(glyphs.layoutLength, end.end - end.start);
    EXPECT_EQ(glyphs.glyphCount, end.end - end.start) << "no ellipsis";
    EXPECT_EQ(glyphs.firstColumn, end.column);
    EXPECT_EQ(glyphs.endColumn, 5'000'000);
    qint64 keywordGlyphs = 0;
    for (const auto& run : glyphs.runs) {
        if (run.color.rgba() == theme->keywordColor().rgba()) {
            keywordGlyphs += run.glyphs.glyphIndexes().size();
            EXPECT_DOUBLE_EQ(run.glyphs.positions().front().x(), 8.0 * (4'999'990 - end.column)) << "placed from the window's column";
        }
    }
    EXPECT_EQ(keywordGlyphs, 10);
}

TEST(TextViewGeometryTests, tokenColoursLaterPiecesWin)
{
    const auto theme = EditorEngine::resolvedTheme(EditorEngine::EditorThemeMode::tokyoNight, std::nullopt);
    EditorLineBuilder builder(theme, QFontDatabase::systemFont(QFontDatabase::FixedFont), 8);
    const EditorLineGlyphs glyphs = builder.build(u"let value", { { 0, 5, EditorSyntaxTokenKind::keyword }, { 2, 4, EditorSyntaxTokenKind::string } });
    // Eight glyphs (the space draws none), in the keyword, string and plain colours.
    EXPECT_EQ(glyphs.glyphCount, 8);
    QSet<QRgb> colours;
    qint64 keywordGlyphs = 0;
    for (const auto& run : glyphs.runs) {
        colours.insert(run.color.rgba());
        if (run.color.rgba() == theme->keywordColor().rgba())
            keywordGlyphs += run.glyphs.glyphIndexes().size();
    }
    EXPECT_EQ(colours, (QSet<QRgb> { theme->keywordColor().rgba(), theme->stringColor().rgba(), theme->textForeground().rgba() }));
    EXPECT_EQ(keywordGlyphs, 3); // "l", "e" and "v"; "t" is a string
    EXPECT_TRUE(builder.build(u"", { { 0, 3, EditorSyntaxTokenKind::keyword } }).runs.empty());
}

TEST(TextViewGeometryTests, poolReusesFreedHoldersAndDropsTheirInputs)
{
    EditorLineLayerPool pool;
    for (qint64 line = 1; line <= 3; ++line) {
        pool.mounted.insert(line, pool.dequeue());
        pool.rendered.insert(line, LineRenderInput { line, 0, 0, std::nullopt, false });
    }
    pool.recycle({ 2 });
    EXPECT_EQ(pool.mounted.keys(), QList<qint64> { 2 });
    EXPECT_EQ(pool.rendered.keys(), QList<qint64> { 2 });
    EXPECT_EQ(pool.free.size(), 2u);
    pool.mounted.insert(7, pool.dequeue());
    EXPECT_EQ(pool.layerCount(), 3u);

    // An edit replaced lines 2...3 and moved the ones after them up by one: line 7 is line 6 now,
    // with its new revision; the holder of line 3 (none here) would be freed.
    pool.rendered.insert(7, LineRenderInput { 7, 5, 0, std::nullopt, false });
    const auto holder = pool.mounted.value(7);
    const auto edited = pool.mounted.value(2);
    pool.followLines(2, 3, -1, [](qint64 line) { return line * 100; });
    EXPECT_EQ(pool.mounted.keys().size(), 2);
    EXPECT_EQ(pool.mounted.value(6), holder);
    EXPECT_EQ(pool.mounted.value(2), edited);
    EXPECT_EQ(pool.rendered.value(6), (LineRenderInput { 600, 5, 0, std::nullopt, false }));
    EXPECT_EQ(pool.rendered.value(2).lineRevision, 2);
    EXPECT_EQ(pool.layerCount(), 3u);
}
