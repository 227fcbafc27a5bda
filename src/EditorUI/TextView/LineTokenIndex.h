#pragma once

#include "EditorUI/TextView/LineToken.h"

#include "EditorEngine/EditableTextModel.h"

#include <QHash>
#include <QList>

#include <vector>

namespace EditorUI {

// Tokens cut into per-line pieces (1-based line -> pieces in token order), each clipped to its
// line's content; a token over several lines leaves one piece on each.
struct LineTokenIndex {
    QHash<qint64, QList<LineToken>> byLine;

    static LineTokenIndex build(const QList<EditorDomain::EditorSyntaxToken>& tokens, const EditorEngine::EditableTextModel& document);
    const QList<LineToken>& pieces(qint64 line) const;
    // An edit replaced lines firstLine...lastLine and moved the lines after them by delta: their
    // pieces move with them until new tokens arrive; the lines it made after firstLine have none.
    void followLines(qint64 firstLine, qint64 lastLine, qint64 delta);

private:
    // Moves since the index was built, oldest first, applied when a line is looked up; a long
    // series is folded into byLine.
    struct Move {
        qint64 firstLine = 0;
        qint64 lastLine = 0;
        qint64 delta = 0;
    };
    static constexpr std::size_t foldedMoveCount = 32;
    std::vector<Move> moves_;
};

} // namespace EditorUI
