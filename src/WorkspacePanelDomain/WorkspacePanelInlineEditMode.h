#pragma once

#include "WorkspacePanelDomain/WorkspacePanelItemID.h"

#include <QJsonObject>

#include <variant>

namespace WorkspacePanelDomain {

// What committing an inline name field does.
struct WorkspacePanelInlineEditMode {
    struct CreateFile {
        WorkspacePanelItemID parent;
        bool operator==(const CreateFile&) const = default;
    };
    struct CreateFolder {
        WorkspacePanelItemID parent;
        bool operator==(const CreateFolder&) const = default;
    };
    struct Rename {
        WorkspacePanelItemID item;
        QString originalName; // the name when the edit began
        bool operator==(const Rename&) const = default;
    };

    using Value = std::variant<CreateFile, CreateFolder, Rename>;
    Value value;

    template <typename Case>
        requires std::is_constructible_v<Value, Case>
    WorkspacePanelInlineEditMode(Case mode)
        : value(std::move(mode))
    {
    }

    template <typename Case>
    const Case* as() const { return std::get_if<Case>(&value); }
    // The folder a create mode adds to; none for a rename.
    const WorkspacePanelItemID* createParent() const;

    bool operator==(const WorkspacePanelInlineEditMode&) const = default;

    // One key, the case's name, holding its values: {"rename":{"item":…,"originalName":…}}.
    QJsonObject toJson() const;
    static DomainCoding::Decoded<WorkspacePanelInlineEditMode> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

} // namespace WorkspacePanelDomain
