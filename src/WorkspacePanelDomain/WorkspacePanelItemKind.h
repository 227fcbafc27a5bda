#pragma once

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace WorkspacePanelDomain {

enum class WorkspacePanelItemKind {
    file,
    folder,
};

inline QString rawValue(WorkspacePanelItemKind kind)
{
    return kind == WorkspacePanelItemKind::folder ? QStringLiteral("folder") : QStringLiteral("file");
}

// Exact and case-sensitive.
inline std::optional<WorkspacePanelItemKind> workspacePanelItemKindFromRawValue(QStringView value)
{
    if (value == u"file")
        return WorkspacePanelItemKind::file;
    if (value == u"folder")
        return WorkspacePanelItemKind::folder;
    return std::nullopt;
}

inline size_t qHash(WorkspacePanelItemKind kind, size_t seed = 0) { return ::qHash(rawValue(kind), seed); }

} // namespace WorkspacePanelDomain
