/*
 * Defines the two line layouts, their display texts and the raw strings that identify them.
 */
#pragma once

#include "DomainCoding/RawValues.h"

#include <QString>

#include <array>

namespace EditorEngine {

// Whether long lines scroll sideways or wrap inside the editor's width.
enum class EditorLineLayoutMode {
    horizontalScroll,
    fullLineWidth,
};

// Kept in step with the enum by hand: a mode missing here is skipped by code that loops over the
// array.
inline constexpr std::array allEditorLineLayoutModes { EditorLineLayoutMode::horizontalScroll,
    EditorLineLayoutMode::fullLineWidth };

QString title(EditorLineLayoutMode mode);
QString systemImage(EditorLineLayoutMode mode);
QString subtitle(EditorLineLayoutMode mode);

} // namespace EditorEngine

template <>
struct DomainCoding::RawValues<EditorEngine::EditorLineLayoutMode> {
    static constexpr std::string_view typeName = "EditorLineLayoutMode";
    // The strings are spelled out separately from the enumerators, so renaming an enumerator
    // leaves its raw value unchanged.
    static constexpr std::array cases {
        std::pair { EditorEngine::EditorLineLayoutMode::horizontalScroll, std::string_view("horizontalScroll") },
        std::pair { EditorEngine::EditorLineLayoutMode::fullLineWidth, std::string_view("fullLineWidth") },
    };
};
