/*
 * Cuts tokens into pieces per line and keeps them usable while lines shift under edits. An edit
 * only records a move; pieces undoes the moves, newest first, to find the key a line had in
 * byLine. followLines applies them for good, oldest first, once 32 have gathered, which bounds the
 * cost of a lookup.
 */
#include "EditorUI/TextView/LineTokenIndex.h"

namespace EditorUI {

LineTokenIndex LineTokenIndex::build(const QList<EditorDomain::EditorSyntaxToken>& tokens, const EditorEngine::EditableTextModel& document)
{
    LineTokenIndex index;
    const qint64 lineCount = document.lineCount();
    for (const EditorDomain::EditorSyntaxToken& token : tokens) {
        const qint64 a = token.range.start.line;
        const qint64 b = std::min(token.range.end.line, lineCount);
        if (a < 1 || token.range.end.line < a)
            continue;
        for (qint64 line = a; line <= b; ++line) {
            const qint64 length = document.lineContentLength(line);
            const qint64 start = line == a ? std::max<qint64>(0, token.range.start.column - 1) : 0;
            const qint64 end = line != token.range.end.line ? length
                                                             : std::min(length, std::max({ qint64(0), token.range.end.column - 1, std::min(start, length) }));
            if (start < end)
                index.byLine[line].append(LineToken { start, end, token.kind });
        }
    }
    return index;
}

const QList<LineToken>& LineTokenIndex::pieces(qint64 line) const
{
    static const QList<LineToken> none;
    // Back through the moves to the line's number when the index was built.
    for (auto move = moves_.rbegin(); move != moves_.rend(); ++move) {
        if (line > move->lastLine + move->delta)
            line -= move->delta;
        else if (line > move->firstLine)
            return none;
    }
    const auto it = byLine.constFind(line);
    return it == byLine.constEnd() ? none : *it;
}

void LineTokenIndex::followLines(qint64 firstLine, qint64 lastLine, qint64 delta)
{
    if (delta == 0)
        return;
    moves_.push_back({ firstLine, lastLine, delta });
    if (moves_.size() < foldedMoveCount)
        return;
    QHash<qint64, QList<LineToken>> moved;
    moved.reserve(byLine.size());
    for (auto it = byLine.begin(); it != byLine.end(); ++it) {
        qint64 line = it.key();
        bool kept = true;
        for (const Move& move : moves_) {
            // The same move forwards, in old numbers: lines after lastLine shift, those between
            // firstLine and lastLine lose their pieces.
            if (line > move.lastLine)
                line += move.delta;
            else if (line > move.firstLine)
                kept = false;
            if (!kept)
                break;
        }
        if (kept)
            moved.insert(line, std::move(it.value()));
    }
    byLine = std::move(moved);
    moves_.clear();
}

} // namespace EditorUI
