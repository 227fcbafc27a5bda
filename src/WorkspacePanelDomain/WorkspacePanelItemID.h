#pragma once

#include <QHashFunctions>
#include <QString>

namespace WorkspacePanelDomain {

// The identity of one row of the file tree: a path of names joined by "/" below a root's id.
struct WorkspacePanelItemID {
    QString rawValue;

    bool operator==(const WorkspacePanelItemID&) const = default;
};

inline size_t qHash(const WorkspacePanelItemID& id, size_t seed = 0) { return qHash(id.rawValue, seed); }

} // namespace WorkspacePanelDomain
