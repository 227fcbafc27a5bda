/*
 * Names the gutter's lanes and ties each to a fixed string through RawValues.
 */
#pragma once

#include "EditorDomain/RawValueEnum.h"

namespace EditorDomain {

// The lanes the gutter is divided into.
enum class EditorGutterLane {
    lineNumbers,
    glyphMargin,
    folding,
    diagnostics,
    breakpoints,
};

} // namespace EditorDomain

// Each lane needs its pair here. The strings also open the default glyph ids, such as "folding-7",
// so changing one alters those ids as well as the lane's JSON form.
template <>
struct DomainCoding::RawValues<EditorDomain::EditorGutterLane> {
    static constexpr std::string_view typeName = "EditorGutterLane";
    static constexpr std::array cases {
        std::pair { EditorDomain::EditorGutterLane::lineNumbers, std::string_view("lineNumbers") },
        std::pair { EditorDomain::EditorGutterLane::glyphMargin, std::string_view("glyphMargin") },
        std::pair { EditorDomain::EditorGutterLane::folding, std::string_view("folding") },
        std::pair { EditorDomain::EditorGutterLane::diagnostics, std::string_view("diagnostics") },
        std::pair { EditorDomain::EditorGutterLane::breakpoints, std::string_view("breakpoints") },
    };
};

