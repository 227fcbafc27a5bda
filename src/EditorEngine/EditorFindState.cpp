/*
 * Keeps the current match of a find bar in step with a match list that its caller replaces.
 */
#include "EditorEngine/EditorFindState.h"

namespace EditorEngine {

std::optional<EditorDomain::EditorRange> EditorFindState::activeMatch() const
{
    // The fields are public, so the index is checked against the list before use.
    if (!activeMatchIndex || *activeMatchIndex < 0 || *activeMatchIndex >= matches.size())
        return std::nullopt;
    return matches[*activeMatchIndex];
}

void EditorFindState::updateMatches(const QList<EditorDomain::EditorRange>& newMatches)
{
    matches = newMatches;
    if (matches.isEmpty())
        activeMatchIndex.reset();
    else
        activeMatchIndex = activeMatchIndex ? std::min(*activeMatchIndex, matches.size() - 1) : 0;
}

void EditorFindState::advanceActiveMatch(bool backward)
{
    const qsizetype n = matches.size();
    if (n == 0)
        return;
    const qsizetype i = activeMatchIndex.value_or(0);
    // Adding n first keeps the backward step from going negative: of 3, index 0 goes to 2.
    activeMatchIndex = backward ? (i + n - 1) % n : (i + 1) % n;
}

} // namespace EditorEngine
