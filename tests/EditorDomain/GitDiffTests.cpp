/*
 * Compares the unified diff projections with what git reports for the same pairs of files. Each
 * pair is projected twice, once with the new side as the text and once with the old; the opposite
 * side is then rebuilt from the decorations and deletion blocks. If both sides come back and no
 * fold covers a change, the projection has lost nothing. One test uses whole-file hunks and git's
 * own counts, the other partial hunks, where the lines carried by the hunks are the reference.
 */
#include "GitDiffFixture.h"

#include "EditorDomain/EditorComparisonUnifiedDiffBuilder.h"
#include "EditorDomain/MultibufferModel.h"

#include <QSet>

using namespace EditorDomain;
using namespace EditorDomainTest;
using Builder = EditorComparisonUnifiedDiffBuilder;

namespace {

struct Pair {
    const char* name;
    std::optional<QByteArray> oldText;
    std::optional<QByteArray> newText;
};

QByteArray numbered(int count, const char* prefix = "line")
{
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += QByteArray(prefix) + ' ' + QByteArray::number(i) + '\n';
    return text;
}

QByteArray replaced(QByteArray text, const QByteArray& from, const QByteArray& to)
{
    return text.replace(from, to);
}

std::vector<Pair> fixturePairs()
{
    const QByteArray base = numbered(60);
    // Two lines are altered, two inserted and one removed, which makes 4 added and 3 removed
    // lines.
    QByteArray edited = replaced(base, "line 1\n", "first line\n");
    edited = replaced(edited, "line 30\n", "line 30\ninserted a\ninserted b\n");
    edited = replaced(edited, "line 33\n", "");
    edited = replaced(edited, "line 60\n", "last line\n");
    return {
        { "edits at start, middle and end", base, edited },
        { "final newline dropped", numbered(12), numbered(12).chopped(1) + " changed" },
        { "no final newline on either side", numbered(5).chopped(1), replaced(numbered(5), "line 3\n", "line three\n").chopped(1) },
        { "new file", std::nullopt, numbered(7) },
        { "deleted file", numbered(7), std::nullopt },
        { "non-BMP text", QByteArray("a \xF0\x9F\x98\x80 b\n\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9 family\nplain\n\xE6\xBC\xA2\xE5\xAD\x97\n"),
            QByteArray("a \xF0\x9F\x98\x83 b\n\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9 family\nplain \xF0\x90\x8D\x88\n\xE6\xBC\xA2\xE5\xAD\x97\n") },
        { "far apart changes", numbered(200), replaced(replaced(replaced(numbered(200), "line 20\n", "x\n"), "line 100\n", ""), "line 180\n", "line 180\ny\n") },
    };
}

// Splitting an empty text yields one empty line, so the text alone cannot tell an empty side from
// one blank line. The row count can: for a deleted file of 7 lines, 7 rendered rows minus 7 block
// lines leaves no text rows, and the list is empty.
QStringList projectedLines(const EditorUnifiedDiffProjection& projection)
{
    qint64 blockLines = 0;
    for (const auto& block : projection.deletionBlocks)
        blockLines += block.lines.size();
    if (projection.renderedRowCount - blockLines == 0)
        return {};
    return projection.newText.split(u'\n');
}

// The other side, rebuilt from a projection: drop its decorated rows and put each block's lines
// above its anchor.
QStringList otherSide(const EditorUnifiedDiffProjection& projection)
{
    const QStringList lines = projectedLines(projection);
    QSet<qint64> decorated;
    for (const auto& decoration : projection.decorations)
        decorated.insert(decoration.line);
    QStringList result;
    size_t block = 0;
    for (qint64 line = 1; line <= lines.size() + 1; ++line) {
        // Several blocks may share an anchor and are taken in their stored order. The cursor moves
        // forward only, so a block out of anchor order or beyond the text is left over and fails
        // the check at the end.
        while (block < projection.deletionBlocks.size() && projection.deletionBlocks[block].anchorLine == line)
            result += projection.deletionBlocks[block++].lines;
        if (line <= lines.size() && !decorated.contains(line))
            result.append(lines[line - 1]);
    }
    EXPECT_EQ(block, projection.deletionBlocks.size()) << "a block anchored outside the text";
    return result;
}

// The lines of one side that the hunks carry, and the positions of the projected side's changed
// lines among them.
struct HunkSides {
    QStringList left;
    QStringList right;
    QSet<qint64> rightChanged;
};

HunkSides sidesOf(const EditorComparisonDocument& document)
{
    HunkSides sides;
    for (const auto& hunk : document.hunks) {
        for (const auto& line : hunk.lines) {
            if (line.kind == EditorComparisonLineKind::context || line.kind == EditorComparisonLineKind::deletion)
                sides.left.append(line.text);
            if (line.kind == EditorComparisonLineKind::context || line.kind == EditorComparisonLineKind::insertion)
                sides.right.append(line.text);
            // The line has just been appended, so size() is its 1-based position among the lines
            // carried, not its number in the file.
            if (line.kind == EditorComparisonLineKind::insertion)
                sides.rightChanged.insert(sides.right.size());
        }
    }
    return sides;
}

void expectNoFoldHidesAChange(const EditorUnifiedDiffProjection& projection)
{
    auto hidden = [&](qint64 line) {
        return std::any_of(projection.foldRanges.begin(), projection.foldRanges.end(),
            [&](const HalfOpenRange& fold) { return line > fold.lower && line <= fold.upper; });
    };
    for (const auto& decoration : projection.decorations)
        EXPECT_FALSE(hidden(decoration.line)) << "fold hides changed line " << decoration.line;
    for (const auto& block : projection.deletionBlocks) {
        EXPECT_FALSE(hidden(block.anchorLine)) << "fold hides the line below a block at " << block.anchorLine;
        if (block.anchorLine >= 2) {
            EXPECT_FALSE(hidden(block.anchorLine - 1)) << "fold hides the line above a block at " << block.anchorLine;
        }
    }
}

class GitDiffProjection : public testing::Test {
protected:
    // Skipping in SetUp keeps the test body from running at all.
    void SetUp() override
    {
        if (!GitDiffFixture::gitAvailable())
            GTEST_SKIP() << "git is not installed; the projections are checked against its diff output";
    }
};

} // namespace

