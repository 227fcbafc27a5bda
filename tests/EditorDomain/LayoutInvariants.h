/*
 * Provides two checks that layout tests run after a command to see whether a window state, or a
 * single tab group, is still consistent. Each returns a description of the first broken rule, so a
 * failed comparison with the empty string prints the reason. Later checks build on earlier ones,
 * so their order matters.
 */
#pragma once

#include "EditorDomain/EditorWindowState.h"

#include <algorithm>
#include <functional>
#include <string>

namespace EditorDomainTest {

// Invariants 1 to 4 of a window state; an empty string when they hold, else the first broken one.
inline std::string brokenInvariant(const EditorDomain::EditorWindowState& state)
{
    using namespace EditorDomain;
    std::vector<EditorGroupID> leaves;
    // Collects the group ids from left to right and returns false at the first split that is too
    // small. The list may then be incomplete, but the caller returns at once and does not use it.
    std::function<bool(const EditorLayout&)> walk = [&](const EditorLayout& node) {
        if (const auto* id = node.groupID()) {
            leaves.push_back(*id);
            return true;
        }
        if (node.splitNode()->children.size() < 2)
            return false;
        return std::all_of(node.splitNode()->children.begin(), node.splitNode()->children.end(), walk);
    };
    if (!walk(state.layout))
        return "a split with fewer than two children";
    if (leaves.empty())
        return "no group in the layout";
    // A set drops repeats, so a smaller size means that some group appears twice in the tree.
    const QSet<EditorGroupID> leafSet(leaves.begin(), leaves.end());
    if (leafSet.size() != static_cast<qsizetype>(leaves.size()))
        return "a group with two leaves";
    QSet<EditorGroupID> keys;
    for (auto it = state.groups.cbegin(); it != state.groups.cend(); ++it) {
        keys.insert(it.key());
        if (it.value().id != it.key().rawValue)
            return "a group whose id is not its key";
    }
    if (keys != leafSet)
        return "leaves and groups differ";
    // The table matches the leaves by now, so a focus found in the table also has a place in the
    // tree.
    if (!state.focusedGroupID || !state.groups.contains(*state.focusedGroupID))
        return "focus names no group";
    if (state.mruGroupIDs.empty() || state.mruGroupIDs.front() != *state.focusedGroupID)
        return "focus does not lead the order of use";
    const QSet<EditorGroupID> mru(state.mruGroupIDs.begin(), state.mruGroupIDs.end());
    // The size catches repeats and the set comparison catches missing or foreign ids: {a, a, b}
    // equals {a, b} as a set, but has three entries.
    if (mru.size() != static_cast<qsizetype>(state.mruGroupIDs.size()) || mru != keys)
        return "the order of use does not name every group once";
    return {};
}

// The tab-level rules a repaired group keeps: the active tab is in the group and leads the
// order of use, which names every tab once.
inline std::string brokenTabInvariant(const EditorDomain::EditorGroup& group)
{
    // A group without an active tab passes this check and the next; its order of use is still
    // checked below.
    if (group.activeTabID && !group.containsTab(*group.activeTabID))
        return "the active tab is not in the group";
    if (group.activeTabID && (group.mruTabIDs.empty() || group.mruTabIDs.front() != *group.activeTabID))
        return "the active tab does not lead the order of use";
    QSet<QUuid> tabs;
    for (const auto& tab : group.tabs)
        tabs.insert(tab.id);
    const QSet<QUuid> mru(group.mruTabIDs.begin(), group.mruTabIDs.end());
    if (mru.size() != static_cast<qsizetype>(group.mruTabIDs.size()) || mru != tabs)
        return "the tabs' order of use does not name every tab once";
    return {};
}

} // namespace EditorDomainTest
