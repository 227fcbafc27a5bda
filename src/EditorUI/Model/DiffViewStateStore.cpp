/*
 * Looks up a tab's stored view state and returns a copy, or nothing for an unknown key.
 */
#include "EditorUI/Model/DiffViewStateStore.h"

namespace EditorUI {

std::optional<EditorDomain::EditorViewState> DiffViewStateStore::state(const QString& key) const
{
    const auto found = states_.constFind(key);
    if (found == states_.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace EditorUI
