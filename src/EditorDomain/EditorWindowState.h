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

    static DomainCoding::Decoded<EditorViewState> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath);
};

QJsonValue toJson(const EditorViewState& state);
void writeJson(DomainCoding::JsonWriter& writer, const EditorViewState& state);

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

    static DomainCoding::Decoded<EditorWindowState> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath);
    // Reads the persisted form straight from its text, for the form this system writes. Gives
    // nothing for any text it does not take (an unknown or repeated key, a null, a number or
    // string it leaves to the full reader, a broken document); where it gives a state, it is
    // the state fromJson reads from the parsed text.
    static std::optional<EditorWindowState> fromJsonText(QByteArrayView text);
};

// The persisted form: the two maps as arrays of entry objects ({"group": …} and
// {"url": …, "state": …}), everything else field by field. Reading keeps what the file says,
// dangling ids included; of two entries for one group or one URL the later wins.
QJsonValue toJson(const EditorWindowState& state);
void writeJson(DomainCoding::JsonWriter& writer, const EditorWindowState& state);

} // namespace EditorDomain
