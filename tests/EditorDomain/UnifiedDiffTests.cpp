/*
 * Checks how a comparison document becomes one side of a unified diff: its text, the coloured
 * lines, the blocks of deleted lines between them, the folds and the rows that label them. Strings
 * such as "cccdd" describe a file, one letter per line for context, insertion or deletion, and
 * results are compared with numbers counted by hand. Fold and context rules are also tested on
 * their own. The later tests compare two ways to the same result: both sides in one walk against
 * separate builds, and one-pass contexts against the upward walk.
 */
#include "ComparisonFixtures.h"
#include "JsonTestSupport.h"

#include "EditorDomain/EditorComparisonUnifiedDiffBuilder.h"

#include <thread>

using namespace EditorDomain;
using namespace EditorDomainTest;
using Builder = EditorComparisonUnifiedDiffBuilder;

namespace {

EditorWidgetRow gap(qint64 anchor, qint64 lower, qint64 upper)
{
    return { anchor, EditorWidgetRow::Gap { upper - lower, { lower, upper } } };
}

EditorWidgetRow header(qint64 anchor, const QString& context = {})
{
    return { anchor, EditorWidgetRow::HunkHeader { context } };
}

std::string script(std::initializer_list<std::pair<int, char>> runs)
{
    std::string s;
    for (auto [count, op] : runs)
        s.append(static_cast<size_t>(count), op);
    return s;
}

} // namespace

TEST(UnifiedDiffProjection, HundredLineFileChangedAtLineFifty)
{
    const auto projection = Builder::build(wholeFile(script({ { 49, 'c' }, { 1, 'i' }, { 50, 'c' } })));
    ASSERT_EQ(projection.decorations.size(), 1u);
    EXPECT_EQ(projection.decorations[0].line, 50);
    EXPECT_EQ(projection.renderedRowCount, 100);
    EXPECT_EQ(projection.foldRanges, (std::vector<HalfOpenRange> { { 1, 46 }, { 53, 100 } }));
    // Gap rows come before the hunk headers. The second gap anchors at 101, one past the last
    // line, since no visible line follows it.
    EXPECT_EQ(projection.widgetRows, (std::vector<EditorWidgetRow> { gap(47, 1, 46), gap(101, 53, 100), header(1), header(47) }));
    EXPECT_EQ(projection.visibleRowCount, 8);
    EXPECT_TRUE(projection.newText.startsWith(QStringLiteral("line 1\nline 2\n")));
    EXPECT_FALSE(projection.newText.endsWith(u'\n'));
}

TEST(UnifiedDiffProjection, EmptyDeletedAndTrailingDeletionDocuments)
{
    const auto none = Builder::build(documentOf({}));
    EXPECT_EQ(none, EditorUnifiedDiffProjection::empty());

    // A deleted file: nothing projected, one block above line 1, no rows.
    const auto deleted = Builder::build(wholeFile("ddd"));
    EXPECT_EQ(deleted.newText, QString());
    ASSERT_EQ(deleted.deletionBlocks.size(), 1u);
    EXPECT_EQ(deleted.deletionBlocks[0].anchorLine, 1);
    EXPECT_EQ(deleted.deletionBlocks[0].lines, (QStringList { QStringLiteral("old 1"), QStringLiteral("old 2"), QStringLiteral("old 3") }));
    // Rendered rows are the lines of the text plus those in deletion blocks: 0 + 3 here, 3 + 2 in
    // the trailing case.
    EXPECT_EQ(deleted.renderedRowCount, 3);
    EXPECT_TRUE(deleted.widgetRows.empty());

    // Deleting the last lines anchors the block one past the last line.
    const auto trailing = Builder::build(wholeFile("cccdd"));
    ASSERT_EQ(trailing.deletionBlocks.size(), 1u);
    EXPECT_EQ(trailing.deletionBlocks[0].anchorLine, 4);
    EXPECT_EQ(trailing.renderedRowCount, 5);
    EXPECT_EQ(trailing.visibleRowCount, 5);
}

