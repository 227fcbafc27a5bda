/*
 * Translates between the panel's values and those of a file-system service, which does the actual
 * work. Ids are rewrapped around the same raw string on the way in, and nodes, ids and search
 * results are converted on the way out. Queries turn a failure into an empty answer, while changes
 * hand the service's error back through converted. The adapter keeps no state besides the shared
 * service pointer, so every call asks the service again.
 */
#include "WorkspacePanel/Adapters/WorkspacePanelFileSystemAdapter.h"

namespace WorkspacePanel {

using FileSystemDomain::FileSystemNode;
using FileSystemDomain::FileSystemNodeID;
using WorkspacePanelDomain::WorkspacePanelFolderLoadState;
using WorkspacePanelDomain::WorkspacePanelItemKind;

namespace {

FileSystemNodeID nodeID(const WorkspacePanelItemID& id) { return FileSystemNodeID { id.rawValue }; }

QSet<FileSystemNodeID> nodeIDs(const WorkspacePanelItemIDSet& ids)
{
    QSet<FileSystemNodeID> nodes;
    nodes.reserve(ids.size());
    for (const WorkspacePanelItemID& id : ids)
        nodes.insert(nodeID(id));
    return nodes;
}

// Calls item for each node, and item calls this for the node's children, so the two recurse
// through the whole tree they are given. A node without children ends the descent.
QList<WorkspacePanelItem> items(const std::vector<FileSystemNode>& nodes)
{
    QList<WorkspacePanelItem> list;
    list.reserve(qsizetype(nodes.size()));
    for (const FileSystemNode& node : nodes)
        list.append(WorkspacePanelFileSystemAdapter::item(node));
    return list;
}

WorkspacePanelFolderLoadState loadState(FileSystemDomain::FileSystemFolderLoadState state)
{
    // There is no default label, so a compiler can warn when the service's enum gains a state. The
    // loaded case breaks out to the final return, which also gives the function a value on every
    // path.
    switch (state) {
    case FileSystemDomain::FileSystemFolderLoadState::notLoaded:
        return WorkspacePanelFolderLoadState::notLoaded;
    case FileSystemDomain::FileSystemFolderLoadState::loading:
        return WorkspacePanelFolderLoadState::loading;
    case FileSystemDomain::FileSystemFolderLoadState::loaded:
        break;
    }
    return WorkspacePanelFolderLoadState::loaded;
}

// The value converted, or the failure as it came (the library has no std::expected::transform yet).
template <typename T, typename Convert>
auto converted(const FileSystemResult<T>& result, Convert&& convert) -> FileSystemResult<std::invoke_result_t<Convert, const T&>>
{
    // The error is passed on before convert is reached, so convert only ever sees a real value.
    if (!result)
        return std::unexpected(result.error());
    return std::invoke(convert, *result);
}

} // namespace

WorkspacePanelFileSystemAdapter::WorkspacePanelFileSystemAdapter(std::shared_ptr<const FileSystemDomain::FileSystemService> fileSystem)
    : fileSystem_(std::move(fileSystem))
{
    // The parameter has already been moved from, so the check has to look at the member. The
    // pointer must not be null, as the service is reached through it without further tests.
    Q_ASSERT(fileSystem_);
}

WorkspacePanelItem WorkspacePanelFileSystemAdapter::item(const FileSystemNode& node)
{
    WorkspacePanelItem item;
    item.id = WorkspacePanelItemID { node.id.rawValue };
    item.name = node.name;
    // Anything that is not a folder is shown as a file.
    item.kind = node.kind == FileSystemDomain::FileSystemNodeKind::folder ? WorkspacePanelItemKind::folder : WorkspacePanelItemKind::file;
    item.children = items(node.children);
    item.folderLoadState = loadState(node.folderLoadState);
    return item;
}

WorkspacePanelItemID WorkspacePanelFileSystemAdapter::rootID() const { return WorkspacePanelItemID { fileSystem_->rootID().rawValue }; }

QList<WorkspacePanelItem> WorkspacePanelFileSystemAdapter::loadRoot() const
{
    const auto nodes = fileSystem_->loadRoot();
    // A failed load and an empty root both give an empty list here.
    return nodes ? items(*nodes) : QList<WorkspacePanelItem> {};
}

QList<WorkspacePanelItem> WorkspacePanelFileSystemAdapter::children(const WorkspacePanelItemID& folder) const
{
    // Keeps only the entries; a caller that needs the reason for a refusal has to use listing.
    return listing(folder).children;
}

WorkspacePanelDomain::WorkspacePanelFolderListing WorkspacePanelFileSystemAdapter::listing(const WorkspacePanelItemID& folder) const
{
    const auto nodes = fileSystem_->children(nodeID(folder));
    if (nodes)
        return { items(*nodes), {} };
    // The error is a variant, and get_if gives null unless it holds a platform error. Only that
    // kind carries a message to the panel.
    if (const auto* refused = std::get_if<FileSystemDomain::FileSystemPlatformError>(&nodes.error()))
        return { {}, refused->message() };
    // Other failures end with no children and no message, the same answer as for an empty folder.
    return {};
}

WorkspacePanelSearchOutcome WorkspacePanelFileSystemAdapter::search(const WorkspacePanelSearchQuery& query,
    const WorkspacePanelDomain::WorkspacePanelSearchSink& sink) const
{
    // This local lambda hides the template of the same name within the function. It serves both
    // the results reported along the way and those in the final list.
    const auto converted = [](const FileSystemDomain::FileSystemSearchResult& result) {
        return WorkspacePanelSearchResult { result.id, result.path, result.line, result.preview };
    };
    FileSystemDomain::FileSystemSearchSink serviceSink { {}, sink.isCancelled, sink.resultLimit };
    // The callback is set only when the caller supplied one. It captures sink and the lambda by
    // reference, so it is valid only until this function returns.
    if (sink.onResult)
        serviceSink.onResult = [&](const FileSystemDomain::FileSystemSearchResult& result) { sink.onResult(converted(result)); };
    const auto found = fileSystem_->search(FileSystemDomain::FileSystemSearchQuery { query.text, query.isCaseSensitive }, serviceSink);
    WorkspacePanelSearchOutcome outcome;
    // A failed search gives an outcome with no results and its default coverage; the error itself
    // is dropped.
    if (!found)
        return outcome;
    outcome.results.reserve(qsizetype(found->results.size()));
    for (const FileSystemDomain::FileSystemSearchResult& result : found->results)
        outcome.results.append(converted(result));
    outcome.coverage = found->coverage;
    return outcome;
}

std::optional<QUrl> WorkspacePanelFileSystemAdapter::url(const WorkspacePanelItemID& id) const { return fileSystem_->url(nodeID(id)); }

FileSystemResult<WorkspacePanelItem> WorkspacePanelFileSystemAdapter::createFile(const WorkspacePanelItemID& parent, const QString& name) const
{
    return converted(fileSystem_->createFile(nodeID(parent), name), &WorkspacePanelFileSystemAdapter::item);
}

FileSystemResult<WorkspacePanelItem> WorkspacePanelFileSystemAdapter::createFolder(const WorkspacePanelItemID& parent, const QString& name) const
{
    return converted(fileSystem_->createFolder(nodeID(parent), name), &WorkspacePanelFileSystemAdapter::item);
}

// The id comes from the service's answer, not from the argument, so callers should go on with the
// returned one.
FileSystemResult<WorkspacePanelItemID> WorkspacePanelFileSystemAdapter::rename(const WorkspacePanelItemID& id, const QString& name) const
{
    return converted(fileSystem_->rename(nodeID(id), name), [](const FileSystemNodeID& renamed) { return WorkspacePanelItemID { renamed.rawValue }; });
}

FileSystemResult<void> WorkspacePanelFileSystemAdapter::deleteItems(const WorkspacePanelItemIDSet& ids) const
{
    // Success carries no value, so the result needs no conversion and is returned as it came.
    return fileSystem_->deleteItems(nodeIDs(ids));
}

FileSystemResult<QList<WorkspacePanelItemID>> WorkspacePanelFileSystemAdapter::move(const WorkspacePanelItemIDSet& ids,
    const WorkspacePanelItemID& destination) const
{
    // The new ids keep the order the service returned. The ids passed in are a set, so positions
    // in the list cannot be matched to them.
    return converted(fileSystem_->move(nodeIDs(ids), nodeID(destination)), [](const std::vector<FileSystemNodeID>& moved) {
        QList<WorkspacePanelItemID> list;
        list.reserve(qsizetype(moved.size()));
        for (const FileSystemNodeID& id : moved)
            list.append(WorkspacePanelItemID { id.rawValue });
        return list;
    });
}

} // namespace WorkspacePanel
