#pragma once

#include "DomainCoding/KeyedDecoder.h"
#include "DomainCoding/RawValues.h"
#include "EditorDomain/EditorGroupID.h"

#include <QSet>

#include <optional>
#include <variant>
#include <vector>

namespace EditorDomain {

enum class EditorSplitOrientation {
    horizontal, // side by side, first child on the left (splitting to the right)
    vertical,   // stacked, first child on top (splitting down)
};

} // namespace EditorDomain

template <>
struct DomainCoding::RawValues<EditorDomain::EditorSplitOrientation> {
    static constexpr std::string_view typeName = "EditorSplitOrientation";
    static constexpr std::array cases {
        std::pair { EditorDomain::EditorSplitOrientation::horizontal, std::string_view("horizontal") },
        std::pair { EditorDomain::EditorSplitOrientation::vertical, std::string_view("vertical") },
    };
};

namespace EditorDomain {

// The tree of an editor area: leaves are groups, inner nodes have an orientation and ordered
// children, and nothing records sizes.
struct EditorLayout {
    struct Split {
        EditorSplitOrientation orientation = EditorSplitOrientation::horizontal;
        std::vector<EditorLayout> children; // in display order
        bool operator==(const Split&) const = default;
    };

    std::variant<EditorGroupID, Split> node;

    static EditorLayout group(EditorGroupID id) { return { id }; }
    static EditorLayout split(EditorSplitOrientation orientation, std::vector<EditorLayout> children)
    {
        return { Split { orientation, std::move(children) } };
    }

    const EditorGroupID* groupID() const { return std::get_if<EditorGroupID>(&node); }
    const Split* splitNode() const { return std::get_if<Split>(&node); }

    // Every group id at the leaves.
    QSet<EditorGroupID> groupIDs() const;
    // The first leaf of a depth-first walk; none only when no leaf is met.
    std::optional<EditorGroupID> firstGroupID() const;
    // The tree without the group's leaves; a split left with one child gives way to that child,
    // one left with none vanishes. None when nothing is left.
    std::optional<EditorLayout> removingGroup(const EditorGroupID& id) const;
    // Replaces the first leaf naming the group (depth-first) by `replacement`; false when none does.
    bool replaceGroup(const EditorGroupID& id, const EditorLayout& replacement);

    bool operator==(const EditorLayout&) const = default;

    static DomainCoding::Decoded<EditorLayout> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath);
};

QJsonValue toJson(const EditorLayout& layout);
void writeJson(DomainCoding::JsonWriter& writer, const EditorLayout& layout);

} // namespace EditorDomain
