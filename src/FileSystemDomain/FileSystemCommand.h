/*
 * Holds one file-system operation as a plain value that can be compared and passed to
 * FileSystemCommandBus, which picks the service call by the type held in `value`. The static
 * functions build each case and move the payload in. Nothing is checked here, so an empty name or
 * id set travels on as given.
 */
#pragma once

#include "FileSystemDomain/FileSystemCreateRequest.h"
#include "FileSystemDomain/FileSystemMoveRequest.h"
#include "FileSystemDomain/FileSystemRenameRequest.h"
#include "FileSystemDomain/FileSystemSearchQuery.h"

#include <variant>

namespace FileSystemDomain {

// An operation a caller asks of a folder's service; each case carries its payload.
struct FileSystemCommand {
    struct LoadRoot {
        bool operator==(const LoadRoot&) const = default;
    };
    struct LoadChildren {
        FileSystemNodeID id;
        bool operator==(const LoadChildren&) const = default;
    };
    struct Search {
        FileSystemSearchQuery query;
        bool operator==(const Search&) const = default;
    };
    struct CreateFile {
        FileSystemCreateRequest request;
        bool operator==(const CreateFile&) const = default;
    };
    // Has the same payload type as CreateFile; only the struct's own type tells the two apart, so
    // equal requests still make unequal commands.
    struct CreateFolder {
        FileSystemCreateRequest request;
        bool operator==(const CreateFolder&) const = default;
    };
    struct Rename {
        FileSystemRenameRequest request;
        bool operator==(const Rename&) const = default;
    };
    // A set, so an id given twice is asked for once, and no order of deletion can be expressed.
    struct Delete {
        QSet<FileSystemNodeID> ids;
        bool operator==(const Delete&) const = default;
    };
    struct Move {
        FileSystemMoveRequest request;
        bool operator==(const Move&) const = default;
    };

    using Case = std::variant<LoadRoot, LoadChildren, Search, CreateFile, CreateFolder, Rename, Delete, Move>;
    // A default-constructed command holds LoadRoot, the variant's first alternative; reordering
    // `Case` would change that.
    Case value;

    static FileSystemCommand loadRoot() { return { LoadRoot {} }; }
    static FileSystemCommand loadChildren(FileSystemNodeID id) { return { LoadChildren { std::move(id) } }; }
    static FileSystemCommand search(FileSystemSearchQuery query) { return { Search { std::move(query) } }; }
    static FileSystemCommand createFile(FileSystemCreateRequest request) { return { CreateFile { std::move(request) } }; }
    static FileSystemCommand createFolder(FileSystemCreateRequest request) { return { CreateFolder { std::move(request) } }; }
    static FileSystemCommand rename(FileSystemRenameRequest request) { return { Rename { std::move(request) } }; }
    static FileSystemCommand deleteItems(QSet<FileSystemNodeID> ids) { return { Delete { std::move(ids) } }; }
    static FileSystemCommand move(FileSystemMoveRequest request) { return { Move { std::move(request) } }; }

    // Commands are equal when they hold the same case with equal payloads.
    bool operator==(const FileSystemCommand&) const = default;
};

} // namespace FileSystemDomain
