/*
 * Checks the comparison documents in three ways: reversing them, moving them to and from JSON, and
 * laying them out as two aligned columns. Hand-written cases pin exact results, and seeded random
 * documents check properties that must hold for any input, such as double reversal giving back the
 * original. goldenBundle serves both the reversal test and the JSON test, where it has to agree
 * with a data file. The remaining small value types are tested together for their constructors,
 * equality and JSON keys.
 */
#include "ComparisonFixtures.h"
#include "JsonTestSupport.h"

#include "EditorDomain/EditorAlignedComparison.h"
#include "EditorDomain/EditorComparisonBundle.h"
#include "EditorDomain/EditorComparisonRequest.h"
#include "EditorDomain/EditorDeletionBlock.h"
#include "EditorDomain/EditorWidgetRow.h"
#include "EditorDomain/EditorDiffViewMode.h"
#include "EditorDomain/EditorSectionReveal.h"

#include <QFile>

using namespace EditorDomain;
using namespace EditorDomainTest;
using Kind = DecodingError::Kind;

namespace {

// The data directory is a macro that must expand to a string literal, because it is joined to "/"
// at compile time. A fatal ASSERT cannot be used in a function that returns a value, so a missing
// file is only recorded here and reading goes on.
QByteArray readData(const char* name)
{
    QFile file(QStringLiteral(EDITOR_DOMAIN_TEST_DATA "/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// This has to match comparison-bundle.json field by field, so a change to one needs the same
// change in the other. The three documents cover a text change with all four line kinds, a binary
// file without hunks, and a file that has only change counts.
EditorComparisonBundle goldenBundle()
{
    auto modified = documentOf({ hunkOf({ context(1, 1, QStringLiteral("a")), deletion(2, QStringLiteral("b")),
                                             insertion(2, QStringLiteral("B \U0001F600")), metadata(QStringLiteral("\\ No newline at end of file")) },
        QStringLiteral("@@ -1,2 +1,2 @@")) },
        QStringLiteral("src/a.txt"));
    // The header is plain text to hunkOf, which derives no ranges from it, so they are set by
    // hand.
    modified.hunks[0].oldRange = { 1, 2 };
    modified.hunks[0].newRange = { 1, 2 };
    modified.left = { QStringLiteral("HEAD"), QStringLiteral("a\nb"), EditorDocumentID(QStringLiteral("git://HEAD/src/a.txt")), std::nullopt };
    modified.right = { QStringLiteral("Working Tree"), QStringLiteral("a\nB \U0001F600"), EditorDocumentID(QStringLiteral("file:///r/src/a.txt")),
        EditorDocumentID(QStringLiteral("file:///r/src/a.txt")) };

    auto binary = documentOf({}, QStringLiteral("logo.png"));
    binary.isBinary = true;
    auto counted = documentOf({}, QStringLiteral("big.min.js"));
    counted.collapsedChangeCounts = EditorComparisonDocument::ChangeCounts { 1200, 300 };
    return { QStringLiteral("bundle-1"), QStringLiteral("All Changes"), { modified, binary, counted } };
}

} // namespace

TEST(EditorComparisonModel, ReversalSwapsEverySide)
{
    auto document = goldenBundle().documents[0];
    // The golden document has no counts of its own; 3 and 5 differ so that the swap can be seen.
    document.collapsedChangeCounts = EditorComparisonDocument::ChangeCounts { 3, 5 };
    const auto reversed = document.reversed();
    EXPECT_EQ(reversed.left, document.right);
    EXPECT_EQ(reversed.right, document.left);
    // The header is carried over as it stands, even though the ranges beside it change places.
    EXPECT_EQ(reversed.hunks[0].header, document.hunks[0].header);
    EXPECT_EQ(reversed.hunks[0].oldRange, document.hunks[0].newRange);
    const auto& lines = reversed.hunks[0].lines;
    EXPECT_EQ(lines[1].kind, EditorComparisonLineKind::insertion);
    EXPECT_EQ(lines[1].newLine, 2);
    EXPECT_EQ(lines[1].oldLine, std::nullopt);
    EXPECT_EQ(lines[2].kind, EditorComparisonLineKind::deletion);
    EXPECT_EQ(lines[3].kind, EditorComparisonLineKind::metadata);
    EXPECT_EQ(reversed.collapsedChangeCounts, (EditorComparisonDocument::ChangeCounts { 5, 3 }));

    const auto empty = documentOf({});
    EXPECT_TRUE(empty.reversed().hunks.empty());

    // Random documents also have lines whose numbers do not fit their kind, so the round trip
    // holds only if both numbers are swapped whatever the kind is.
    std::mt19937 random(11);
    for (int i = 0; i < 300; ++i) {
        const auto any = randomDocument(random);
        ASSERT_EQ(any.reversed().reversed(), any) << i;
    }
}

TEST(EditorComparisonModel, SmallValues)
{
    // An end before the start is raised to the start, so 8 and 3 give an empty range at 8 rather
    // than a swapped one.
    EXPECT_EQ(EditorColumnRange(8, 3).end, 8);
    EXPECT_EQ(EditorColumnRange(2, 5).end, 5);
    auto decoded = decodeJson<EditorColumnRange>(json(R"({"start":8,"end":3})"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->end, 3); // decoding takes the values as they stand

    // The token takes part in equality, so a second reveal of the same path with a new token is a
    // different value from the first.
    const QUuid token = QUuid::createUuid();
    EXPECT_NE((EditorSectionReveal { QStringLiteral("p"), token }), (EditorSectionReveal { QStringLiteral("p"), QUuid::createUuid() }));
    EXPECT_EQ((EditorSectionReveal { QStringLiteral("p"), token }), (EditorSectionReveal { QStringLiteral("p"), token }));

    expectRoundTrip(EditorDiffViewMode::sideBySide, R"("sideBySide")");
    EXPECT_EQ(rawValue(EditorDiffViewMode::sideBySide), QStringLiteral("sideBySide"));
    EXPECT_EQ(title(EditorDiffViewMode::sideBySide), QStringLiteral("Side by Side"));
    EXPECT_EQ(systemImage(EditorDiffViewMode::unified), QStringLiteral("doc.text"));
    // The order of the cases is part of the check, not just their presence.
    EXPECT_EQ(allCases<EditorDiffViewMode>(), (std::array { EditorDiffViewMode::unified, EditorDiffViewMode::sideBySide }));

    const EditorWidgetRow gap { 3, EditorWidgetRow::Gap { 2, { 1, 3 } } };
    const EditorWidgetRow file { 1, EditorWidgetRow::FileHeader { QStringLiteral("p"), 1, 2, {} } };
    // A gap row is no header at all, while a file header counts as a header but not as a hunk
    // header.
    EXPECT_FALSE(gap.isHeader());
    EXPECT_TRUE(file.isHeader());
    EXPECT_FALSE(file.isHunkHeader());

    auto document = documentOf({});
    // The right side wins when it has an id, the left one is the fallback, and with neither the
    // result is empty.
    EXPECT_EQ(document.preferredDocumentID(), std::nullopt);
    document.left.documentID = EditorDocumentID(QStringLiteral("l"));
    EXPECT_EQ(document.preferredDocumentID(), EditorDocumentID(QStringLiteral("l")));
    document.right.documentID = EditorDocumentID(QStringLiteral("r"));
    EXPECT_EQ(document.preferredDocumentID(), EditorDocumentID(QStringLiteral("r")));

    // The literals pin the JSON key names, so renaming a key in the coding breaks the test even if
    // reading and writing still agree with each other.
    expectRoundTrip(EditorComparisonRequest { QStringLiteral("c"), QStringLiteral("t"), QStringLiteral("HEAD"), QStringLiteral("Working Tree") },
        R"({"id":"c","title":"t","leftTitle":"HEAD","rightTitle":"Working Tree"})");
    expectRoundTrip(EditorLineDecoration { 4, EditorDiffDecorationKind::deletion, { EditorColumnRange(1, 2) } },
        R"({"line":4,"kind":"deletion","inlineRanges":[{"start":1,"end":2}]})");
    expectRoundTrip(EditorDeletionBlock { 2, { QStringLiteral("x") } }, R"({"anchorLine":2,"lines":["x"]})");
}

TEST(EditorComparisonModel, GoldenBundleRoundTrips)
{
    const auto golden = json(readData("comparison-bundle.json").constData());
    const auto bundle = goldenBundle();
    // Both sides go through the same compact form, so the layout of the data file does not matter.
    // Decoding is compared separately because a field dropped on reading would not show up in the
    // encoded text.
    EXPECT_EQ(compact(toJson(bundle)), compact(golden));
    auto decoded = decodeJson<EditorComparisonBundle>(golden);
    ASSERT_TRUE(decoded) << decoded.error().description().toStdString();
    EXPECT_EQ(*decoded, bundle);
}

TEST(EditorComparisonModel, BrokenInputs)
{
    // Each entry gives the input, the kind of error, the path to the failing value and a piece of
    // the message. Array elements appear in the path as "Index 0". The cases also fix how strict
    // decoding is: "Insertion" with a capital is no known kind, and 0 is not accepted for a Bool.
    const BrokenInput documents[] = {
        { R"({"id":"d","title":"t","left":{"title":"L","text":""},"right":{"title":"R","text":""},"hunks":[]})", Kind::keyNotFound, "isBinary", "\"isBinary\"" },
        { R"({"id":"d","title":"t","left":{"title":"L"},"right":{"title":"R","text":""},"hunks":[],"isBinary":false})", Kind::keyNotFound, "left.text",
            "\"text\"" },
        { R"({"id":"d","title":"t","left":{"title":"L","text":""},"right":{"title":"R","text":"","documentID":{}},"hunks":[],"isBinary":false})",
            Kind::typeMismatch, "right.documentID", "String" },
        { R"({"id":"d","title":"t","left":{"title":"L","text":""},"right":{"title":"R","text":""},"isBinary":false,
             "hunks":[{"id":"h","header":"@@","oldRange":{"start":1,"end":1},"newRange":{"start":1,"end":1},
                       "lines":[{"id":"l","kind":"Insertion","text":"x"}]}]})",
            Kind::dataCorrupted, "hunks.Index 0.lines.Index 0.kind", "Insertion" },
        { R"({"id":"d","title":"t","left":{"title":"L","text":""},"right":{"title":"R","text":""},"isBinary":false,
             "hunks":[{"id":"h","header":"@@","oldRange":{"start":1},"newRange":{"start":1,"end":1},"lines":[]}]})",
            Kind::keyNotFound, "hunks.Index 0.oldRange.end", "\"end\"" },
        { R"({"id":"d","title":"t","left":{"title":"L","text":""},"right":{"title":"R","text":""},"hunks":[],"isBinary":0})", Kind::typeMismatch,
            "isBinary", "Bool" },
        { R"({"id":"d","title":"t","left":{"title":"L","text":""},"right":{"title":"R","text":""},"hunks":[],"isBinary":false,
             "collapsedChangeCounts":{"added":1}})",
            Kind::keyNotFound, "collapsedChangeCounts.removed", "\"removed\"" },
    };
    for (const auto& input : documents)
        expectDecodingFails<EditorComparisonDocument>(input);

    // Absent optionals decode as absent.
    auto minimal = decodeJson<EditorComparisonDocument>(
        json(R"({"id":"d","title":"t","left":{"title":"L","text":""},"right":{"title":"R","text":""},"hunks":[],"isBinary":false})"));
    ASSERT_TRUE(minimal);
    EXPECT_EQ(minimal->collapsedChangeCounts, std::nullopt);
    EXPECT_EQ(minimal->right.documentID, std::nullopt);
    auto line = decodeJson<EditorComparisonLine>(json(R"({"id":"l","kind":"insertion","newLine":3,"text":"x"})"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->oldLine, std::nullopt);
    // A missing number is left out again on writing; it does not come back as a null.
    EXPECT_EQ(compact(toJson(*line)), compact(json(R"({"id":"l","kind":"insertion","newLine":3,"text":"x"})")));
}

