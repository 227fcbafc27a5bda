/*
 * Describes how one line of a diff is coloured: whether it was inserted or deleted, and which
 * column ranges in it to emphasise. Equality is declared for the ranges and for the decoration
 * that holds them, so two decorations match only when their ranges match in the same order.
 */
#pragma once

#include "EditorDomain/RawValueEnum.h"

#include <algorithm>
#include <vector>

namespace EditorDomain {

enum class EditorDiffDecorationKind {
    insertion,
    deletion,
};

} // namespace EditorDomain

// Stands outside EditorDomain because a specialization has to be declared in a namespace that
// encloses its template, and before the first use that would instantiate it.
template <>
struct DomainCoding::RawValues<EditorDomain::EditorDiffDecorationKind> {
    static constexpr std::string_view typeName = "EditorDiffDecorationKind";
    static constexpr std::array cases {
        std::pair { EditorDomain::EditorDiffDecorationKind::insertion, std::string_view("insertion") },
        std::pair { EditorDomain::EditorDiffDecorationKind::deletion, std::string_view("deletion") },
    };
};

namespace EditorDomain {

// Columns of one line to emphasise; the end is never below the start when constructed.
struct EditorColumnRange {
    qint64 start = 0;
    qint64 end = 0;

    EditorColumnRange() = default;
    // An end below the start is raised to it, so (7, 3) becomes 7 to 7. The fields stay public,
    // and assigning them later skips this check.
    EditorColumnRange(qint64 start, qint64 end) : start(start), end(std::max(start, end)) { }

    bool operator==(const EditorColumnRange&) const = default;
};

size_t qHash(const EditorColumnRange& range, size_t seed = 0);
QJsonValue toJson(const EditorColumnRange& range);
EditorColumnRange fromJson(const JsonNode& node, std::type_identity<EditorColumnRange>);

// Colours one line (1-based) of a projected or aligned text.
struct EditorLineDecoration {
    qint64 line = 1;
    EditorDiffDecorationKind kind = EditorDiffDecorationKind::insertion;
    std::vector<EditorColumnRange> inlineRanges;

    bool operator==(const EditorLineDecoration&) const = default;
};

QJsonValue toJson(const EditorLineDecoration& decoration);
EditorLineDecoration fromJson(const JsonNode& node, std::type_identity<EditorLineDecoration>);

} // namespace EditorDomain
