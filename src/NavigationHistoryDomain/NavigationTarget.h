/*
 * Defines what a location opens as a variant of nine plain structs, with equality, a hash and a
 * JSON form. The struct type carries the meaning: a window and an editor tab with the same id are
 * different targets. Callers build a target from a case struct and read it back through as().
 */
#pragma once

#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <variant>

namespace NavigationHistoryDomain {

// What a location opens.
struct NavigationTarget {
    struct File {
        QString path;
        bool operator==(const File&) const = default;
    };
    struct VirtualDocument {
        QString uri;
        bool operator==(const VirtualDocument&) const = default;
    };
    struct TerminalSession {
        QString id;
        bool operator==(const TerminalSession&) const = default;
    };
    struct EditorTab {
        QString id;
        bool operator==(const EditorTab&) const = default;
    };
    struct Window {
        QString id;
        bool operator==(const Window&) const = default;
    };
    struct Workspace {
        QString path;
        bool operator==(const Workspace&) const = default;
    };
    struct GitDiff {
        QString path;
        QString scope;
        bool operator==(const GitDiff&) const = default;
    };
    struct SearchResult {
        QString id;
        bool operator==(const SearchResult&) const = default;
    };
    // Equality covers the payload too: two custom targets of one kind differ as soon as one pair
    // does. The map keeps its keys sorted, so insertion order plays no part.
    struct Custom {
        QString kind;
        QMap<QString, QString> payload;
        bool operator==(const Custom&) const = default;
    };

    using Value = std::variant<File, VirtualDocument, TerminalSession, EditorTab, Window, Workspace, GitDiff, SearchResult, Custom>;
    // The position of a case in the variant feeds qHash(), while the stored form goes by name.
    Value value;

    // Left implicit so that a case struct can be assigned directly, as the decoder does. The
    // constraint shuts out types the variant cannot be built from.
    template <typename Case>
        requires std::is_constructible_v<Value, Case>
    NavigationTarget(Case target)
        : value(std::move(target))
    {
    }
    // Holds the first case, a file with an empty path.
    NavigationTarget() = default;

    // Null when the target holds another case; otherwise a pointer into this object, valid until
    // it is reassigned or destroyed.
    template <typename Case>
    const Case* as() const
    {
        return std::get_if<Case>(&value);
    }

    bool operator==(const NavigationTarget&) const = default;

    // One key naming the case, its payload fields in an object under it.
    QJsonObject toJson() const;
    static DomainCoding::Decoded<NavigationTarget> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

size_t qHash(const NavigationTarget& target, size_t seed = 0);

} // namespace NavigationHistoryDomain
