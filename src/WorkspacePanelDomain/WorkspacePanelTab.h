/*
 * Defines the tab enum and ties it to its stored strings through one table, a specialization of
 * DomainCoding::RawValues. The list of tabs and the conversions in both directions go through
 * DomainCoding templates on top of that table.
 */
#pragma once

#include "DomainCoding/RawValues.h"

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace WorkspacePanelDomain {

// The tabs of the right-hand panel; stored as their raw values.
enum class WorkspacePanelTab {
    files,
    search,
    sourceControl,
    worktrees,
};

} // namespace WorkspacePanelDomain

// Written at global scope because a specialization cannot be declared inside an unrelated
// namespace; the panel's namespace closes before it and reopens after, ahead of the first use of
// the table.
template <>
struct DomainCoding::RawValues<WorkspacePanelDomain::WorkspacePanelTab> {
    using Tab = WorkspacePanelDomain::WorkspacePanelTab;
    static constexpr std::string_view typeName = "WorkspacePanelTab";
    static constexpr std::array cases { std::pair { Tab::files, std::string_view("files") },
        std::pair { Tab::search, std::string_view("search") }, std::pair { Tab::sourceControl, std::string_view("sourceControl") },
        std::pair { Tab::worktrees, std::string_view("worktrees") } };
};

namespace WorkspacePanelDomain {

// The size 4 matches the four entries of `cases`; a new tab needs its entry there and a new size
// here.
inline constexpr std::array<WorkspacePanelTab, 4> allWorkspacePanelTabs = DomainCoding::allCases<WorkspacePanelTab>();

inline QString rawValue(WorkspacePanelTab tab) { return DomainCoding::rawValue(tab); }
// Exact and case-sensitive: no tab for any other string.
inline std::optional<WorkspacePanelTab> workspacePanelTabFromRawValue(QStringView value)
{
    return DomainCoding::fromRawValue<WorkspacePanelTab>(value);
}

inline size_t qHash(WorkspacePanelTab tab, size_t seed = 0) { return ::qHash(rawValue(tab), seed); }

} // namespace WorkspacePanelDomain
