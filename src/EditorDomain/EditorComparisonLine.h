#pragma once

#include "EditorDomain/RawValueEnum.h"

#include <optional>

namespace EditorDomain {

// What a line of a diff is; metadata lines carry no file content and every builder skips them.
enum class EditorComparisonLineKind {
    context,
    insertion,
    deletion,
    metadata,
};

} // namespace EditorDomain

template <>
struct DomainCoding::RawValues<EditorDomain::EditorComparisonLineKind> {
    static constexpr std::string_view typeName = "EditorComparisonLineKind";
    static constexpr std::array cases {
        std::pair { EditorDomain::EditorComparisonLineKind::context, std::string_view("context") },
        std::pair { EditorDomain::EditorComparisonLineKind::insertion, std::string_view("insertion") },
        std::pair { EditorDomain::EditorComparisonLineKind::deletion, std::string_view("deletion") },
        std::pair { EditorDomain::EditorComparisonLineKind::metadata, std::string_view("metadata") },
    };
};

namespace EditorDomain {

// The kind a line has seen from the other side: insertions and deletions swap.
constexpr EditorComparisonLineKind reversed(EditorComparisonLineKind kind)
{
    switch (kind) {
    case EditorComparisonLineKind::insertion:
        return EditorComparisonLineKind::deletion;
    case EditorComparisonLineKind::deletion:
        return EditorComparisonLineKind::insertion;
    case EditorComparisonLineKind::context:
    case EditorComparisonLineKind::metadata:
        break;
    }
    return kind;
}

// One line of a hunk, without its terminator, with its line numbers on either side.
struct EditorComparisonLine {
    QString id;
    EditorComparisonLineKind kind = EditorComparisonLineKind::context;
    std::optional<qint64> oldLine; // normally absent for insertions
    std::optional<qint64> newLine; // normally absent for deletions
    QString text;

    bool operator==(const EditorComparisonLine&) const = default;
};

QJsonValue toJson(const EditorComparisonLine& line);
EditorComparisonLine fromJson(const JsonNode& node, std::type_identity<EditorComparisonLine>);

} // namespace EditorDomain
