#pragma once

#include "EditorDomain/EditorGroup.h"
#include "EditorDomain/EditorLayout.h"
#include "EditorDomain/EditorSelection.h"

#include <QMap>
#include <QUrl>

#include <optional>
#include <vector>

namespace EditorDomain {

// What an editor remembers of one document's view.
struct EditorViewState {
    EditorSelection selection;
    double scrollHorizontal = 0; // points
    double scrollVertical = 0;

    bool operator==(const EditorViewState&) const = default;
};

QJsonValue toJson(const EditorViewState& state);
void writeJson(JsonWriter& writer, const EditorViewState& state);
EditorViewState fromJson(const JsonNode& node, std::type_identity<EditorViewState>);

// One workspace's editor area: the layout tree, the group table, the focused group, the groups'
// order of use and a view state per document. Changed through EditorLayoutService; a decoded
// state is taken as the file says and may break the service's invariants until repaired.
struct EditorWindowState {
    EditorLayout layout;
    QMap<EditorGroupID, EditorGroup> groups;
    std::optional<EditorGroupID> focusedGroupID;
    std::vector<EditorGroupID> mruGroupIDs; // most recently focused first
    QMap<QUrl, EditorViewState> viewStates;

    // The group focusedGroupID names; none when unset or naming no group of the table.
    const EditorGroup* focusedGroup() const;

    bool operator==(const EditorWindowState&) const = default;
};

// The persisted form: the two maps as arrays of entry objects ({"group": …} and
// {"url": …, "state": …}), everything else field by field. Reading keeps what the file says,
// dangling ids included; of two entries for one group or one URL the later wins.
QJsonValue toJson(const EditorWindowState& state);
// Scroll offsets must be finite: JSON has no form for the others.
void writeJson(JsonWriter& writer, const EditorWindowState& state);
EditorWindowState fromJson(const JsonNode& node, std::type_identity<EditorWindowState>);

} // namespace EditorDomain
