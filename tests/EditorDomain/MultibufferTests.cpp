/*
 * Checks how several file comparisons are joined into one text with combined line numbers, and
 * when a file is collapsed instead of shown. The two helpers make synthetic documents, which go
 * either to the size policy alone or through the builder. Builder results are compared with
 * hand-counted numbers: line n of a file must appear at n plus the lines of the files before it,
 * in decorations, deletion blocks, folds and widget rows alike. The last test feeds the offset map
 * directly, without a builder.
 */
#include "ComparisonFixtures.h"
#include "JsonTestSupport.h"

#include "EditorDomain/EditorComparisonUnifiedDiffBuilder.h"
#include "EditorDomain/MultibufferBigFilePolicy.h"
#include "EditorDomain/MultibufferModel.h"

using namespace EditorDomain;
using namespace EditorDomainTest;
using Policy = MultibufferBigFilePolicy;
using Reason = Policy::Reason;

namespace {

// Makes one hunk of identical insertions numbered from 1, so that row count and bytes per row can
// be set separately to reach one threshold at a time.
EditorComparisonDocument rows(int count, const QString& text, const QString& title = QStringLiteral("rows"))
{
    std::vector<EditorComparisonLine> lines;
    for (int i = 1; i <= count; ++i)
        lines.push_back(insertion(i, text));
    return documentOf({ hunkOf(std::move(lines)) }, title);
}

// Takes the document by value, so the caller's copy keeps its ID. The headers and the offset map
// are expected to name files by this right-side ID.
EditorComparisonDocument withPath(EditorComparisonDocument document, const char* path)
{
    document.right.documentID = EditorDocumentID(QString::fromUtf8(path));
    return document;
}

} // namespace

