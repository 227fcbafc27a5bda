#pragma once

#include "DomainCoding/RawValues.h"

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace WorkspacePanelDomain {

// Whether a folder's children are known.
enum class WorkspacePanelFolderLoadState {
    notLoaded, // not asked for: `children` is empty or incomplete
    loading,   // asked for, the answer pending
    loaded,    // `children` holds what was last delivered
};

} // namespace WorkspacePanelDomain

template <>
struct DomainCoding::RawValues<WorkspacePanelDomain::WorkspacePanelFolderLoadState> {
    using State = WorkspacePanelDomain::WorkspacePanelFolderLoadState;
    static constexpr std::string_view typeName = "WorkspacePanelFolderLoadState";
    static constexpr std::array cases { std::pair { State::notLoaded, std::string_view("notLoaded") },
        std::pair { State::loading, std::string_view("loading") }, std::pair { State::loaded, std::string_view("loaded") } };
};

namespace WorkspacePanelDomain {

inline QString rawValue(WorkspacePanelFolderLoadState state) { return DomainCoding::rawValue(state); }

// Exact and case-sensitive.
inline std::optional<WorkspacePanelFolderLoadState> workspacePanelFolderLoadStateFromRawValue(QStringView value)
{
    return DomainCoding::fromRawValue<WorkspacePanelFolderLoadState>(value);
}

inline size_t qHash(WorkspacePanelFolderLoadState state, size_t seed = 0) { return ::qHash(rawValue(state), seed); }

} // namespace WorkspacePanelDomain
