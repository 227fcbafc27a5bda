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
    const auto it = byLine.constFind(line);
    return it == byLine.constEnd() ? none : *it;
}

} // namespace EditorUI
