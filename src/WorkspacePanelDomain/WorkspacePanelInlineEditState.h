#pragma once

#include "WorkspacePanelDomain/WhitespaceTrimming.h"
#include "WorkspacePanelDomain/WorkspacePanelInlineEditMode.h"

namespace WorkspacePanelDomain {

// The open inline name field.
struct WorkspacePanelInlineEditState {
    WorkspacePanelItemID itemID; // the draft row's id when creating, the item's when renaming
    QString draftName;           // as typed
    WorkspacePanelInlineEditMode mode;

    QString trimmedDraftName() const { return trimmingWhitespaceAndNewlines(draftName); }

    bool operator==(const WorkspacePanelInlineEditState&) const = default;

    // "itemID", "draftName", "mode".
    QJsonObject toJson() const;
    static DomainCoding::Decoded<WorkspacePanelInlineEditState> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

} // namespace WorkspacePanelDomain
