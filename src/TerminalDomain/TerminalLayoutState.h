#pragma once

#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"
#include "TerminalDomain/TerminalLayoutNode.h"
#include "TerminalDomain/TerminalPane.h"

#include <QHash>
#include <QJsonObject>
#include <QStringList>

#include <optional>

namespace TerminalDomain {

// The terminal layout of one workspace area: its split tree, the record of every pane, and the
// pane that has the focus. The layout service keeps the tree's identifiers equal to the keys of
// `panes`, each key equal to its record's id, and the focus absent or naming a pane.
struct TerminalLayoutState {
    std::optional<TerminalLayoutNode> root;
    QHash<TerminalPaneID, TerminalPane> panes;
    std::optional<TerminalPaneID> focusedPaneID;

    bool operator==(const TerminalLayoutState&) const = default;

    // "root" and "focusedPaneID" only when present; "panes" as an array of alternating identifiers
    // and pane objects, in tree order (records outside the tree after them, by identifier), so the
    // same state always gives the same bytes.
    QJsonObject toJson() const;

    // Reads the stored form. A snapshot that breaks the invariants above (damaged or edited by
    // hand) is repaired, each repair logged, so that no pane ever has two views or a view without
    // a record.
    static DomainCoding::Decoded<TerminalLayoutState> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});

    // Restores the invariants: a record stored under another key takes that key as its id; a pane
    // on more than one leaf keeps its first leaf; a leaf without a record is removed; a record
    // without a leaf is dropped; a focus naming no pane moves to the first pane. Returns one line
    // per repair, empty for a sound state.
    QStringList repairInvariants();
};

} // namespace TerminalDomain
