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

} // namespace EditorDomain

template <>
struct DomainCoding::RawValues<EditorDomain::EditorLineNumberMode> {
    static constexpr std::string_view typeName = "EditorLineNumberMode";
    static constexpr std::array cases {
        std::pair { EditorDomain::EditorLineNumberMode::hidden, std::string_view("hidden") },
        std::pair { EditorDomain::EditorLineNumberMode::absolute, std::string_view("absolute") },
        std::pair { EditorDomain::EditorLineNumberMode::relative, std::string_view("relative") },
    };
};

namespace EditorDomain {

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

} // namespace EditorDomain

template <>
struct DomainCoding::RawValues<EditorDomain::EditorWordWrap> {
    static constexpr std::string_view typeName = "EditorWordWrap";
    static constexpr std::array cases {
        std::pair { EditorDomain::EditorWordWrap::off, std::string_view("off") },
        std::pair { EditorDomain::EditorWordWrap::on, std::string_view("on") },
        std::pair { EditorDomain::EditorWordWrap::wordWrapColumn, std::string_view("wordWrapColumn") },
        std::pair { EditorDomain::EditorWordWrap::bounded, std::string_view("bounded") },
    };
};

namespace EditorDomain {

enum class EditorCursorStyle {
    line,
    block,
    underline,
};

} // namespace EditorDomain

template <>
struct DomainCoding::RawValues<EditorDomain::EditorCursorStyle> {
    static constexpr std::string_view typeName = "EditorCursorStyle";
    static constexpr std::array cases {
        std::pair { EditorDomain::EditorCursorStyle::line, std::string_view("line") },
        std::pair { EditorDomain::EditorCursorStyle::block, std::string_view("block") },
        std::pair { EditorDomain::EditorCursorStyle::underline, std::string_view("underline") },
    };
};

namespace EditorDomain {

enum class EditorRenderLineHighlight {
    none,
    gutter,
    line,
    all,
};

} // namespace EditorDomain

template <>
struct DomainCoding::RawValues<EditorDomain::EditorRenderLineHighlight> {
    static constexpr std::string_view typeName = "EditorRenderLineHighlight";
    static constexpr std::array cases {
        std::pair { EditorDomain::EditorRenderLineHighlight::none, std::string_view("none") },
        std::pair { EditorDomain::EditorRenderLineHighlight::gutter, std::string_view("gutter") },
        std::pair { EditorDomain::EditorRenderLineHighlight::line, std::string_view("line") },
        std::pair { EditorDomain::EditorRenderLineHighlight::all, std::string_view("all") },
    };
};

namespace EditorDomain {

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
