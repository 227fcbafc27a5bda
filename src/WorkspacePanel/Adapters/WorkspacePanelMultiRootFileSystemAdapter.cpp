/*
 * Presents several workspace folders as one panel file system, with one entry per root that pairs
 * a descriptor with its own single-root adapter. A call on an item id first finds the entry that
 * owns it, then passes the id on unchanged; without an owner it gives an empty answer or a
 * failure. Tree loading starts from the root items and lists only expanded folders, while search
 * visits the roots in turn and prefixes each result so that it can be traced back. Entries are
 * filled in the constructor and only read afterwards.
 */
#include "WorkspacePanel/Adapters/WorkspacePanelMultiRootFileSystemAdapter.h"

#include "FileSystemInfrastructure/LocalFileSystemService.h"
#include "GitInfrastructure/LocalGitWorkspaceService.h"

#include <QDir>

namespace WorkspacePanel {

using FileSystemDomain::FileSystemError;
using FileSystemDomain::FileSystemNodeID;
using GitInfrastructure::LocalGitWorkspaceService;
using WorkspacePanelDomain::WorkspacePanelFolderLoadState;
using WorkspacePanelDomain::WorkspacePanelItemKind;

namespace {

// Stands between the root id and the root's own result id. Search writes it and searchResultURL
// splits on it, so both must use the same text.
const QString searchJoin = QStringLiteral("::");

// Wraps the error so that it converts to a FileSystemResult of whatever value type the calling
// method returns.
std::unexpected<FileSystemDomain::FileSystemFailure> failure(FileSystemError error)
{
    return std::unexpected(FileSystemDomain::FileSystemFailure(std::move(error)));
}

} // namespace

// The id comes from the standardized path alone, so the same folder gets the same id each time and
// ids kept by a caller still match after the roots are rebuilt.
QList<WorkspacePanelRootDescriptor> WorkspacePanelMultiRootFileSystemAdapter::rootDescriptors(const QList<QUrl>& urls)
{
    QList<WorkspacePanelRootDescriptor> descriptors;
    for (const QUrl& url : LocalGitWorkspaceService::uniqueStandardized(urls)) {
        // The same hash as a repository's id: one function names folders across the window.
        const QString path = url.toLocalFile();
        const WorkspacePanelItemID id { QStringLiteral("root-") + LocalGitWorkspaceService::repositoryID(path).rawValue };
        descriptors.append(WorkspacePanelRootDescriptor(id, url));
    }
    return descriptors;
}

WorkspacePanelMultiRootFileSystemAdapter WorkspacePanelMultiRootFileSystemAdapter::local(const QList<QUrl>& urls)
{
    QList<WorkspacePanelRootFileSystemSource> sources;
    for (const WorkspacePanelRootDescriptor& descriptor : rootDescriptors(urls)) {
        // The service gets the descriptor's id as its root id. The ids it hands out then lead back
        // to this root, which is what entry() relies on.
        sources.append({ descriptor,
            std::make_shared<const FileSystemInfrastructure::LocalFileSystemService>(descriptor.url.toLocalFile(), descriptor.id.rawValue) });
    }
    return WorkspacePanelMultiRootFileSystemAdapter(sources);
}

WorkspacePanelMultiRootFileSystemAdapter::WorkspacePanelMultiRootFileSystemAdapter(const QList<WorkspacePanelRootFileSystemSource>& sources)
{
    // Sources need not come from rootDescriptors(urls), so repeated folders are checked for here
    // too. The order of the sources that remain becomes the root order.
    QSet<QString> seen;
    for (const WorkspacePanelRootFileSystemSource& source : sources) {
        const QString path = LocalGitWorkspaceService::standardizedPath(source.descriptor.url);
        if (seen.contains(path))
            continue;
        seen.insert(path);
        entries_.append(Entry { source.descriptor, WorkspacePanelFileSystemAdapter(source.fileSystem) });
    }
}

QList<WorkspacePanelRootDescriptor> WorkspacePanelMultiRootFileSystemAdapter::rootDescriptors() const
{
    QList<WorkspacePanelRootDescriptor> descriptors;
    for (const Entry& entry : entries_)
        descriptors.append(entry.descriptor);
    return descriptors;
}

QList<WorkspacePanelItemID> WorkspacePanelMultiRootFileSystemAdapter::rootIDs() const
{
    QList<WorkspacePanelItemID> ids;
    for (const Entry& entry : entries_)
        ids.append(entry.descriptor.id);
    return ids;
}

QList<WorkspacePanelItem> WorkspacePanelMultiRootFileSystemAdapter::rootItems() const
{
    QList<WorkspacePanelItem> items;
    for (const Entry& entry : entries_) {
        WorkspacePanelItem item;
        item.id = entry.descriptor.id;
        item.name = entry.descriptor.displayName;
        item.kind = WorkspacePanelItemKind::folder;
        // Nothing is read from disk here; expanding() changes this state for the roots that are
        // open.
        item.folderLoadState = WorkspacePanelFolderLoadState::notLoaded;
        items.append(std::move(item));
    }
    return items;
}

// Scans the roots for the one that is the id or contains it. With a root "root-a1", both "root-a1"
// and "root-a1/src" match, while "root-a12" does not, because the separator must follow. The
// result points into entries_ and is null when no root owns the id, so callers check it before
// use.
const WorkspacePanelMultiRootFileSystemAdapter::Entry* WorkspacePanelMultiRootFileSystemAdapter::entry(const WorkspacePanelItemID& id) const
{
    for (const Entry& entry : entries_) {
        if (id == entry.descriptor.id || id.isInside(entry.descriptor.id))
            return &entry;
    }
    return nullptr;
}

QList<WorkspacePanelItem> WorkspacePanelMultiRootFileSystemAdapter::children(const WorkspacePanelItemID& folder) const
{
    return listing(folder).children;
}

WorkspacePanelDomain::WorkspacePanelFolderListing WorkspacePanelMultiRootFileSystemAdapter::listing(const WorkspacePanelItemID& folder) const
{
    const Entry* owner = entry(folder);
    // An id without an owner gives a default listing rather than an error.
    return owner ? owner->adapter.listing(folder) : WorkspacePanelDomain::WorkspacePanelFolderListing {};
}

// Fills the item it was given and hands it back, so callers can overwrite their own copy in place.
// Files and closed folders return untouched, which ends the recursion: with "r" and "r/a"
// expanded, both are listed, but the folder "r/a/b" stays unloaded. An expanded id below a closed
// folder has no effect, since its parent is not listed.
WorkspacePanelItem WorkspacePanelMultiRootFileSystemAdapter::expanding(WorkspacePanelItem item, const WorkspacePanelItemIDSet& expandedIDs) const
{
    if (!item.isFolder() || !expandedIDs.contains(item.id))
        return item;
    WorkspacePanelDomain::WorkspacePanelFolderListing listed = listing(item.id);
    for (WorkspacePanelItem& child : listed.children)
        child = expanding(std::move(child), expandedIDs);
    item.children = std::move(listed.children);
    // Set even when the listing failed: the folder then carries the reason in loadFailure instead
    // of looking as if it had not been tried.
    item.folderLoadState = WorkspacePanelFolderLoadState::loaded;
    item.loadFailure = listed.failure;
    return item;
}

QList<WorkspacePanelItem> WorkspacePanelMultiRootFileSystemAdapter::loadTree(const WorkspacePanelItemIDSet& expandedIDs) const
{
    QList<WorkspacePanelItem> items = rootItems();
    for (WorkspacePanelItem& item : items)
        item = expanding(std::move(item), expandedIDs);
    return items;
}

QList<WorkspacePanelItem> WorkspacePanelMultiRootFileSystemAdapter::children(const WorkspacePanelItemID& folder,
    const WorkspacePanelItemIDSet& expandedIDs) const
{
    return listing(folder, expandedIDs).children;
}

// The folder itself is listed whether or not it is in the set; the set only decides which folders
// beneath it are opened too.
WorkspacePanelDomain::WorkspacePanelFolderListing WorkspacePanelMultiRootFileSystemAdapter::listing(const WorkspacePanelItemID& folder,
    const WorkspacePanelItemIDSet& expandedIDs) const
{
    WorkspacePanelDomain::WorkspacePanelFolderListing listed = listing(folder);
    for (WorkspacePanelItem& item : listed.children)
        item = expanding(std::move(item), expandedIDs);
    return listed;
}

WorkspacePanelSearchOutcome WorkspacePanelMultiRootFileSystemAdapter::search(const WorkspacePanelSearchQuery& query,
    const WorkspacePanelDomain::WorkspacePanelSearchSink& sink) const
{
    WorkspacePanelSearchOutcome outcome;
    for (const Entry& entry : entries_) {
        // Makes a result distinct across roots: id "src/a.cpp:12" under root "root-a1" becomes
        // "root-a1::src/a.cpp:12". It works on a copy, so the root's own result keeps its short
        // id.
        const auto rooted = [&entry](WorkspacePanelSearchResult result) {
            result.id = entry.descriptor.id.rawValue + searchJoin + result.id;
            result.path = entry.descriptor.displayName + u'/' + result.path;
            return result;
        };
        // Only the cancel check is passed on as it is; the limit and the callback are set below
        // for each root.
        WorkspacePanelDomain::WorkspacePanelSearchSink rootSink { {}, sink.isCancelled, {} };
        if (sink.resultLimit) {
            // What earlier roots found is taken off the limit: with a limit of 100 and 60 results
            // so far, this root may add 40. At zero the loop ends, and the coverage is marked only
            // if an earlier root reported one.
            rootSink.resultLimit = *sink.resultLimit - outcome.results.size();
            if (*rootSink.resultLimit <= 0) {
                if (outcome.coverage)
                    outcome.coverage->resultLimitReached = true;
                break;
            }
        }
        // Asked between roots as well, so a cancelled search does not start another one. The
        // results gathered so far are still returned.
        if (sink.isCancelled && sink.isCancelled())
            break;
        // The lambda refers to locals of this pass, so it may only be called while the search
        // below runs.
        if (sink.onResult)
            rootSink.onResult = [&](const WorkspacePanelSearchResult& result) { sink.onResult(rooted(result)); };
        const WorkspacePanelSearchOutcome found = entry.adapter.search(query, rootSink);
        for (const WorkspacePanelSearchResult& result : found.results)
            outcome.results.append(rooted(result));
        if (found.coverage) {
            // Coverage stays unset until a root reports one, which keeps "nothing reported" apart
            // from an empty coverage.
            if (!outcome.coverage)
                outcome.coverage.emplace();
            outcome.coverage->add(*found.coverage, entry.descriptor.displayName + u'/');
        }
    }
    return outcome;
}

std::optional<QUrl> WorkspacePanelMultiRootFileSystemAdapter::url(const WorkspacePanelItemID& id) const
{
    const Entry* owner = entry(id);
    return owner ? owner->adapter.url(id) : std::nullopt;
}

std::optional<QUrl> WorkspacePanelMultiRootFileSystemAdapter::searchResultURL(const QString& resultID) const
{
    // The first separator counts, so a path that holds "::" itself stays whole. This relies on
    // root ids without "::", such as those made from a hash.
    const qsizetype join = resultID.indexOf(searchJoin);
    if (join < 0)
        return std::nullopt;
    const QStringView rootID = QStringView(resultID).left(join);
    const auto owner = std::find_if(entries_.cbegin(), entries_.cend(), [&](const Entry& entry) { return entry.descriptor.id.rawValue == rootID; });
    if (owner == entries_.cend())
        return std::nullopt;
    // "path:line": the line is what follows the last ":", so "a:b.txt:3" names a:b.txt.
    QString relative = resultID.mid(join + searchJoin.size());
    // "src/a.cpp:12" becomes "src/a.cpp" and is joined to the root's folder. If nothing is left,
    // the folder itself is the answer.
    if (const qsizetype line = relative.lastIndexOf(u':'); line >= 0)
        relative.truncate(line);
    const QString folder = owner->descriptor.url.toLocalFile();
    return QUrl::fromLocalFile(QDir::cleanPath(relative.isEmpty() ? folder : folder + u'/' + relative));
}

FileSystemResult<WorkspacePanelItem> WorkspacePanelMultiRootFileSystemAdapter::createFile(const WorkspacePanelItemID& parent, const QString& name) const
{
    const Entry* owner = entry(parent);
    if (!owner)
        return failure(FileSystemError::parentNotFound(FileSystemNodeID { parent.rawValue }));
    return owner->adapter.createFile(parent, name);
}

FileSystemResult<WorkspacePanelItem> WorkspacePanelMultiRootFileSystemAdapter::createFolder(const WorkspacePanelItemID& parent, const QString& name) const
{
    const Entry* owner = entry(parent);
    if (!owner)
        return failure(FileSystemError::parentNotFound(FileSystemNodeID { parent.rawValue }));
    return owner->adapter.createFolder(parent, name);
}

FileSystemResult<WorkspacePanelItemID> WorkspacePanelMultiRootFileSystemAdapter::rename(const WorkspacePanelItemID& id, const QString& name) const
{
    const Entry* owner = entry(id);
    if (!owner)
        return failure(FileSystemError::itemNotFound(FileSystemNodeID { id.rawValue }));
    return owner->adapter.rename(id, name);
}

// Compares owners by address, since entry() returns the same element for every id of a root. The
// addresses also give the root order, because entries_ is one contiguous list.
QList<WorkspacePanelMultiRootFileSystemAdapter::Group> WorkspacePanelMultiRootFileSystemAdapter::groupedByRoot(const WorkspacePanelItemIDSet& ids) const
{
    QList<Group> groups;
    for (const WorkspacePanelItemID& id : ids) {
        const Entry* owner = entry(id);
        if (!owner)
            continue;
        const auto group = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.entry == owner; });
        if (group == groups.end())
            groups.append(Group { owner, { id } });
        else
            group->ids.insert(id);
    }
    // Root order, whatever order the set hands its ids out in.
    std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.entry < b.entry; });
    return groups;
}

FileSystemResult<void> WorkspacePanelMultiRootFileSystemAdapter::deleteItems(const WorkspacePanelItemIDSet& ids) const
{
    for (const Group& group : groupedByRoot(ids)) {
        if (FileSystemResult<void> deleted = group.entry->adapter.deleteItems(group.ids); !deleted)
            return deleted;
    }
    // An empty set, or one in which no id has an owner, also ends here as a success.
    return {};
}

FileSystemResult<QList<WorkspacePanelItemID>> WorkspacePanelMultiRootFileSystemAdapter::move(const WorkspacePanelItemIDSet& ids,
    const WorkspacePanelItemID& destination) const
{
    const Entry* target = entry(destination);
    if (!target)
        return failure(FileSystemError::parentNotFound(FileSystemNodeID { destination.rawValue }));
    const QList<Group> groups = groupedByRoot(ids);
    // Each adapter serves a single root. Items of two roots make two groups and are refused before
    // anything moves; an empty set makes no group and is refused too.
    if (groups.size() != 1 || groups.constFirst().entry != target)
        return failure(FileSystemError::cannotMoveIntoSelf());
    return target->adapter.move(ids, destination);
}

} // namespace WorkspacePanel
