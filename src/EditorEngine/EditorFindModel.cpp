/*
 * Searches a text snapshot for a query and turns the hits into matches with line/column ranges, a
 * selected index and decorations. The text is streamed through the search chunk by chunk, and the
 * UTF-16 ranges it yields are then mapped to lines and columns by the same buffer. Moving the
 * selection and making decorations work from the finished model alone, without the buffer.
 */
#include "EditorEngine/EditorFindModel.h"

#include "Unicode/TextSearch.h"

#include <QUuid>

namespace EditorEngine {

EditorFindMatch::EditorFindMatch(const EditorRange& range, qint64 index) : range(range), index(std::max<qint64>(index, 0))
{
    // The parameter hides the field here, so this->index is what puts the clamped value in the id.
    id = QStringLiteral("%1-%2-%3-%4-%5").arg(this->index).arg(range.start.line).arg(range.start.column).arg(range.end.line).arg(range.end.column);
}

QList<Utf16Range> EditorFindModel::occurrences(const TextBuffer& buffer, const QString& query, bool caseSensitive)
{
    QList<Utf16Range> out;
    if (query.isEmpty() || buffer.utf16Length() == 0)
        return out;
    using Comparison = Unicode::TextSearch::Comparison;
    Unicode::TextSearch search(u16(query), caseSensitive ? Comparison::canonical : Comparison::canonicalIgnoringCase);
    if (search.isEmpty())
        return out;
    buffer.forEachChunk(0, buffer.utf16Length(), [&](std::u16string_view chunk, qint64) {
        search.feed(chunk);
        return true;
    });
    // The matches are read only after finish(), once the whole text has been fed.
    search.finish();
    out.reserve(static_cast<qsizetype>(search.matches().size()));
    for (const auto& match : search.matches())
        out.append(Utf16Range { match.start, match.length });
    return out;
}

EditorFindModel EditorFindModel::searching(const QString& query, const TextBuffer& buffer, bool caseSensitive, qint64 cursorOffset)
{
    EditorFindModel model(query, caseSensitive, {}, std::nullopt);
    const QList<Utf16Range> found = occurrences(buffer, query, caseSensitive);
    for (qsizetype n = 0; n < found.size(); ++n) {
        const EditorRange range(buffer.lineColumn(found[n].location), buffer.lineColumn(found[n].location + found[n].length));
        model.matches.append(EditorFindMatch(range, n));
        // Matches come in text order, so the first hit wins: with matches at 2, 10 and 20, a
        // cursor at 10 selects index 1, and one at 21 falls through to index 0 below.
        if (!model.selectedIndex && buffer.offset(range.start) >= cursorOffset)
            model.selectedIndex = n;
    }
    if (!model.matches.isEmpty() && !model.selectedIndex)
        model.selectedIndex = 0;
    return model;
}

EditorFindModel EditorFindModel::movingSelection(qint64 step) const
{
    const qint64 n = matches.size();
    if (n == 0)
        return *this;
    const qint64 base = selectedIndex.value_or(step >= 0 ? -1 : n);
    EditorFindModel copy = *this;
    // The % operator keeps the sign of a negative left side, hence the second round: of 3 matches,
    // index 0 with step -1 gives (-1 + 3) % 3 = 2.
    copy.selectedIndex = (((base + step) % n) + n) % n;
    return copy;
}

QList<EditorDomain::EditorDecoration> EditorFindModel::decorations() const
{
    QList<EditorDomain::EditorDecoration> out;
    for (const EditorFindMatch& match : matches)
        out.append(EditorDomain::EditorDecoration { QUuid::createUuid(), match.range, EditorDomain::EditorDecorationLayer::searchMatch,
            EditorDomain::EditorDecorationRangeBehavior::closed, std::nullopt, std::nullopt, query });
    return out;
}

} // namespace EditorEngine
