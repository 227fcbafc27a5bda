#pragma once

#include "EditorUI/TextView/LineToken.h"

#include "EditorEngine/EditableTextModel.h"

#include <QHash>
#include <QList>

namespace EditorUI {

// Tokens cut into per-line pieces (1-based line -> pieces in token order), each clipped to its
// line's content; a token over several lines leaves one piece on each.
struct LineTokenIndex {
    QHash<qint64, QList<LineToken>> byLine;

    static LineTokenIndex build(const QList<EditorDomain::EditorSyntaxToken>& tokens, const EditorEngine::EditableTextModel& document);
    const QList<LineToken>& pieces(qint64 line) const;
};

} // namespace EditorUI
