#pragma once

#include "EditorDomain/EditorGroupService.h"
#include "EditorDomain/EditorWindowState.h"

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace EditorDomain {

// The rules that change a window state as a whole. Stateless: every operation takes the state in
// and out, and a request that cannot be carried out leaves it exactly as it was. Ids are looked
// up before use, so a decoded state that breaks the invariants never brings an operation down,
// and taken by value, so one named through the state itself stays put while the state changes.
//
// Invariants the operations keep: the layout's leaves and the group table hold the same ids, each
// group's id its key's; the layout holds a group and every split at least two children; the
// focused id names a group and leads the order of use, which names every group once.
struct EditorLayoutService {
    EditorGroupService groupService;

    // One empty group, focused and alone in the order of use.
    static EditorWindowState makeInitialState();

    // An unknown id changes nothing.
    void focusGroup(EditorGroupID id, EditorWindowState& state) const;
    // Opens (or re-activates the tab of the same buffer) in the group and focuses it; none when the
    // group does not exist.
    std::optional<EditorTab> openTab(EditorTab tab, EditorGroupID groupID, EditorWindowState& state) const;
    // Splits the focused group (else the first of the tree), nesting a split with a new empty group
    // where its leaf was; the new group's id, or none.
    std::optional<EditorGroupID> split(EditorSplitOrientation orientation, EditorWindowState& state) const;
    std::optional<EditorGroupID> splitRight(EditorWindowState& state) const { return split(EditorSplitOrientation::horizontal, state); }
    std::optional<EditorGroupID> splitDown(EditorWindowState& state) const { return split(EditorSplitOrientation::vertical, state); }
    // Moves a tab to another group (appended when no index is given), closing the source when it
    // empties, and focuses the target.
    bool moveTab(QUuid tabID, EditorGroupID sourceID, EditorGroupID targetID, std::optional<qint64> index,
        EditorWindowState& state) const;
    // Closes an empty group, collapsing the tree; closing the last group leaves a fresh one.
    bool closeGroup(EditorGroupID id, EditorWindowState& state) const;

    // Pretty-printed JSON with sorted keys; none when it cannot be written.
    static std::optional<QByteArray> encode(const EditorWindowState& state);
    // The state exactly as the data says; none when it cannot be read (decodeJson tells why).
    static std::optional<EditorWindowState> decode(const QByteArray& data);

    // The state with the invariants restored, for the restore path: leaves without a group and
    // groups without a leaf dropped (and a group's second leaf), one-child splits collapsed, an
    // empty tree given one fresh group, focus, group order of use and each group's active tab and
    // tab order of use fixed. A well-formed state comes back unchanged. Each repair is logged and,
    // when `repairs` is given, described there.
    static EditorWindowState repaired(const EditorWindowState& state, QStringList* repairs = nullptr);
};

} // namespace EditorDomain
