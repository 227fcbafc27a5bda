#pragma once

#include "EditorDomain/EditorGutterLane.h"
#include "EditorDomain/RawValueEnum.h"

#include <vector>

namespace EditorDomain {

enum class EditorLineNumberMode {
    hidden,
    absolute,
    relative,
};

template <>
struct EnumRawValues<EditorLineNumberMode> {
    static constexpr const char* typeName = "EditorLineNumberMode";
    static constexpr std::array values { QLatin1String("hidden"), QLatin1String("absolute"), QLatin1String("relative") };
};

QString title(EditorLineNumberMode mode);
QString shortLabel(EditorLineNumberMode mode);
// The cycle hidden → absolute → relative → hidden.
EditorLineNumberMode next(EditorLineNumberMode mode);

enum class EditorWordWrap {
    off,
    on,
    wordWrapColumn,
    bounded,
};

template <>
struct EnumRawValues<EditorWordWrap> {
    static constexpr const char* typeName = "EditorWordWrap";
    static constexpr std::array values { QLatin1String("off"), QLatin1String("on"), QLatin1String("wordWrapColumn"), QLatin1String("bounded") };
};

enum class EditorCursorStyle {
    line,
    block,
    underline,
};

template <>
struct EnumRawValues<EditorCursorStyle> {
    static constexpr const char* typeName = "EditorCursorStyle";
    static constexpr std::array values { QLatin1String("line"), QLatin1String("block"), QLatin1String("underline") };
};

enum class EditorRenderLineHighlight {
    none,
    gutter,
    line,
    all,
};

template <>
struct EnumRawValues<EditorRenderLineHighlight> {
    static constexpr const char* typeName = "EditorRenderLineHighlight";
    static constexpr std::array values { QLatin1String("none"), QLatin1String("gutter"), QLatin1String("line"), QLatin1String("all") };
};

// How one editor surface presents and edits text. Built with every value given; the constructor
// raises values below their floors, while decoding and writing a field store values as they are.
struct EditorConfiguration {
    qint64 tabSize = 1;
    bool insertSpaces = false;
    double lineHeight = 1.0;
    EditorWordWrap wordWrap = EditorWordWrap::off;
    qint64 wordWrapColumn = 1;
    EditorLineNumberMode lineNumbers = EditorLineNumberMode::absolute;
    EditorCursorStyle cursorStyle = EditorCursorStyle::line;
    EditorRenderLineHighlight renderLineHighlight = EditorRenderLineHighlight::none;
    bool minimapEnabled = false;
    bool glyphMarginEnabled = false;
    bool guidesEnabled = false;

    // Tab size and wrap column at least 1; line height at least 1.0, and 1.0 when not a number.
    EditorConfiguration(qint64 tabSize, bool insertSpaces, double lineHeight, EditorWordWrap wordWrap, qint64 wordWrapColumn,
        EditorLineNumberMode lineNumbers, EditorCursorStyle cursorStyle, EditorRenderLineHighlight renderLineHighlight, bool minimapEnabled,
        bool glyphMarginEnabled, bool guidesEnabled);

    // The gutter's lanes: line numbers unless hidden, then with the glyph margin on the glyph
    // margin, breakpoint, diagnostic and folding lanes.
    std::vector<EditorGutterLane> gutterLanes() const;
    // The label of a line (1-based): empty when hidden, the number when absolute; when relative,
    // the number on the caret's line and the distance to it elsewhere.
    QString lineLabel(qint64 line, qint64 caretLine) const;
    // Digits reserved for labels: those of the line count, at least 2.
    static qint64 lineNumberDigits(qint64 lineCount);

    // A line height that is not a number equals nothing, itself included.
    bool operator==(const EditorConfiguration&) const = default;

private:
    friend EditorConfiguration fromJson(const JsonNode& node, std::type_identity<EditorConfiguration>);
    EditorConfiguration() = default;
};

QJsonValue toJson(const EditorConfiguration& configuration);
// Every key required; the values are stored without the constructor's floors.
EditorConfiguration fromJson(const JsonNode& node, std::type_identity<EditorConfiguration>);

} // namespace EditorDomain
