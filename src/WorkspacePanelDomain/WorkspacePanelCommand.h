#pragma once

#include "GitDomain/GitCommand.h"
#include "GitDomain/GitRepositoryID.h"
#include "WorkspacePanelDomain/WorkspacePanelItemID.h"
#include "WorkspacePanelDomain/WorkspacePanelSearchQuery.h"

#include <QString>

#include <variant>

namespace WorkspacePanelDomain {

// An action of the right-hand panel that needs the world outside it, carried on the window's bus
// as `workspacePanel`. Equal when the same case with equal payloads.
struct WorkspacePanelCommand {
    // Open the file item in the editor.
    struct OpenItem {
        WorkspacePanelItemID item;
        bool operator==(const OpenItem&) const = default;
    };
    // The file tree's selection is now this item.
    struct SelectItem {
        WorkspacePanelItemID item;
        bool operator==(const SelectItem&) const = default;
    };
    struct CreateFile {
        WorkspacePanelItemID parent;
        QString name;
        bool operator==(const CreateFile&) const = default;
    };
    struct CreateFolder {
        WorkspacePanelItemID parent;
        QString name;
        bool operator==(const CreateFolder&) const = default;
    };
    struct RenameItem {
        WorkspacePanelItemID item;
        QString name;
        bool operator==(const RenameItem&) const = default;
    };
    struct DeleteItems {
        WorkspacePanelItemIDSet items;
        bool operator==(const DeleteItems&) const = default;
    };
    struct MoveItems {
        WorkspacePanelItemIDSet items;
        WorkspacePanelItemID destination;
        bool operator==(const MoveItems&) const = default;
    };
    // Show the item in the file manager.
    struct RevealItem {
        WorkspacePanelItemID item;
        bool operator==(const RevealItem&) const = default;
    };
    struct CopyPath {
        WorkspacePanelItemID item;
        bool operator==(const CopyPath&) const = default;
    };
    // Open the file at this file-system path.
    struct OpenPath {
        QString path;
        bool operator==(const OpenPath&) const = default;
    };
    struct OpenItemInTerminal {
        WorkspacePanelItemID item;
        bool operator==(const OpenItemInTerminal&) const = default;
    };
    // List the folder's children and deliver them to the file tree.
    struct LoadChildren {
        WorkspacePanelItemID folder;
        bool operator==(const LoadChildren&) const = default;
    };
    struct Search {
        WorkspacePanelSearchQuery query;
        bool operator==(const Search&) const = default;
    };
    struct OpenSearchResult {
        QString resultID;
        bool operator==(const OpenSearchResult&) const = default;
    };
    // A source-control command that names no repository.
    struct Git {
        GitDomain::GitCommand command;
        bool operator==(const Git&) const = default;
    };
    // A source-control command for one repository.
    struct GitRepository {
        GitDomain::GitRepositoryID repository;
        GitDomain::GitCommand command;
        bool operator==(const GitRepository&) const = default;
    };

    using Value = std::variant<OpenItem, SelectItem, CreateFile, CreateFolder, RenameItem, DeleteItems, MoveItems, RevealItem,
        CopyPath, OpenPath, OpenItemInTerminal, LoadChildren, Search, OpenSearchResult, Git, GitRepository>;

    Value value;

    template <typename Case>
        requires std::is_constructible_v<Value, Case>
    WorkspacePanelCommand(Case command)
        : value(std::move(command))
    {
    }

    template <typename Case>
    const Case* as() const { return std::get_if<Case>(&value); }

    bool operator==(const WorkspacePanelCommand&) const = default;

    // The case and its payload as text, as in "git(loadAllChanges(revealPath: nil))".
    QString description() const;
};

} // namespace WorkspacePanelDomain
