/*
 * Gives item ids a fixed order by raw value, and root descriptors a normalized URL, a name to show
 * and a hash. Selections are sets, so whatever needs a stable order or a single representative
 * goes through the same comparison.
 */
#include "WorkspacePanelDomain/WorkspacePanelInlineEditMode.h"
#include "WorkspacePanelDomain/WorkspacePanelItemID.h"
#include "WorkspacePanelDomain/WorkspacePanelRootDescriptor.h"
#include "WorkspacePanelDomain/WorkspacePanelSelectionState.h"

#include <QDir>

#include <algorithm>

namespace WorkspacePanelDomain {

namespace {

bool rawValueLess(const WorkspacePanelItemID& a, const WorkspacePanelItemID& b) { return a.rawValue < b.rawValue; }

// The file URL without "." and ".." components, the way a file system resolves them lexically.
QUrl standardized(const QUrl& url)
{
    // Other URLs only have their path segments normalized. Local ones go through cleanPath, which
    // turns "/a/./b/../c/" into "/a/c" without touching the disk, so symbolic links stay
    // unresolved.
    if (!url.isLocalFile())
        return url.adjusted(QUrl::NormalizePathSegments);
    return QUrl::fromLocalFile(QDir::cleanPath(url.toLocalFile()));
}

QString lastPathComponent(const QUrl& url)
{
    QString path = url.path();
    // Trailing slashes go first, or "/a/b/" would give an empty name instead of "b". The size
    // check keeps the root "/" intact.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    if (path == u"/")
        return path;
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace

QList<WorkspacePanelItemID> sortedIDs(const WorkspacePanelItemIDSet& ids)
{
    QList<WorkspacePanelItemID> sorted(ids.cbegin(), ids.cend());
    std::sort(sorted.begin(), sorted.end(), rawValueLess);
    return sorted;
}

std::optional<WorkspacePanelItemID> WorkspacePanelSelectionState::primaryID() const
{
    if (selectedIDs.isEmpty())
        return std::nullopt;
    // The same id sortedIDs would put first, found in one pass without sorting.
    return *std::min_element(selectedIDs.cbegin(), selectedIDs.cend(), rawValueLess);
}

// The pointer leads into this mode's own value, so it holds only while the mode lives and is not
// reassigned. Null means a rename.
const WorkspacePanelItemID* WorkspacePanelInlineEditMode::createParent() const
{
    if (const auto* file = as<CreateFile>())
        return &file->parent;
    if (const auto* folder = as<CreateFolder>())
        return &folder->parent;
    return nullptr;
}

// The name falls back to the last path component only when none is passed; an empty string counts
// as a name and is kept.
WorkspacePanelRootDescriptor::WorkspacePanelRootDescriptor(WorkspacePanelItemID id, const QUrl& url, std::optional<QString> displayName)
    : id(std::move(id))
    , url(standardized(url))
    , displayName(displayName ? std::move(*displayName) : lastPathComponent(url))
{
}

size_t qHash(const WorkspacePanelRootDescriptor& root, size_t seed)
{
    return qHashMulti(seed, root.id, root.url, root.displayName);
}

} // namespace WorkspacePanelDomain
