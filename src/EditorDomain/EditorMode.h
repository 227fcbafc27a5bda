#pragma once

#include "EditorDomain/RawValueEnum.h"

namespace EditorDomain {

// The modal editing mode.
enum class EditorMode {
    insert,
    normal,
    visual,
};

template <>
struct EnumRawValues<EditorMode> {
    static constexpr const char* typeName = "EditorMode";
    static constexpr std::array values { QLatin1String("insert"), QLatin1String("normal"), QLatin1String("visual") };
};

// How long lines are laid out; the editor interface's line-layout setting uses the same strings.
enum class EditorLineLayoutPreference {
    horizontalScroll,
    fullLineWidth,
};

template <>
struct EnumRawValues<EditorLineLayoutPreference> {
    static constexpr const char* typeName = "EditorLineLayoutPreference";
    static constexpr std::array values { QLatin1String("horizontalScroll"), QLatin1String("fullLineWidth") };
};

} // namespace EditorDomain
