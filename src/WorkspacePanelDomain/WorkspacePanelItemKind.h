/*
 * Defines the two kinds of tree item and ties each to a fixed text, through which conversion both
 * ways and hashing run.
 */
#pragma once

#include "DomainCoding/RawValues.h"

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace WorkspacePanelDomain {

enum class WorkspacePanelItemKind {
    file,
    folder,
};

} // namespace WorkspacePanelDomain

// Must come before the functions below that use it, as a specialization has to be declared ahead
// of its first use; hence the namespace is closed and reopened around it.
template <>
struct DomainCoding::RawValues<WorkspacePanelDomain::WorkspacePanelItemKind> {
    static constexpr std::string_view typeName = "WorkspacePanelItemKind";
    // A new kind needs its pair here as well as its enumerator.
    static constexpr std::array cases { std::pair { WorkspacePanelDomain::WorkspacePanelItemKind::file, std::string_view("file") },
        std::pair { WorkspacePanelDomain::WorkspacePanelItemKind::folder, std::string_view("folder") } };
};

namespace WorkspacePanelDomain {

inline QString rawValue(WorkspacePanelItemKind kind) { return DomainCoding::rawValue(kind); }

// Exact and case-sensitive.
inline std::optional<WorkspacePanelItemKind> workspacePanelItemKindFromRawValue(QStringView value)
{
    return DomainCoding::fromRawValue<WorkspacePanelItemKind>(value);
}

// Hashes the text, not the enumerator's number, so reordering the enumerators does not change the
// hash for a given seed.
inline size_t qHash(WorkspacePanelItemKind kind, size_t seed = 0) { return ::qHash(rawValue(kind), seed); }

} // namespace WorkspacePanelDomain
