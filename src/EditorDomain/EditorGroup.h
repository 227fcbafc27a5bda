#pragma once

#include "EditorDomain/EditorTab.h"

#include <optional>
#include <vector>

namespace EditorDomain {

// One tab strip with its active tab and its most-recently-used order.
struct EditorGroup {
    QUuid id;
    std::vector<EditorTab> tabs; // left to right
    std::optional<QUuid> activeTabID;
    std::vector<QUuid> mruTabIDs; // most recently activated first

    // The tab `activeTabID` names; none when unset or naming no tab of the group.
    const EditorTab* activeTab() const;
    // The index of the first tab with the id, or -1.
    qsizetype indexOfTab(const QUuid& tabID) const;
    bool containsTab(const QUuid& tabID) const { return indexOfTab(tabID) >= 0; }

    bool operator==(const EditorGroup&) const = default;

    static DomainCoding::Decoded<EditorGroup> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath);
};

QJsonValue toJson(const EditorGroup& group);
void writeJson(DomainCoding::JsonWriter& writer, const EditorGroup& group);

} // namespace EditorDomain
