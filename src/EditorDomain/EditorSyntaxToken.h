#pragma once

#include "EditorDomain/EditorRange.h"
#include "EditorDomain/RawValueEnum.h"

namespace EditorDomain {

enum class EditorSyntaxTokenKind {
    keyword,
    string,
    number,
    type,
    property,
    function,
    comment,
    heading,
    link,
    plain,
    variable,
    parameter,
    operator_,
    constant,
    punctuation,
    attribute,
};

template <>
struct EnumRawValues<EditorSyntaxTokenKind> {
    static constexpr const char* typeName = "EditorSyntaxTokenKind";
    static constexpr std::array values {
        QLatin1String("keyword"),
        QLatin1String("string"),
        QLatin1String("number"),
        QLatin1String("type"),
        QLatin1String("property"),
        QLatin1String("function"),
        QLatin1String("comment"),
        QLatin1String("heading"),
        QLatin1String("link"),
        QLatin1String("plain"),
        QLatin1String("variable"),
        QLatin1String("parameter"),
        QLatin1String("operator"),
        QLatin1String("constant"),
        QLatin1String("punctuation"),
        QLatin1String("attribute"),
    };
};

// A highlighted range of text and its kind, as every syntax provider gives it.
struct EditorSyntaxToken {
    QString id;
    EditorRange range;
    EditorSyntaxTokenKind kind = EditorSyntaxTokenKind::plain;
    QString text;

    // The id is "startLine:startColumn-endLine:endColumn-kind-text".
    static EditorSyntaxToken make(EditorRange range, EditorSyntaxTokenKind kind, QString text);

    bool operator==(const EditorSyntaxToken&) const = default;
};

QJsonValue toJson(const EditorSyntaxToken& token);
EditorSyntaxToken fromJson(const JsonNode& node, std::type_identity<EditorSyntaxToken>);

// How a Markdown document is shown.
enum class MarkdownViewStyle {
    source,
    preview,
    split,
};

template <>
struct EnumRawValues<MarkdownViewStyle> {
    static constexpr const char* typeName = "MarkdownViewStyle";
    static constexpr std::array values { QLatin1String("source"), QLatin1String("preview"), QLatin1String("split") };
};

QString title(MarkdownViewStyle style);
// The symbol's name in the icon set.
QString symbolName(MarkdownViewStyle style);

} // namespace EditorDomain
