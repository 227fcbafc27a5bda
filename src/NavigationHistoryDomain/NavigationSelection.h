/*
 * Defines a position inside a target as a variant of four plain structs, with equality, a hash and
 * a JSON form. Callers build one straight from a case struct and read it back through as().
 */
#pragma once

#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"

#include <QJsonObject>
#include <QString>

#include <variant>

namespace NavigationHistoryDomain {

// A position inside a target, in whatever numbering its producer uses.
struct NavigationSelection {
    struct Text {
        qint64 line;
        qint64 column;
        bool operator==(const Text&) const = default;
    };
    struct Range {
        qint64 startLine;
        qint64 startColumn;
        qint64 endLine;
        qint64 endColumn;
        bool operator==(const Range&) const = default;
    };
    struct TerminalPrompt {
        qint64 index;
        bool operator==(const TerminalPrompt&) const = default;
    };
    struct Item {
        QString id;
        bool operator==(const Item&) const = default;
    };

    using Value = std::variant<Text, Range, TerminalPrompt, Item>;
    // Text has to stay the first alternative for the default constructor to give a text selection.
    // The order also feeds qHash(), but not the stored form, which goes by name.
    Value value;

    // Implicit on purpose of use: it lets a case struct be assigned or returned where a selection
    // is expected.
    template <typename Case>
        requires std::is_constructible_v<Value, Case>
    NavigationSelection(Case selection)
        : value(std::move(selection))
    {
    }
    // The variant value-initialises its first case: a text selection at 0, 0.
    NavigationSelection() = default;

    // Null when another case is held. The pointer leads into this object and does not outlive it
    // or a change of case.
    template <typename Case>
    const Case* as() const
    {
        return std::get_if<Case>(&value);
    }

    bool operator==(const NavigationSelection&) const = default;

    QJsonObject toJson() const;
    static DomainCoding::Decoded<NavigationSelection> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

size_t qHash(const NavigationSelection& selection, size_t seed = 0);

} // namespace NavigationHistoryDomain
