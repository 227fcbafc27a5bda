/*
 * Runs a command by visiting its variant and passing the held case's payload to the matching
 * service method. A shared helper turns most of the returned values into the one result type by
 * filling a single list of it. Delete is written out by hand, because its service call returns no
 * value to convert. The visitor has no catch-all, so a case added to the variant stops the build
 * here until it gets its own lambda.
 */
#include "FileSystemApplication/FileSystemCommandBus.h"
#include "Common/Overloaded.h"

namespace FileSystemApplication {

using namespace FileSystemDomain;

namespace {

using Common::Overloaded;

// Builds the result from a successful call with `fill`, or passes the call's failure on.
template <typename T, typename Fill>
FileSystemResult<FileSystemCommandResult> answer(FileSystemResult<T>&& call, Fill&& fill)
{
    // Both expected types share FileSystemFailure as their error, so it moves across unconverted,
    // and `fill` runs only on success.
    if (!call)
        return std::unexpected(std::move(call.error()));
    FileSystemCommandResult result;
    fill(result, std::move(*call));
    return result;
}

} // namespace

// The bus shares ownership of the service. The pointer must not be null, since `service()` and
// `execute` dereference it unchecked.
FileSystemCommandBus::FileSystemCommandBus(std::shared_ptr<const FileSystemService> service)
    : service_(std::move(service))
{
}

FileSystemResult<FileSystemCommandResult> FileSystemCommandBus::execute(const FileSystemCommand& command) const
{
    const FileSystemService& service = *service_;
    return std::visit(
        Overloaded {
            [&](const FileSystemCommand::LoadRoot&) {
                return answer(service.loadRoot(), [](auto& result, auto nodes) { result.rootItems = std::move(nodes); });
            },
            [&](const FileSystemCommand::LoadChildren& c) {
                return answer(service.children(c.id), [](auto& result, auto nodes) { result.children = std::move(nodes); });
            },
            [&](const FileSystemCommand::Search& c) {
                // Only the matching lines are kept. `found.coverage` is dropped, so through the
                // bus a query too short to search looks like one without matches.
                return answer(service.search(c.query), [](auto& result, auto found) { result.searchResults = std::move(found.results); });
            },
            [&](const FileSystemCommand::CreateFile& c) {
                return answer(service.createFile(c.request.parent, c.request.name),
                    [](auto& result, FileSystemNode node) { result.affectedIDs = { std::move(node.id) }; });
            },
            [&](const FileSystemCommand::CreateFolder& c) {
                return answer(service.createFolder(c.request.parent, c.request.name),
                    [](auto& result, FileSystemNode node) { result.affectedIDs = { std::move(node.id) }; });
            },
            [&](const FileSystemCommand::Rename& c) {
                // Reports the id after the rename, not `c.request.id`: renaming "r/a.txt" to
                // "b.txt" under root "r" yields "r/b.txt".
                return answer(service.rename(c.request.id, c.request.name),
                    [](auto& result, FileSystemNodeID id) { result.affectedIDs = { std::move(id) }; });
            },
            [&](const FileSystemCommand::Delete& c) -> FileSystemResult<FileSystemCommandResult> {
                // The two returns below have different types, hence the lambda's spelled-out
                // return type; std::visit needs the same one from each lambda.
                if (auto removed = service.deleteItems(c.ids); !removed)
                    return std::unexpected(std::move(removed.error()));
                FileSystemCommandResult result;
                // These are the ids as requested, now naming removed entries. They come from a
                // QSet, so their order means nothing, unlike the ids Move reports.
                result.affectedIDs.assign(c.ids.cbegin(), c.ids.cend());
                return result;
            },
            [&](const FileSystemCommand::Move& c) {
                return answer(service.move(c.request.ids, c.request.destination),
                    [](auto& result, auto ids) { result.affectedIDs = std::move(ids); });
            },
        },
        command.value);
}

} // namespace FileSystemApplication