TEST(MultibufferBigFilePolicy, ThresholdsInTheirOrder)
{
    struct Case {
        const char* name;
        EditorComparisonDocument document;
        std::optional<Reason> reason;
        const char16_t* label;
    };
    // The flag and the counts are both set, and three rows would be few enough to show, so this
    // case pins that the flag is tested first.
    auto binary = rows(3, QStringLiteral("x"));
    binary.isBinary = true;
    binary.collapsedChangeCounts = EditorComparisonDocument::ChangeCounts { 1, 1 };
    auto counted = documentOf({});
    counted.collapsedChangeCounts = EditorComparisonDocument::ChangeCounts { 1200, 300 };
    // 50,000 lines with three of them changed: 50,003 rows, the removed lines among them.
    auto changedInThree = rows(50'000, QStringLiteral("x"));
    for (int i = 0; i < 3; ++i)
        changedInThree.hunks[0].lines.push_back(deletion(i + 1, QStringLiteral("old")));
    auto metadataOnly = rows(10'000, QStringLiteral("x"));
    metadataOnly.hunks[0].lines.push_back(metadata(QStringLiteral("\\ No newline at end of file")));

    // The figures in the reasons show where the policy stops. The 3,000 rows of 601 bytes total
    // 1,803,000, yet 1,500,096 is reported: the running sum at the row that crosses the limit. A
    // single row is measured without its newline, 60,000 and not 60,001, and exactly 50,000 bytes
    // still pass.
    const Case cases[] = {
        { "binary wins over counts", binary, Reason { Reason::Binary {} }, u"binary file \u2014 collapsed" },
        { "producer's counts", counted, Reason { Reason::CollapsedLarge { 1500 } }, u"very large file (1,500 lines) \u2014 collapsed" },
        { "10,000 rows are shown", rows(10'000, QStringLiteral("x")), std::nullopt, nullptr },
        { "metadata rows do not count", metadataOnly, std::nullopt, nullptr },
        { "10,001 rows", rows(10'001, QStringLiteral("x")), Reason { Reason::TooManyLines { 10'001 } },
            u"very large file (10,001 lines) \u2014 collapsed" },
        { "the file's own length, without its removed lines", changedInThree, Reason { Reason::TooManyLines { 50'000 } },
            u"very large file (50,000 lines) \u2014 collapsed" },
        // 601 bytes a row: 2,495 rows make 1,499,495 bytes, the 2,496th 1,500,096.
        { "bytes cross at row 2,496", rows(3'000, QString(600, u'a')), Reason { Reason::TooLarge { 1'500'096 } },
            u"very large file (1.5 MB) \u2014 collapsed" },
        { "a 60,000-byte row", rows(1, QString(60'000, u'a')), Reason { Reason::Minified { 60'000 } },
            u"generated or minified file \u2014 collapsed" },
        // Bytes are UTF-8: 25,001 two-byte letters are 50,002 bytes.
        { "UTF-8 bytes, not UTF-16 units", rows(1, QString(25'001, QChar(0xE9))), Reason { Reason::Minified { 50'002 } }, nullptr },
        { "a row of exactly 50,000 bytes", rows(1, QString(50'000, u'a')), std::nullopt, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reason = Policy::evaluate(c.document);
        EXPECT_EQ(reason, c.reason);
        if (reason && c.label) {
            EXPECT_EQ(reason->label(), QString::fromUtf16(c.label));
        }
    }
    // 1,650,000 bytes are 1.65 million, and the label must read 1.6, not 1.7.
    EXPECT_EQ((Reason { Reason::TooLarge { 1'650'000 } }).label(), QStringLiteral("very large file (1.6 MB) \u2014 collapsed"));
}

TEST(MultibufferBuilder, EmptyAndCollapsedFiles)
{
    EXPECT_EQ(MultibufferBuilder::build({}, false), MultibufferModel::empty());

    // No counts are supplied here, so the header's 2 added and 1 removed must be counted from the
    // lines even though the file is collapsed.
    auto binary = documentOf({ hunkOf({ insertion(1, QStringLiteral("a")), insertion(2, QStringLiteral("b")), deletion(1, QStringLiteral("c")) }) },
        QStringLiteral("logo.png"));
    binary.isBinary = true;
    auto counted = documentOf({ hunkOf({ insertion(1, QStringLiteral("never read")) }) }, QStringLiteral("big.js"));
    counted.collapsedChangeCounts = EditorComparisonDocument::ChangeCounts { 1200, 300 };
    const auto model = MultibufferBuilder::build({ binary, counted }, false);

    EXPECT_EQ(model.text, QString());
    EXPECT_TRUE(model.decorations.empty());
    ASSERT_EQ(model.widgetRows.size(), 2u);
    EXPECT_EQ(model.widgetRows[0], (EditorWidgetRow { 1, EditorWidgetRow::FileHeader { QStringLiteral("logo.png"), 2, 1, QStringLiteral("binary file \u2014 collapsed") } }));
    EXPECT_EQ(model.widgetRows[1],
        (EditorWidgetRow { 1, EditorWidgetRow::FileHeader { QStringLiteral("big.js"), 1200, 300, QStringLiteral("very large file (1,500 lines) \u2014 collapsed") } }));
    ASSERT_EQ(model.excerpts.size(), 2u);
    EXPECT_EQ(model.excerpts[0].lineCount, 0);
    EXPECT_EQ(model.excerpts[0].projection, EditorUnifiedDiffProjection::empty());
    EXPECT_EQ(model.excerpts[0].lineRange(), std::nullopt);
}

TEST(MultibufferBuilder, FilesFollowOneAnotherInCombinedNumbering)
{
    const auto first = withPath(wholeFile("ccicc"), "file:///a");  // 5 lines, line 3 added
    const auto deleted = withPath(wholeFile("dd"), "file:///gone"); // no lines, a block of 2
    const auto second = withPath(wholeFile("cdci"), "file:///b");   // 3 lines, a block above line 2, line 3 added
    const auto model = MultibufferBuilder::build({ first, deleted, second }, false);

    // 5 + 0 + 3 lines. The deleted file must leave no blank line between its neighbours, or later
    // numbers would be off by one.
    EXPECT_EQ(model.text.split(u'\n').size(), 8);
    EXPECT_EQ(model.text, QStringLiteral("line 1\nline 2\nnew 3\nline 3\nline 4\nline 1\nline 3\nnew 3"));
    std::vector<qint64> decorated;
    for (const auto& d : model.decorations)
        decorated.push_back(d.line);
    EXPECT_EQ(decorated, (std::vector<qint64> { 3, 8 }));
    EXPECT_EQ(model.deletionBlocks,
        (std::vector<EditorDeletionBlock> { { 6, { QStringLiteral("old 1"), QStringLiteral("old 2") } }, { 7, { QStringLiteral("old 2") } } }));

    std::vector<std::pair<qint64, QString>> headers;
    for (const auto& row : model.widgetRows) {
        if (const auto* file = std::get_if<EditorWidgetRow::FileHeader>(&row.kind))
            headers.emplace_back(row.anchorLine, file->path);
    }
    EXPECT_EQ(headers, (std::vector<std::pair<qint64, QString>> { { 1, QStringLiteral("file:///a") }, { 6, QStringLiteral("file:///gone") },
                           { 6, QStringLiteral("file:///b") } }));
    // Each file's own rows follow its header, moved by the lines before it.
    EXPECT_EQ(model.widgetRows[1], (EditorWidgetRow { 1, EditorWidgetRow::HunkHeader {} }));
    // Index 4 holds because the deleted file contributes a file header and nothing else: two rows
    // for the first file, one for the deleted one, then the last file's two headers.
    EXPECT_EQ(model.widgetRows[4], (EditorWidgetRow { 6, EditorWidgetRow::HunkHeader {} }));

    EXPECT_EQ(model.excerpts[1].lineStart, 6);
    EXPECT_EQ(model.excerpts[1].lineCount, 0);
    EXPECT_EQ(model.excerpts[2].lineRange(), (std::pair<qint64, qint64> { 6, 8 }));
    // The stored projection keeps the file's own numbering; only the combined lists are shifted.
    EXPECT_EQ(model.excerpts[2].projection, EditorComparisonUnifiedDiffBuilder::build(second));

    const auto& map = model.offsetMap;
    EXPECT_EQ(map.location(6), (std::pair { QStringLiteral("file:///b"), qint64(1) }));
    EXPECT_EQ(map.location(5), (std::pair { QStringLiteral("file:///a"), qint64(5) }));
    EXPECT_EQ(map.location(9), std::nullopt);
    EXPECT_EQ(map.location(0), std::nullopt);
    EXPECT_EQ(map.line(QStringLiteral("file:///a"), 6), std::nullopt);
    EXPECT_EQ(map.line(QStringLiteral("file:///b"), 3), 8);
    EXPECT_EQ(map.line(QStringLiteral("file:///gone"), 1), std::nullopt);
}

TEST(MultibufferBuilder, FoldsAndGapsMoveWithTheirFile)
{
    const auto small = withPath(wholeFile("ci"), "file:///s");
    std::string twentyThenInsert(21, 'c');
    twentyThenInsert.back() = 'i';
    const auto large = withPath(wholeFile(twentyThenInsert), "file:///l");
    const auto model = MultibufferBuilder::build({ small, large }, false);
    // The large file folds its lines 2..17 (hidden 16): moved by the small file's 2 lines.
    EXPECT_EQ(model.foldRanges, (std::vector<HalfOpenRange> { { 3, 19 } }));
    // The shift applies twice in a gap row: its anchor goes from 18 to 20, and the range inside it
    // from {1, 17} to {3, 19}.
    EXPECT_NE(std::find(model.widgetRows.begin(), model.widgetRows.end(), EditorWidgetRow { 20, EditorWidgetRow::Gap { 16, { 3, 19 } } }),
        model.widgetRows.end());

    // Reversed: the same text and colours, folded by the left side's changes.
    const auto reversed = MultibufferBuilder::build({ small, large }, true);
    EXPECT_EQ(reversed.text, model.text);
    EXPECT_EQ(reversed.decorations, model.decorations);
    // The left side of the reversed document is the original right side, so the text agrees while
    // the folds are placed by the other side's changes.
    EXPECT_EQ(reversed.excerpts[1].projection, EditorComparisonUnifiedDiffBuilder::buildLeftSide(large.reversed()));
}

TEST(MultibufferOffsetMap, SortsStablyAndAnswersFromTheFirstFittingEntry)
{
    // The numbers are the first combined line and the line count: b covers 4 to 8, the second a
    // covers 9 to 18, and e covers nothing. Both b and e start at 4, so they must keep their given
    // order.
    const MultibufferOffsetMap map({ { QStringLiteral("b"), 4, 5 }, { QStringLiteral("a"), 1, 3 }, { QStringLiteral("e"), 4, 0 },
        { QStringLiteral("a"), 9, 10 } });
    std::vector<QString> order;
    for (const auto& entry : map.entries)
        order.push_back(entry.fileID);
    EXPECT_EQ(order, (std::vector<QString> { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("e"), QStringLiteral("a") }));
    // Two entries share the path "a": the first long enough answers.
    EXPECT_EQ(map.line(QStringLiteral("a"), 2), 2);
    // The first a has only 3 lines, so the second answers: 9 + 7 - 1 = 15.
    EXPECT_EQ(map.line(QStringLiteral("a"), 7), 15);
    EXPECT_EQ(map.line(QStringLiteral("a"), 0), std::nullopt);
    EXPECT_EQ(map.location(4), (std::pair { QStringLiteral("b"), qint64(1) }));
    EXPECT_EQ(map.location(18), (std::pair { QStringLiteral("a"), qint64(10) }));
}