TEST_F(GitDiffProjection, WholeFileDiffsProjectBothFiles)
{
    for (const Pair& pair : fixturePairs()) {
        SCOPED_TRACE(pair.name);
        const GitDiffFixture fixture(pair.oldText, pair.newText);
        // The context exceeds the length of every fixture, so one hunk carries the whole file and
        // the projection can be compared with the full text.
        const auto document = fixture.document(99999);
        const auto [added, removed] = fixture.numstat();

        const auto right = Builder::build(document);
        EXPECT_EQ(right.newText, fixture.newProjected());
        EXPECT_EQ(otherSide(right).join(u'\n'), fixture.oldProjected());
        EXPECT_EQ(static_cast<qint64>(right.decorations.size()), added);
        // The rows beyond the text lines are those of the deletion blocks, one for each line git
        // counts as removed.
        EXPECT_EQ(right.renderedRowCount - projectedLines(right).size(), removed);
        expectNoFoldHidesAChange(right);

        // The roles swap here: newText holds the old file, the decorations mark removed lines and
        // the blocks carry the added ones.
        const auto left = Builder::buildLeftSide(document);
        EXPECT_EQ(left.newText, fixture.oldProjected());
        EXPECT_EQ(otherSide(left).join(u'\n'), fixture.newProjected());
        EXPECT_EQ(static_cast<qint64>(left.decorations.size()), removed);
        expectNoFoldHidesAChange(left);
        // The left pane folds the same unchanged stretches: as many lines, never more rows.
        qint64 hiddenRight = right.renderedRowCount - right.visibleRowCount;
        qint64 hiddenLeft = left.renderedRowCount - left.visibleRowCount;
        EXPECT_EQ(hiddenLeft, hiddenRight);

        // The all-changes buffer of the one file counts what git counts.
        const auto model = MultibufferBuilder::build({ document }, false);
        // The first row has to be the file header; std::get throws if it holds another kind.
        const auto& header = std::get<EditorWidgetRow::FileHeader>(model.widgetRows.front().kind);
        EXPECT_EQ(header.added, added);
        EXPECT_EQ(header.removed, removed);
        EXPECT_EQ(model.text, right.newText);
    }
}

TEST_F(GitDiffProjection, PartialHunksColourTheChangedRows)
{
    // With context 0 a pure insertion or deletion gives a hunk whose other side is empty; larger
    // contexts surround the changes with unchanged rows.
    for (int context : { 3, 0, 8 }) {
        for (const Pair& pair : fixturePairs()) {
            SCOPED_TRACE(std::string(pair.name) + " with context " + std::to_string(context));
            const GitDiffFixture fixture(pair.oldText, pair.newText);
            const auto document = fixture.document(context);
            const HunkSides sides = sidesOf(document);

            const auto right = Builder::build(document);
            EXPECT_EQ(projectedLines(right), sides.right);
            QSet<qint64> decorated;
            for (const auto& decoration : right.decorations)
                decorated.insert(decoration.line);
            EXPECT_EQ(decorated, sides.rightChanged);
            EXPECT_EQ(otherSide(right), sides.left);
            expectNoFoldHidesAChange(right);

            const auto left = Builder::buildLeftSide(document);
            EXPECT_EQ(projectedLines(left), sides.left);
            EXPECT_EQ(otherSide(left), sides.right);
            expectNoFoldHidesAChange(left);
        }
    }
}