TEST(AlignedComparison, PairsRunsAndFillsTheShorterSide)
{
    EXPECT_EQ(documentOf({}).aligned(), EditorAlignedComparison {});
    // No hunks means no rows, although an empty text would count as one line if split at newlines.
    EXPECT_EQ(documentOf({}).alignedRowCount(), 0);

    // A hunk header takes a row of its own, with its text on the left and an empty line on the
    // right. The comparison with QString() holds for any empty string, since Qt treats null and
    // empty as equal.
    const auto headerOnly = documentOf({ hunkOf({}, QStringLiteral("@@ -1 +1 @@")) }).aligned();
    EXPECT_EQ(headerOnly.leftText, QStringLiteral("@@ -1 +1 @@"));
    EXPECT_EQ(headerOnly.rightText, QString());
    EXPECT_EQ(headerOnly.rowCount, 1);

    // Three deletions against one insertion, a metadata line between runs that are not paired,
    // and a context line without numbers.
    const auto document = documentOf({ hunkOf({
        context(1, 1, QStringLiteral("same")),
        deletion(2, QStringLiteral("d1")),
        deletion(3, QStringLiteral("d2")),
        deletion(4, QStringLiteral("d3")),
        insertion(2, QStringLiteral("i1")),
        EditorComparisonLine { QStringLiteral("x"), EditorComparisonLineKind::context, std::nullopt, std::nullopt, QStringLiteral("bare") },
        deletion(6, QStringLiteral("d4")),
        metadata(QStringLiteral("\\ No newline at end of file")),
        insertion(4, QStringLiteral("i2")),
    }, QStringLiteral("@@ h @@")) });
    // The eight rows are the header, "same", three rows for the run of d1 to d3 against i1,
    // "bare", d4 and i2. The metadata line takes no row but ends the run, so d4 and i2 stand on
    // separate rows instead of side by side.
    const auto aligned = document.aligned();
    EXPECT_EQ(aligned.leftText, QStringLiteral("@@ h @@\nsame\nd1\nd2\nd3\nbare\nd4\n"));
    EXPECT_EQ(aligned.rightText, QStringLiteral("\nsame\ni1\n\n\nbare\n\ni2"));
    EXPECT_EQ(aligned.rowCount, 8);
    // Gutters are indexed by row from 0 and hold line numbers of the file. Entries are empty for
    // the header, for filler rows and for the context line that came without numbers.
    EXPECT_EQ(aligned.leftGutter, (std::vector<std::optional<qint64>> { std::nullopt, 1, 2, 3, 4, std::nullopt, 6, std::nullopt }));
    EXPECT_EQ(aligned.rightGutter, (std::vector<std::optional<qint64>> { std::nullopt, 1, 2, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 4 }));
    auto lines = [](const std::vector<EditorLineDecoration>& decorations) {
        std::vector<qint64> result;
        for (const auto& d : decorations)
            result.push_back(d.line);
        return result;
    };
    // Decorations count rows from 1, so row 3 is gutter index 2. Filler rows get none: on the
    // right, rows 4 and 5 are blank beside d2 and d3 and are missing from the list.
    EXPECT_EQ(lines(aligned.leftDecorations), (std::vector<qint64> { 3, 4, 5, 7 }));
    EXPECT_EQ(lines(aligned.rightDecorations), (std::vector<qint64> { 3, 8 }));
    EXPECT_EQ(aligned.leftDecorations[0].kind, EditorDiffDecorationKind::deletion);
    EXPECT_EQ(aligned.rightDecorations[0].kind, EditorDiffDecorationKind::insertion);
}

TEST(AlignedComparison, RowCountWithoutBuildingMatchesTheBuild)
{
    std::mt19937 random(5);
    for (int i = 0; i < 500; ++i) {
        const auto document = randomDocument(random);
        const auto aligned = document.aligned();
        // The count must agree with the full layout for any document, so a new rule about which
        // lines take a row has to reach both.
        ASSERT_EQ(document.alignedRowCount(), aligned.rowCount) << i;
        ASSERT_EQ(static_cast<qint64>(aligned.leftGutter.size()), aligned.rowCount);
        ASSERT_EQ(static_cast<qint64>(aligned.rightGutter.size()), aligned.rowCount);
        // A text of n rows has n - 1 newlines, which cannot describe zero rows, so the empty
        // layout is left out. The sum works because no line text or header from the fixtures
        // contains a newline.
        if (aligned.rowCount > 0) {
            ASSERT_EQ(aligned.leftText.count(u'\n') + 1, aligned.rowCount);
            ASSERT_EQ(aligned.rightText.count(u'\n') + 1, aligned.rowCount);
        }
    }
}
