/*
 * Defines two editor settings as enums, each followed by the table that pairs its values with the
 * strings that stand for them. The namespace is closed around each table because the
 * specializations belong to DomainCoding.
 */
#pragma once

#include "EditorDomain/RawValueEnum.h"

namespace EditorDomain {

// The modal editing mode.
enum class EditorMode {
    insert,
    normal,
    visual,
};

} // namespace EditorDomain

// The array takes its length from the pairs listed, so the table itself doesn't notice a missing
// value: a new enumerator needs its pair added here by hand.
template <>
struct DomainCoding::RawValues<EditorDomain::EditorMode> {
    static constexpr std::string_view typeName = "EditorMode";
    static constexpr std::array cases {
        std::pair { EditorDomain::EditorMode::insert, std::string_view("insert") },
        std::pair { EditorDomain::EditorMode::normal, std::string_view("normal") },
        std::pair { EditorDomain::EditorMode::visual, std::string_view("visual") },
    };
};

namespace EditorDomain {

// How long lines are laid out; the editor interface's line-layout setting uses the same strings.
enum class EditorLineLayoutPreference {
    horizontalScroll,
    fullLineWidth,
};

} // namespace EditorDomain

template <>
struct DomainCoding::RawValues<EditorDomain::EditorLineLayoutPreference> {
    static constexpr std::string_view typeName = "EditorLineLayoutPreference";
    static constexpr std::array cases {
        std::pair { EditorDomain::EditorLineLayoutPreference::horizontalScroll, std::string_view("horizontalScroll") },
        std::pair { EditorDomain::EditorLineLayoutPreference::fullLineWidth, std::string_view("fullLineWidth") },
    };
};

