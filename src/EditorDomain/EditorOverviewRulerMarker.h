#pragma once

#include "EditorDomain/EditorDecoration.h"

namespace EditorDomain {

// A mark on the scroll bar's overview of the document.
struct EditorOverviewRulerMarker {
    QString id;
    qint64 line = 1;
    EditorDecorationLayer layer = EditorDecorationLayer::diagnostic;
    std::optional<EditorDecorationSeverity> severity;

    // Raises the line to 1; without an id the id is "layer-line-severity" ("none" without one).
    static EditorOverviewRulerMarker make(std::optional<QString> id, qint64 line, EditorDecorationLayer layer,
        std::optional<EditorDecorationSeverity> severity);

    bool operator==(const EditorOverviewRulerMarker&) const = default;
};

QJsonValue toJson(const EditorOverviewRulerMarker& marker);
EditorOverviewRulerMarker fromJson(const JsonNode& node, std::type_identity<EditorOverviewRulerMarker>);

// An indentation level marked on one line.
struct EditorIndentGuide {
    QString id;
    qint64 line = 1;
    qint64 level = 1;
    bool isActive = false;

    // Raises line and level to 1; the id is "line-level-true|false".
    static EditorIndentGuide make(qint64 line, qint64 level, bool isActive);

    bool operator==(const EditorIndentGuide&) const = default;
};

QJsonValue toJson(const EditorIndentGuide& guide);
EditorIndentGuide fromJson(const JsonNode& node, std::type_identity<EditorIndentGuide>);

} // namespace EditorDomain