TEST(UnifiedDiffProjection, FoldRanges)
{
    struct Case {
        const char* name;
        std::vector<EditorLineDecoration> decorations;
        std::vector<EditorDeletionBlock> blocks;
        qint64 lineCount;
        std::vector<HalfOpenRange> folds;
    };
    auto at = [](qint64 line) { return EditorLineDecoration { line, EditorDiffDecorationKind::insertion, {} }; };
    const Case cases[] = {
        { "no change shows everything", {}, {}, 50, {} },
        { "no lines", { at(1) }, {}, 0, {} },
        // Anchor 10 changes lines 9 and 10, so lines 6 through 13 stay.
        { "block keeps the line above", {}, { { 10, { QStringLiteral("x") } } }, 20, { { 1, 5 }, { 13, 20 } } },
        // Kept 2..8 and 10..16 around changes at 5 and 13: line 9 alone is not folded, nor line 1.
        { "one line in the middle stays", { at(5), at(13) }, {}, 20, { { 16, 20 } } },
        // Kept 2..8 and 11..17: lines 9 and 10 fold.
        { "two lines in the middle fold", { at(5), at(14) }, {}, 20, { { 8, 10 }, { 17, 20 } } },
        { "lines 1-2 at the top stay", { at(6) }, {}, 9, {} },
        { "lines 1-3 at the top fold from 2", { at(7) }, {}, 10, { { 1, 3 } } },
        { "a block past the end keeps the last lines", {}, { { 11, { QStringLiteral("x") } } }, 10, { { 1, 6 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Builder::foldRanges(c.decorations, c.blocks, c.lineCount), c.folds);
    }
}

TEST(UnifiedDiffProjection, HunkContextLabels)
{
    const QString longName = QStringLiteral("class ") + QString(120, u'a') + QStringLiteral(" {");
    const QStringList code {
        QStringLiteral("import x"),                           // 1
        QStringLiteral("public static func run(a: Int) {"),   // 2
        QStringLiteral("    let a = 1"),                      // 3
        QStringLiteral(""),                                   // 4
        QStringLiteral("    let b = 2"),                      // 5
        QStringLiteral("\tclass Inner: Base {"),              // 6 (indented 4 by its tab)
        QStringLiteral("        var c"),                      // 7
        QStringLiteral("    struct Same {"),                  // 8
        QStringLiteral("    same indentation"),               // 9
        QStringLiteral("a b c d class E"),                    // 10 (keyword fifth)
        QStringLiteral("  x"),                                // 11
        longName,                                             // 12
        QStringLiteral("  y"),                                // 13
        QStringLiteral("   "),                                // 14
        QStringLiteral("\u2003 ## Heading two\u2003"),        // 15
        QStringLiteral("        deep"),                       // 16
        QStringLiteral("  z"),                                // 17
    };
    struct Case {
        qint64 line;
        QString context;
    };
    const Case cases[] = {
        { 0, {} },
        { 1, {} },
        { 3, QStringLiteral("public static func run(a: Int)") },
        { 5, QStringLiteral("public static func run(a: Int)") }, // the blank line 4 is skipped
        { 7, QStringLiteral("class Inner: Base") },
        { 9, QStringLiteral("public static func run(a: Int)") }, // the struct at the same indentation never counts
        { 11, QStringLiteral("public static func run(a: Int)") }, // a keyword in fifth place does not qualify
        { 13, longName.left(99) + QChar(0x2026) },
        { 15, QStringLiteral("Heading two") }, // a heading names itself
        { 16, QStringLiteral("Heading two") }, // a heading qualifies at any indentation
        { 18, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Builder::hunkContext(c.line, code, true), c.context);
    }

    // The cut counts user-perceived characters: a family emoji is one of them.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    // One family is 8 UTF-16 units: three surrogate pairs and two joiners. The label keeps 3 + 96
    // characters and adds the ellipsis, 100 in all; counting units would leave room for only 12
    // families.
    QString wide = QStringLiteral("fn ");
    for (int i = 0; i < 100; ++i)
        wide += family;
    const QString label = Builder::hunkContext(2, { wide, QStringLiteral("  body") }, false);
    EXPECT_EQ(label, QStringLiteral("fn ") + QString(family).repeated(96) + QChar(0x2026));

    // Modifiers may precede the keyword, but fifth place is too late, and case matters. Leading
    // whitespace is not skipped, so a line's indentation has to be removed before it is tested.
    EXPECT_TRUE(Builder::isDeclarationLine(QStringLiteral("public override func x()")));
    EXPECT_TRUE(Builder::isDeclarationLine(QStringLiteral("export default function(")));
    EXPECT_FALSE(Builder::isDeclarationLine(QStringLiteral("a b c d func")));
    EXPECT_FALSE(Builder::isDeclarationLine(QStringLiteral("Class Upper")));
    EXPECT_FALSE(Builder::isDeclarationLine(QStringLiteral("\tclass X")));
    // 1 + 4 + 1: a tab adds four columns wherever it stands. Advancing to the next multiple of
    // four would give 5.
    EXPECT_EQ(Builder::indentationWidth(QStringLiteral(" \t x")), 6);
}

TEST(UnifiedDiffProjection, RowsCarryTheContextOfEachVisibleStretch)
{
    // A Markdown file: the stretch after the fold sits below a second-level heading.
    std::vector<EditorComparisonLine> lines { context(1, 1, QStringLiteral("# Title")), context(2, 2, QStringLiteral("## Usage")) };
    for (int i = 3; i <= 20; ++i)
        lines.push_back(context(i, i, QStringLiteral("text %1").arg(i)));
    lines.push_back(insertion(21, QStringLiteral("added")));
    const auto projection = Builder::build(documentOf({ hunkOf(lines) }, QStringLiteral("README.md")));
    EXPECT_EQ(projection.foldRanges, (std::vector<HalfOpenRange> { { 1, 17 } }));
    EXPECT_EQ(projection.widgetRows,
        (std::vector<EditorWidgetRow> { gap(18, 1, 17), header(1, QStringLiteral("Title")), header(18, QStringLiteral("Usage")) }));

    // A view that expands the gap asks again without folds: one header, at line 1.
    EXPECT_EQ(Builder::widgetRows(documentOf({ hunkOf(lines) }, QStringLiteral("README.md")), {}),
        (std::vector<EditorWidgetRow> { header(1, QStringLiteral("Title")) }));
}

TEST(UnifiedDiffProjection, OnlyMarkdownHeadingsNameStretches)
{
    // A C file: the stretch inside main() is main's, not the include's above it.
    const QStringList c {
        QStringLiteral("#include <string.h>"),      // 1
        QStringLiteral(""),                         // 2
        QStringLiteral("int main(void) {"),         // 3
        QStringLiteral("    if (argc > 1) {"),      // 4
        QStringLiteral("        return 1;"),        // 5
        QStringLiteral("    }"),                    // 6
        QStringLiteral("    char *s = strdup(x);"), // 7
        QStringLiteral("}"),                        // 8
        QStringLiteral("static void Type::run(int a) const {"), // 9
        QStringLiteral("    x = call(a, {"),        // 10
        QStringLiteral("        y"),                // 11
    };
    struct Case {
        qint64 line;
        QString context;
    };
    const Case cases[] = {
        { 1, {} },
        { 5, QStringLiteral("int main(void)") }, // the if above is not a declaration
        { 7, QStringLiteral("int main(void)") },
        { 11, QStringLiteral("static void Type::run(int a) const") }, // an assignment of a call is not either
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.line);
        EXPECT_EQ(Builder::hunkContext(each.line, c, false), each.context);
    }
    // The same lines read as Markdown: "#include" is a heading there.
    EXPECT_EQ(Builder::hunkContext(2, c, true), QStringLiteral("include <string.h>"));
    EXPECT_EQ(Builder::hunkContext(5, c, true), QStringLiteral("int main(void)"));
    EXPECT_EQ(Builder::hunkContext(1, c, true), QStringLiteral("include <string.h>"));

    // Through a projection: a change inside main() of main.c, far below the include.
    std::vector<EditorComparisonLine> lines;
    for (qint64 i = 1; i <= c.size(); ++i)
        lines.push_back(context(i, i, c[i - 1]));
    for (qint64 i = 12; i <= 30; ++i)
        lines.push_back(context(i, i, QStringLiteral("    body();")));
    lines.insert(lines.begin() + 6, insertion(7, QStringLiteral("    added();")));
    for (qint64 i = 7; i < qint64(lines.size()); ++i) {
        if (lines[i].oldLine)
            lines[i].newLine = *lines[i].oldLine + 1;
    }
    EditorComparisonDocument document = documentOf({ hunkOf(lines) }, QStringLiteral("main.c"));
    document.right.documentID = EditorDocumentID(QStringLiteral("src/main.c"));
    EXPECT_FALSE(Builder::isMarkdown(document));
    int inside = 0;
    for (const EditorWidgetRow& row : Builder::build(document).widgetRows) {
        if (const auto* h = std::get_if<EditorWidgetRow::HunkHeader>(&row.kind); h && row.anchorLine > 1) {
            EXPECT_EQ(h->context, QStringLiteral("int main(void)")) << "row at " << row.anchorLine;
            ++inside;
        }
    }
    // Without this count the loop would pass even if no such header were found.
    EXPECT_EQ(inside, 1);
}

TEST(UnifiedDiffProjection, LeftSideIsFoldedWhereTheRightSideIs)
{
    // 30 lines; line 15 replaced, two lines inserted after 25.
    const auto document = wholeFile(script({ { 14, 'c' }, { 1, 'd' }, { 1, 'i' }, { 10, 'c' }, { 2, 'i' }, { 5, 'c' } }));
    const auto right = Builder::build(document);
    const auto left = Builder::buildLeftSide(document);

    EXPECT_EQ(right.foldRanges, (std::vector<HalfOpenRange> { { 1, 10 }, { 18, 22 }, { 30, 32 } }));
    // Right lines 2..10 and 19..22 face the same left lines; 31..32 face left 29..30.
    EXPECT_EQ(left.foldRanges, (std::vector<HalfOpenRange> { { 1, 10 }, { 18, 22 }, { 28, 30 } }));
    ASSERT_EQ(left.decorations.size(), 1u);
    EXPECT_EQ(left.decorations[0].line, 15);
    // Seen from the left the roles swap: the right side's insertions become the blocks, anchored
    // at the left line that follows them.
    ASSERT_EQ(left.deletionBlocks.size(), 2u);
    EXPECT_EQ(left.deletionBlocks[0], (EditorDeletionBlock { 16, { QStringLiteral("new 15") } }));
    EXPECT_EQ(left.deletionBlocks[1], (EditorDeletionBlock { 26, { QStringLiteral("new 26"), QStringLiteral("new 27") } }));
    EXPECT_EQ(left.renderedRowCount, 30 + 3);

    // After an insertion the faced lines shift: a fold past it maps to other numbers.
    const auto shifted = wholeFile(script({ { 2, 'c' }, { 4, 'i' }, { 20, 'c' } }));
    EXPECT_EQ(Builder::build(shifted).foldRanges, (std::vector<HalfOpenRange> { { 9, 26 } }));
    EXPECT_EQ(Builder::buildLeftSide(shifted).foldRanges, (std::vector<HalfOpenRange> { { 5, 22 } }));

    // Both sides from one walk are the two separate builds, with the lines the gap rows read.
    for (const auto& each : { document, shifted, wholeFile(script({ { 3, 'd' }, { 30, 'c' }, { 2, 'd' } })) }) {
        const auto sides = Builder::buildSideBySide(each);
        EXPECT_EQ(sides.right, Builder::build(each));
        EXPECT_EQ(sides.left, Builder::buildLeftSide(each));
        EXPECT_EQ(sides.rightLines.join(u'\n'), sides.right.newText);
        EXPECT_EQ(sides.leftLines.join(u'\n'), sides.left.newText);
        EXPECT_EQ(Builder::widgetRows(sides.right.foldRanges, sides.rightLines.size(), sides.rightLines, sides.markdown),
            Builder::widgetRows(each, sides.right.foldRanges));
        EXPECT_EQ(Builder::widgetRows(sides.left.foldRanges, sides.leftLines.size(), sides.leftLines, sides.markdown),
            Builder::widgetRows(each.reversed(), sides.left.foldRanges));
        // The left side's half run on other threads meanwhile gives the same.
        std::vector<std::thread> threads;
        // The runner starts a job and returns a function that waits for it. The waiter holds an
        // index, not a reference, because adding the second thread may move the first one within
        // the vector. Both waiters must be called before the vector goes: destroying a thread that
        // is still joinable ends the process.
        const auto handed = Builder::buildSideBySide(each, [&threads](std::function<void()> job) {
            threads.emplace_back(std::move(job));
            return std::function<void()>([&threads, at = threads.size() - 1] { threads[at].join(); });
        });
        EXPECT_EQ(threads.size(), 2u);
        EXPECT_EQ(handed.right, sides.right);
        EXPECT_EQ(handed.left, sides.left);
        EXPECT_EQ(handed.rightLines, sides.rightLines);
        EXPECT_EQ(handed.leftLines, sides.leftLines);
    }
}

TEST(UnifiedDiffProjection, PartialHunksCountPositionsInTheProjection)
{
    // Two hunks with git's default context, far from line 1: the projection holds only their
    // lines, and the decoration and the block must point at those rows.
    const auto document = documentOf({
        hunkOf({ context(40, 40, QStringLiteral("a")), deletion(41, QStringLiteral("gone")), insertion(41, QStringLiteral("new")),
            context(42, 42, QStringLiteral("b")) }),
        hunkOf({ context(90, 90, QStringLiteral("c")), insertion(91, QStringLiteral("more")) }),
    });
    const auto projection = Builder::build(document);
    EXPECT_EQ(projection.newText, QStringLiteral("a\nnew\nb\nc\nmore"));
    EXPECT_EQ(projection.decorations,
        (std::vector<EditorLineDecoration> { { 2, EditorDiffDecorationKind::insertion, {} }, { 5, EditorDiffDecorationKind::insertion, {} } }));
    EXPECT_EQ(projection.deletionBlocks, (std::vector<EditorDeletionBlock> { { 2, { QStringLiteral("gone") } } }));
    EXPECT_TRUE(projection.foldRanges.empty());

    const auto left = Builder::buildLeftSide(document);
    EXPECT_EQ(left.newText, QStringLiteral("a\ngone\nb\nc"));
    EXPECT_EQ(left.decorations, (std::vector<EditorLineDecoration> { { 2, EditorDiffDecorationKind::insertion, {} } }));
    EXPECT_EQ(left.deletionBlocks,
        (std::vector<EditorDeletionBlock> { { 3, { QStringLiteral("new") } }, { 5, { QStringLiteral("more") } } }));
}

TEST(UnifiedDiffProjection, OneSweepGivesTheContextsOfTheUpwardWalk)
{
    // The widget rows find every stretch's context in one pass; it must agree with the walk
    // upward from each line on any text.
    std::mt19937 random(7);
    const QStringList pieces { QStringLiteral("func f {"), QStringLiteral("class C"), QStringLiteral("# H"), QStringLiteral("x"),
        QStringLiteral(""), QStringLiteral("def g():"), QStringLiteral("pub fn h() {"), QStringLiteral("## Sub"), QStringLiteral("int g(int x) {") };
    std::uniform_int_distribution<int> piece(0, static_cast<int>(pieces.size()) - 1);
    std::uniform_int_distribution<int> indent(0, 3);
    for (int round = 0; round < 200; ++round) {
        QStringList lines;
        for (int i = 0; i < 40; ++i)
            lines.append(QString(indent(random) * 2, u' ') + (indent(random) == 3 ? QStringLiteral("\t") : QString()) + pieces[piece(random)]);
        std::vector<HalfOpenRange> folds;
        // An upper end is at most lower + 2 and the next lower is at least lower + 3, so the folds
        // are in order and never touch, leaving a visible stretch between them.
        for (qint64 lower = 1; lower < 40; lower += 3 + indent(random))
            folds.push_back({ lower, lower + 1 + indent(random) % 2 });
        for (const bool markdown : { true, false }) {
            for (const EditorWidgetRow& row : Builder::widgetRows(folds, lines.size(), lines, markdown)) {
                if (const auto* h = std::get_if<EditorWidgetRow::HunkHeader>(&row.kind)) {
                    // The upward walk serves as the reference. ASSERT stops the test at the first
                    // mismatch, with the round and line needed to find it.
                    ASSERT_EQ(h->context, Builder::hunkContext(row.anchorLine, lines, markdown)) << "round " << round << " line " << row.anchorLine;
                }
            }
        }
    }
}
