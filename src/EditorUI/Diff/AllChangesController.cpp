/*
 * Flattens the hunks of a review into a list of new-side lines and a list of inserted ones, then
 * steps through the insertions or the search matches. A load that changes the lists resets both
 * cursors and searches again with the text already set. Stepping either list ends in one reveal
 * target for the view.
 */
#include "EditorUI/Diff/AllChangesController.h"

#include "EditorUI/Diff/ReviewCursor.h"

#include <QStringList>

namespace EditorUI {

using EditorDomain::EditorComparisonLineKind;

void AllChangesController::load(const std::vector<EditorDomain::EditorComparisonDocument>& documents)
{
    QStringList parts;
    for (const auto& document : documents)
        parts << document.id + u':' + QString::number(document.hunks.size());
    // Two documents with 2 and 1 hunks give "a:2|b:1".
    const QString signature = parts.join(u'|');
    if (lastSignature_ == signature)
        return;
    lastSignature_ = signature;
    newLines_.clear();
    changes_.clear();
    for (const auto& document : documents) {
        for (const auto& hunk : document.hunks) {
            for (const auto& line : hunk.lines) {
                // Deleted lines are not in the new side: nothing to search or step to there.
                if (line.kind == EditorComparisonLineKind::deletion || line.kind == EditorComparisonLineKind::metadata || !line.newLine)
                    continue;
                newLines_.push_back(Line { document.id, *line.newLine, line.text });
                if (line.kind == EditorComparisonLineKind::insertion)
                    changes_.push_back(Entry { document.id, *line.newLine });
            }
        }
    }
    // -1 means that no entry has been stepped to yet.
    changeCursor_ = -1;
    recomputeMatches();
    Q_EMIT changed();
}

void AllChangesController::setSearchText(const QString& text)
{
    searchText_ = text;
    recomputeMatches();
    Q_EMIT changed();
}

void AllChangesController::recomputeMatches()
{
    matches_.clear();
    matchCursor_ = -1;
    // Only the query is trimmed; blank text gives no matches.
    const QString query = searchText_.trimmed();
    if (query.isEmpty())
        return;
    for (const auto& line : newLines_) {
        // A line is one match however often it holds the query.
        if (line.text.contains(query, Qt::CaseInsensitive))
            matches_.push_back(Entry { line.docID, line.line });
    }
}

void AllChangesController::move(int step, const std::vector<Entry>& entries, qint64& cursor)
{
    if (entries.empty())
        return;
    cursor = steppedReviewCursor(cursor, step, qint64(entries.size()));
    const Entry& entry = entries[size_t(cursor)];
    // The rising token makes a step back to the same entry a different target.
    reveal_ = RevealTarget { entry.docID, entry.line, ++token_ };
    Q_EMIT revealChanged();
}

} // namespace EditorUI
