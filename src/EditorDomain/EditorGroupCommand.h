#pragma once

#include "EditorDomain/EditorTab.h"

#include <optional>
#include <variant>

namespace EditorDomain {

// Everything that can be done to one group.
struct EditorGroupCommand {
    struct Open {
        EditorTab tab;
        bool operator==(const Open&) const = default;
    };
    struct Select {
        std::optional<QUuid> tabID;
        bool operator==(const Select&) const = default;
    };
    struct Close {
        QUuid tabID;
        bool operator==(const Close&) const = default;
    };
    struct Move {
        QUuid tabID;
        qint64 to = 0;
        bool operator==(const Move&) const = default;
    };
    // Moving to another group is a window-level operation; applied to one group it does nothing.
    struct MoveToGroup {
        QUuid tabID;
        QUuid targetGroupID;
        std::optional<qint64> index;
        bool operator==(const MoveToGroup&) const = default;
    };
    struct CloseOthers {
        QUuid tabID;
        bool operator==(const CloseOthers&) const = default;
    };
    struct CloseToRight {
        QUuid tabID;
        bool operator==(const CloseToRight&) const = default;
    };

    std::variant<Open, Select, Close, Move, MoveToGroup, CloseOthers, CloseToRight> value;

    bool operator==(const EditorGroupCommand&) const = default;
};

} // namespace EditorDomain
