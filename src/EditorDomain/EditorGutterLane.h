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

template <>
struct EnumRawValues<EditorGutterLane> {
    static constexpr const char* typeName = "EditorGutterLane";
    static constexpr std::array values {
        QLatin1String("lineNumbers"),
        QLatin1String("glyphMargin"),
        QLatin1String("folding"),
        QLatin1String("diagnostics"),
        QLatin1String("breakpoints"),
    };
};

} // namespace EditorDomain
