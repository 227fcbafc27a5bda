/*
 * Lays a comparison out as two texts of equal height and counts the rows of that layout. aligned()
 * walks each hunk's lines in order and collects deletions and insertions in the Aligner's two
 * buffers. flush() pairs them into rows whenever the run of changes ends, and finish() joins the
 * rows into the result. alignedRowCount() repeats the walk with plain counters, so a change to the
 * row rules has to be made in both methods.
 */
#include "EditorDomain/EditorAlignedComparison.h"

#include <QStringList>

namespace EditorDomain {

namespace {

    struct PendingLine {
        QString text;
        std::optional<qint64> number;
    };

    class Aligner {
    public:
        // Gutters and decorations go straight in here, while the texts wait in leftRows_ and
        // rightRows_ until finish().
        EditorAlignedComparison result;

        // The only place that adds rows: it extends both sides and both gutters by one entry,
        // which keeps all four the same length.
        void appendRow(const QString& left, const QString& right, std::optional<qint64> leftNumber, std::optional<qint64> rightNumber)
        {
            leftRows_.append(left);
            rightRows_.append(right);
            result.leftGutter.push_back(leftNumber);
            result.rightGutter.push_back(rightNumber);
        }

        // Pairs the buffered lines by position: the k-th deletion faces the k-th insertion. With 3
        // deletions and 1 insertion it adds 3 rows, and the right side of the last two is an empty
        // filler without a number.
        void flush()
        {
            const size_t rows = std::max(deleted.size(), inserted.size());
            for (size_t k = 0; k < rows; ++k) {
                const bool hasDeleted = k < deleted.size();
                const bool hasInserted = k < inserted.size();
                appendRow(hasDeleted ? deleted[k].text : QString(), hasInserted ? inserted[k].text : QString(),
                    hasDeleted ? deleted[k].number : std::nullopt, hasInserted ? inserted[k].number : std::nullopt);
                // Read after the append, so the size is already the 1-based number of the new row.
                const qint64 row = leftRows_.size();
                if (hasDeleted)
                    result.leftDecorations.push_back({ row, EditorDiffDecorationKind::deletion, {} });
                if (hasInserted)
                    result.rightDecorations.push_back({ row, EditorDiffDecorationKind::insertion, {} });
            }
            deleted.clear();
            inserted.clear();
        }

        // Moves the result out, so an Aligner can be finished only once.
        EditorAlignedComparison finish()
        {
            result.leftText = leftRows_.join(u'\n');
            result.rightText = rightRows_.join(u'\n');
            result.rowCount = leftRows_.size();
            return std::move(result);
        }

        std::vector<PendingLine> deleted;
        std::vector<PendingLine> inserted;

    private:
        QStringList leftRows_;
        QStringList rightRows_;
    };

} // namespace

EditorAlignedComparison EditorComparisonDocument::aligned() const
{
    Aligner aligner;
    for (const EditorComparisonHunk& hunk : hunks) {
        aligner.flush();
        aligner.appendRow(hunk.header, QString(), std::nullopt, std::nullopt);
        for (const EditorComparisonLine& line : hunk.lines) {
            switch (line.kind) {
            case EditorComparisonLineKind::deletion:
                aligner.deleted.push_back({ line.text, line.oldLine });
                break;
            case EditorComparisonLineKind::insertion:
                aligner.inserted.push_back({ line.text, line.newLine });
                break;
            case EditorComparisonLineKind::metadata:
                // Metadata gets no row of its own but still ends the run: a deletion and an
                // insertion on either side of it take two rows, not one shared row.
                aligner.flush();
                break;
            case EditorComparisonLineKind::context:
                // Buffered changes stand before this line in the diff and must become rows first.
                aligner.flush();
                aligner.appendRow(line.text, line.text, line.oldLine, line.newLine);
                break;
            }
        }
        // Changes that end the hunk have no later line to flush them; without this they would slip
        // below the next header or be lost.
        aligner.flush();
    }
    return aligner.finish();
}

// For a hunk with a context line, 2 deletions, 1 insertion and another context line this gives 1
// (header) + 1 + 2 + 1 = 5.
qint64 EditorComparisonDocument::alignedRowCount() const
{
    qint64 rows = 0;
    for (const EditorComparisonHunk& hunk : hunks) {
        rows += 1;
        qint64 deletions = 0;
        qint64 insertions = 0;
        for (const EditorComparisonLine& line : hunk.lines) {
            switch (line.kind) {
            case EditorComparisonLineKind::deletion:
                ++deletions;
                break;
            case EditorComparisonLineKind::insertion:
                ++insertions;
                break;
            case EditorComparisonLineKind::context:
            case EditorComparisonLineKind::metadata:
                rows += std::max(deletions, insertions) + (line.kind == EditorComparisonLineKind::context ? 1 : 0);
                deletions = 0;
                insertions = 0;
                break;
            }
        }
        rows += std::max(deletions, insertions);
    }
    return rows;
}

} // namespace EditorDomain
