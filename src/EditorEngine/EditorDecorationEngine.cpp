/*
 * Keeps an editor's decorations sorted, picks those in a window of lines, carries them through
 * text changes and builds the standard kinds. Decorations store line and column positions, while
 * the builders and the change logic calculate in UTF-16 offsets and convert back through a text
 * buffer. The static builders leave the stored list alone; their results enter it when a caller
 * passes them to replaceDecorations, which restores the order.
 */
#include "EditorEngine/EditorDecorationEngine.h"

#include "EditorEngine/EditorFindModel.h"

#include <QUuid>

#include <algorithm>

namespace EditorEngine {

namespace {

bool before(const EditorPosition& a, const EditorPosition& b)
{
    return a.line != b.line ? a.line < b.line : a.column < b.column;
}

EditorDecoration decoration(const EditorRange& range, EditorDecorationLayer layer, EditorDecorationRangeBehavior behavior,
    std::optional<EditorDecorationSeverity> severity = std::nullopt, std::optional<QString> message = std::nullopt,
    std::optional<QString> payload = std::nullopt)
{
    // Each call creates a new UUID, so a decoration rebuilt for the same range does not keep its
    // earlier id.
    return EditorDecoration { QUuid::createUuid(), range, layer, behavior, severity, std::move(message), std::move(payload) };
}

EditorRange rangeBetween(const TextBuffer& buffer, qint64 from, qint64 to)
{
    const EditorPosition a = buffer.lineColumn(from);
    const EditorPosition b = buffer.lineColumn(to);
    // Ends given in reverse are swapped, so the range always starts at the earlier position.
    return before(b, a) ? EditorRange(b, a) : EditorRange(a, b);
}

} // namespace

bool EditorDecorationEngine::precedes(const EditorDecoration& a, const EditorDecoration& b)
{
    // Ids and messages take no part in the order. Decorations with equal layer and range compare
    // as equal, and the stable sort keeps them as they were inserted.
    if (a.layer != b.layer)
        return EditorDomain::rawValue(a.layer) < EditorDomain::rawValue(b.layer);
    if (a.range.start != b.range.start)
        return before(a.range.start, b.range.start);
    return before(a.range.end, b.range.end);
}

void EditorDecorationEngine::sort(QList<EditorDecoration>& list)
{
    std::stable_sort(list.begin(), list.end(), precedes);
}

EditorDecorationEngine::EditorDecorationEngine(QList<EditorDecoration> list) : decorations(std::move(list))
{
    sort(decorations);
}

void EditorDecorationEngine::replaceDecorations(const QList<EditorDecoration>& replacement, std::optional<EditorDecorationLayer> layer)
{
    if (!layer)
        decorations.clear();
    else
        decorations.removeIf([&](const EditorDecoration& d) { return d.layer == *layer; });
    // The replacement is not filtered by layer: an entry of another layer is added beside those
    // already there.
    decorations.append(replacement);
    sort(decorations);
}

QList<EditorDecoration> EditorDecorationEngine::visibleDecorations(qint64 startLine, qint64 lineCount) const
{
    const qint64 a = std::max<qint64>(startLine, 1);
    const qint64 b = std::max<qint64>(startLine + lineCount, 1);
    const EditorPosition low(std::min(a, b), 1);
    const EditorPosition high(std::max(a, b), 1);
    QList<EditorDecoration> out;
    for (const EditorDecoration& d : decorations) {
        // Both comparisons are strict: a decoration ending exactly at (3,1) or starting exactly at
        // (5,1) falls outside that window.
        if (before(low, d.range.end) && before(d.range.start, high))
            out.append(d);
    }
    // The list is a public field that callers can change directly, so its order is not relied on.
    sort(out);
    return out;
}

QList<EditorDecoration> EditorDecorationEngine::decorationsApplying(const TextChange& change, const TextBuffer& beforeBuffer, const TextBuffer& afterBuffer) const
{
    // Old positions must be read in the buffer from before the change and new ones in the buffer
    // from after it; swapping the two would place decorations by the wrong line starts.
    const qint64 cs = beforeBuffer.offset(change.range.start);
    const qint64 ce = cs + change.replacedText.size();
    const qint64 delta = change.afterTextLength - change.beforeTextLength;
    const qint64 il = change.insertedText.size();
    QList<EditorDecoration> out;
    for (const EditorDecoration& d : decorations) {
        const qint64 ds = beforeBuffer.offset(d.range.start);
        const qint64 de = beforeBuffer.offset(d.range.end);
        // The change begins at or after the decoration's end, so its line and column still hold.
        // Text inserted exactly at the end does not extend it.
        if (cs >= de) {
            out.append(d);
            continue;
        }
        qint64 start = 0;
        qint64 end = 0;
        // The decoration lies wholly after the replaced text and only shifts. Three units inserted
        // at 10 move 10..14 to 13..17, so an insertion exactly at the start pushes it along.
        if (ds >= ce) {
            start = std::max<qint64>(ds + delta, 0);
            end = std::max(de + delta, start);
        } else if (d.behavior == EditorDecorationRangeBehavior::closed) {
            continue;
        } else {
            // An overlapped decoration runs from the earlier start to the end of the inserted
            // text. For 5..12, replacing 8..14 with three units gives 5..11.
            start = std::min(ds, cs);
            end = std::max(cs + il, start);
        }
        EditorDecoration moved = d;
        moved.range = rangeBetween(afterBuffer, start, end);
        out.append(moved);
    }
    sort(out);
    return out;
}

EditorDecoration EditorDecorationEngine::currentLineDecoration(qint64 offset, const TextBuffer& buffer)
{
    const LineInfo line = buffer.lineInfoContaining(offset);
    const qint64 start = line.contentRange.location;
    // Open behaviour keeps the highlight when an edit falls inside the line; a closed one would be
    // dropped by decorationsApplying.
    return decoration(rangeBetween(buffer, start, start + std::max<qint64>(line.contentRange.length, 0)), EditorDecorationLayer::currentLine,
        EditorDecorationRangeBehavior::open);
}

QList<EditorDecoration> EditorDecorationEngine::bracketMatchDecorations(qint64 offset, const TextBuffer& buffer)
{
    const qint64 n = buffer.utf16Length();
    if (n < 1)
        return {};
    // With the caret at the very end there is no unit under it, so the last one is examined.
    const qint64 i = std::clamp<qint64>(offset, 0, n - 1);
    const char16_t c = buffer.unitAt(i);
    static constexpr std::pair<char16_t, char16_t> pairs[] = { { u'(', u')' }, { u'[', u']' }, { u'{', u'}' } };
    std::optional<std::pair<qint64, qint64>> pair;
    for (const auto& [open, close] : pairs) {
        if (c != open && c != close)
            continue;
        const bool forward = c == open;
        const char16_t partner = forward ? close : open;
        // The search starts on the bracket itself, which raises the depth to 1. In "(a(b))" from 0
        // the depth goes 1, 2, 1, 0 and the match is at 5. Other kinds of bracket are not counted,
        // and brackets inside strings or comments are.
        qint64 depth = 0;
        // Walk the stored chunks from i in the search direction.
        const auto visit = [&](qint64 j) {
            const char16_t u = buffer.unitAt(j);
            if (u == c)
                ++depth;
            else if (u == partner && --depth == 0) {
                pair = forward ? std::pair { i, j } : std::pair { j, i };
                return false;
            }
            return true;
        };
        if (forward) {
            buffer.forEachChunk(i, n, [&](std::u16string_view chunk, qint64 start) {
                for (std::size_t k = 0; k < chunk.size(); ++k) {
                    const char16_t u = chunk[k];
                    if (u == c) {
                        ++depth;
                    } else if (u == partner && --depth == 0) {
                        // k counts within the chunk, so the chunk's start is added to get an
                        // offset in the buffer.
                        pair = std::pair { i, start + qint64(k) };
                        return false;
                    }
                }
                return true;
            });
        } else {
            // The work is done in the condition: visit returns false at the match, and otherwise
            // the loop ends once j passes the start of the text.
            for (qint64 j = i; j >= 0 && visit(j); --j) { }
        }
        break;
    }
    if (!pair)
        return {};
    // The pair is stored with the opening bracket first, whichever of the two was under the
    // offset.
    return { decoration(rangeBetween(buffer, pair->first, pair->first + 1), EditorDecorationLayer::bracketMatch, EditorDecorationRangeBehavior::closed),
        decoration(rangeBetween(buffer, pair->second, pair->second + 1), EditorDecorationLayer::bracketMatch, EditorDecorationRangeBehavior::closed) };
}

QList<EditorDecoration> EditorDecorationEngine::diagnosticDecorations(const QList<Diagnostic>& diagnostics)
{
    QList<EditorDecoration> out;
    for (const Diagnostic& d : diagnostics)
        out.append(decoration(d.range, EditorDecorationLayer::diagnostic, EditorDecorationRangeBehavior::closed, d.severity, d.message));
    return out;
}

QList<EditorDecoration> EditorDecorationEngine::searchDecorations(const QString& query, const TextBuffer& buffer, bool caseSensitive)
{
    QList<EditorDecoration> out;
    // Matches carry the query as payload and have neither severity nor message.
    for (const Utf16Range& match : EditorFindModel::occurrences(buffer, query, caseSensitive))
        out.append(decoration(rangeBetween(buffer, match.location, match.location + match.length), EditorDecorationLayer::searchMatch,
            EditorDecorationRangeBehavior::closed, std::nullopt, std::nullopt, query));
    return out;
}

} // namespace EditorEngine
