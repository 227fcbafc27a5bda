/*
 * Defines the vocabulary of syntax highlighting, the token that carries it, and the display styles
 * of a Markdown document. Each of the two enums is paired with a RawValues table that gives its
 * values their text names, and the two have to be kept in step by hand. The tables specialise a
 * template of DomainCoding, which is not allowed inside EditorDomain, so that namespace is closed
 * before each table and opened again after it.
 */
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
    // The underscore is there because operator is a C++ keyword; the text name in the table below
    // is "operator" without it.
    operator_,
    constant,
    punctuation,
    attribute,
};

} // namespace EditorDomain

template <>
struct DomainCoding::RawValues<EditorDomain::EditorSyntaxTokenKind> {
    static constexpr std::string_view typeName = "EditorSyntaxTokenKind";
    // The array takes its length and element type from the pairs, so each entry must have the same
    // pair type. A kind added to the enum needs its own entry here to have a text name.
    static constexpr std::array cases {
        std::pair { EditorDomain::EditorSyntaxTokenKind::keyword, std::string_view("keyword") },
        std::pair { EditorDomain::EditorSyntaxTokenKind::string, std::string_view("string") },
        std::pair { EditorDomain::EditorSyntaxTokenKind::number, std::string_view("number") },
        std::pair { EditorDomain::EditorSyntaxTokenKind::type, std::string_view("type") },
        std::pair { EditorDomain::EditorSyntaxTokenKind::property, std::string_view("property") },
        std::pair { EditorDomain::EditorSyntaxTokenKind::function, std::string_view("function") },
        std::pair { EditorDomain::EditorSyntaxTokenKind::comment, std::string_view("comment") },
        std::pair { EditorDomain::EditorSyntaxTokenKind::heading, std::string_view("heading") },
        std::pair { EditorDomain::EditorSyntaxTokenKind::link, std::string_view("link") },
        std::pair { EditorDomain::EditorSyntaxTokenKind::plain, std::string_view("plain") },
        std::pair { EditorDomain::EditorSyntaxTokenKind::variable, std::string_view("variable") },
        std::pair { EditorDomain::EditorSyntaxTokenKind::parameter, std::string_view("parameter") },
        std::pair { EditorDomain::EditorSyntaxTokenKind::operator_, std::string_view("operator") },
        std::pair { EditorDomain::EditorSyntaxTokenKind::constant, std::string_view("constant") },
        std::pair { EditorDomain::EditorSyntaxTokenKind::punctuation, std::string_view("punctuation") },
        std::pair { EditorDomain::EditorSyntaxTokenKind::attribute, std::string_view("attribute") },
    };
};

namespace EditorDomain {

// A highlighted range of text and its kind, as every syntax provider gives it.
struct EditorSyntaxToken {
    // Derived from the other fields by make: the text "const" as a keyword from 2:4 to 2:9 gets
    // "2:4-2:9-keyword-const". It is a plain field, so changing the range, kind or text afterwards
    // leaves the old id standing.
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

} // namespace EditorDomain

// These strings are the style's raw values, separate from the title and the symbol name declared
// below.
template <>
struct DomainCoding::RawValues<EditorDomain::MarkdownViewStyle> {
    static constexpr std::string_view typeName = "MarkdownViewStyle";
    static constexpr std::array cases {
        std::pair { EditorDomain::MarkdownViewStyle::source, std::string_view("source") },
        std::pair { EditorDomain::MarkdownViewStyle::preview, std::string_view("preview") },
        std::pair { EditorDomain::MarkdownViewStyle::split, std::string_view("split") },
    };
};

namespace EditorDomain {

QString title(MarkdownViewStyle style);
// The symbol's name in the icon set.
QString symbolName(MarkdownViewStyle style);

} // namespace EditorDomain
