/*
 * Describes a mark in the editor's gutter as a plain value: where it sits, what sort it is, and
 * optionally a severity and a text. The kinds are tied to strings by a RawValues specialization,
 * which the glyph's JSON form relies on.
 */
#pragma once

#include "EditorDomain/EditorDecoration.h"
#include "EditorDomain/EditorGutterLane.h"

#include <optional>

namespace EditorDomain {

enum class EditorGutterGlyphKind {
    diagnostic,
    breakpoint,
    folded,
    gitChange,
};

} // namespace EditorDomain

// A new enumerator needs its pair here too, and changing a string changes what the kind is called
// in JSON. The namespace is closed around this because a DomainCoding template can't be
// specialized inside EditorDomain.
template <>
struct DomainCoding::RawValues<EditorDomain::EditorGutterGlyphKind> {
    static constexpr std::string_view typeName = "EditorGutterGlyphKind";
    static constexpr std::array cases {
        std::pair { EditorDomain::EditorGutterGlyphKind::diagnostic, std::string_view("diagnostic") },
        std::pair { EditorDomain::EditorGutterGlyphKind::breakpoint, std::string_view("breakpoint") },
        std::pair { EditorDomain::EditorGutterGlyphKind::folded, std::string_view("folded") },
        std::pair { EditorDomain::EditorGutterGlyphKind::gitChange, std::string_view("gitChange") },
    };
};

namespace EditorDomain {

// One glyph of the engine's gutter model.
struct EditorGutterGlyph {
    QString id;
    qint64 line = 1;
    EditorGutterLane lane = EditorGutterLane::glyphMargin;
    EditorGutterGlyphKind kind = EditorGutterGlyphKind::diagnostic;
    std::optional<EditorDecorationSeverity> severity;
    std::optional<QString> message;

    // Without an id the id is "lane-line", the line as given; then the line is raised to 1.
    static EditorGutterGlyph make(std::optional<QString> id, qint64 line, EditorGutterLane lane, EditorGutterGlyphKind kind,
        std::optional<EditorDecorationSeverity> severity = std::nullopt, std::optional<QString> message = std::nullopt);

    bool operator==(const EditorGutterGlyph&) const = default;
};

QJsonValue toJson(const EditorGutterGlyph& glyph);
EditorGutterGlyph fromJson(const JsonNode& node, std::type_identity<EditorGutterGlyph>);

} // namespace EditorDomain
