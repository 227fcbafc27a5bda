#pragma once

#include "EditorDomain/RawValueEnum.h"

namespace EditorDomain {

// How a single comparison is shown; the workbench keeps the choice under
// "tolva.editor.diffViewMode" as the raw value, which is also the mode's identity.
enum class EditorDiffViewMode {
    unified,
    sideBySide,
};

template <>
struct EnumRawValues<EditorDiffViewMode> {
    static constexpr const char* typeName = "EditorDiffViewMode";
    static constexpr std::array values { QLatin1String("unified"), QLatin1String("sideBySide") };
};

inline QString title(EditorDiffViewMode mode)
{
    return mode == EditorDiffViewMode::unified ? QStringLiteral("Unified") : QStringLiteral("Side by Side");
}

// The symbol's name in the icon set.
inline QString systemImage(EditorDiffViewMode mode)
{
    return mode == EditorDiffViewMode::unified ? QStringLiteral("doc.text") : QStringLiteral("rectangle.split.2x1");
}

} // namespace EditorDomain
