#pragma once

#include "EditorDomain/RawValueEnum.h"

#include <QString>

#include <array>

namespace EditorEngine {

// Whether long lines scroll sideways or wrap inside the editor's width.
enum class EditorLineLayoutMode {
    horizontalScroll,
    fullLineWidth,
};

inline constexpr std::array allEditorLineLayoutModes { EditorLineLayoutMode::horizontalScroll,
    EditorLineLayoutMode::fullLineWidth };

QString title(EditorLineLayoutMode mode);
QString systemImage(EditorLineLayoutMode mode);
QString subtitle(EditorLineLayoutMode mode);

} // namespace EditorEngine

template <>
struct EditorDomain::EnumRawValues<EditorEngine::EditorLineLayoutMode> {
    static constexpr const char* typeName = "EditorLineLayoutMode";
    static constexpr std::array values { QLatin1String("horizontalScroll"), QLatin1String("fullLineWidth") };
};
