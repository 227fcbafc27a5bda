/*
 * Folds the number of pieces and each one's start, end and kind, in order, into one comparable
 * value.
 */
#include "EditorUI/TextView/LineRenderInput.h"

#include <QHashFunctions>

namespace EditorUI {

std::size_t LineRenderInput::signature(const QList<LineToken>& pieces)
{
    std::size_t seed = qHash(pieces.size(), qGlobalQHashSeed());
    for (const LineToken& piece : pieces)
        seed = qHashMulti(seed, piece.start, piece.end, int(piece.kind));
    return seed;
}

} // namespace EditorUI
