#pragma once

#include "EditorDomain/EditorRange.h"
#include "EditorDomain/RawValueEnum.h"

#include <QUuid>

#include <optional>

namespace EditorDomain {

// The ordered layers of decorations; a layer with a lower raw value comes first, so ascending
// order is the reverse of the declaration order. Encoded as the integer.
enum class EditorDecorationLayer {
    selection = 100,
    currentLine = 90,
    diagnostic = 80,
    searchMatch = 70,
    reference = 60,
    bracketMatch = 50,
    gitChange = 40,
    inlineHint = 30,
    codeLens = 20,
    breakpoint = 10,
};

inline int rawValue(EditorDecorationLayer layer)
{
    return static_cast<int>(layer);
}

// Exactly one of the ten raw values; any other integer is no layer.
std::optional<EditorDecorationLayer> decorationLayerFromRawValue(qint64 rawValue);

QJsonValue toJson(EditorDecorationLayer layer);
EditorDecorationLayer fromJson(const JsonNode& node, std::type_identity<EditorDecorationLayer>);

// What an edit touching a decoration does to it: a closed one is dropped, the others grow to take
// in the inserted text.
enum class EditorDecorationRangeBehavior {
    closed,
    open,
    expandWhenTypingBefore,
    expandWhenTypingAfter,
};

} // namespace EditorDomain

template <>
struct DomainCoding::RawValues<EditorDomain::EditorDecorationRangeBehavior> {
    static constexpr std::string_view typeName = "EditorDecorationRangeBehavior";
    static constexpr std::array cases {
        std::pair { EditorDomain::EditorDecorationRangeBehavior::closed, std::string_view("closed") },
        std::pair { EditorDomain::EditorDecorationRangeBehavior::open, std::string_view("open") },
        std::pair { EditorDomain::EditorDecorationRangeBehavior::expandWhenTypingBefore, std::string_view("expandWhenTypingBefore") },
        std::pair { EditorDomain::EditorDecorationRangeBehavior::expandWhenTypingAfter, std::string_view("expandWhenTypingAfter") },
    };
};

namespace EditorDomain {

enum class EditorDecorationSeverity {
    info,
    warning,
    error,
};

} // namespace EditorDomain

template <>
struct DomainCoding::RawValues<EditorDomain::EditorDecorationSeverity> {
    static constexpr std::string_view typeName = "EditorDecorationSeverity";
    static constexpr std::array cases {
        std::pair { EditorDomain::EditorDecorationSeverity::info, std::string_view("info") },
        std::pair { EditorDomain::EditorDecorationSeverity::warning, std::string_view("warning") },
        std::pair { EditorDomain::EditorDecorationSeverity::error, std::string_view("error") },
    };
};

namespace EditorDomain {

// A decorated range of text in one layer.
struct EditorDecoration {
    QUuid id;
    EditorRange range;
    EditorDecorationLayer layer = EditorDecorationLayer::selection;
    EditorDecorationRangeBehavior behavior = EditorDecorationRangeBehavior::closed;
    std::optional<EditorDecorationSeverity> severity;
    std::optional<QString> message; // a diagnostic's message
    std::optional<QString> payload; // the producer's data, such as a search query

    bool operator==(const EditorDecoration&) const = default;
};

QJsonValue toJson(const EditorDecoration& decoration);
EditorDecoration fromJson(const JsonNode& node, std::type_identity<EditorDecoration>);

} // namespace EditorDomain
