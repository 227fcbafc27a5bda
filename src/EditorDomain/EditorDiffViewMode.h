#pragma once

#include "EditorDomain/RawValueEnum.h"

namespace EditorDomain {

// How a single comparison is shown; the workbench keeps the choice under
// "tolva.editor.diffViewMode" as the raw value, which is also the mode's identity.
enum class EditorDiffViewMode {
    unified,
    sideBySide,
};

} // namespace EditorDomain

template <>
struct DomainCoding::RawValues<EditorDomain::EditorDiffViewMode> {
    static constexpr std::string_view typeName = "EditorDiffViewMode";
    static constexpr std::array cases {
        std::pair { EditorDomain::EditorDiffViewMode::unified, std::string_view("unified") },
        std::pair { EditorDomain::EditorDiffViewMode::sideBySide, std::string_view("sideBySide") },
    };
};

namespace EditorDomain {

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
