#pragma once

#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"

#include <QHashFunctions>
#include <QJsonValue>
#include <QSet>
#include <QString>

namespace WorkspacePanelDomain {

// The identity of one row of the file tree: a root's id, then "/" and a name for each level
// below it, so an item's id is its parent's id, "/" and its name.
struct WorkspacePanelItemID {
    QString rawValue;

    bool operator==(const WorkspacePanelItemID&) const = default;

    // True when this id names an item strictly inside the item `ancestor` names.
    bool isInside(const WorkspacePanelItemID& ancestor) const
    {
        return rawValue.size() > ancestor.rawValue.size() && rawValue.at(ancestor.rawValue.size()) == u'/'
            && rawValue.startsWith(ancestor.rawValue);
    }

    // Coded as the bare string.
    QJsonValue toJson() const { return rawValue; }
    static DomainCoding::Decoded<WorkspacePanelItemID> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

inline size_t qHash(const WorkspacePanelItemID& id, size_t seed = 0) { return qHash(id.rawValue, seed); }

using WorkspacePanelItemIDSet = QSet<WorkspacePanelItemID>;

// The ids in their raw values' order, so every reader enumerates a set the same way.
QList<WorkspacePanelItemID> sortedIDs(const WorkspacePanelItemIDSet& ids);

} // namespace WorkspacePanelDomain
