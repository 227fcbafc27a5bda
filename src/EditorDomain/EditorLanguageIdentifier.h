#pragma once

#include "EditorDomain/RawValueEnum.h"

#include <QUrl>

namespace EditorDomain {

// The closed set of languages the editor knows; raw values are the case names.
enum class EditorLanguageIdentifier {
    markdown,
    javascript,
    javascriptReact,
    typescript,
    typescriptReact,
    python,
    kotlin,
    java,
    c,
    cpp,
    csharp,
    json,
    swift,
    shell,
    css,
    html,
    yaml,
    toml,
    ini,
    dotenv,
    dockerfile,
    makefile,
    ignoreList,
    xml,
    plaintext,
};

} // namespace EditorDomain

template <>
struct DomainCoding::RawValues<EditorDomain::EditorLanguageIdentifier> {
    static constexpr std::string_view typeName = "EditorLanguageIdentifier";
    static constexpr std::array cases {
        std::pair { EditorDomain::EditorLanguageIdentifier::markdown, std::string_view("markdown") },
        std::pair { EditorDomain::EditorLanguageIdentifier::javascript, std::string_view("javascript") },
        std::pair { EditorDomain::EditorLanguageIdentifier::javascriptReact, std::string_view("javascriptReact") },
        std::pair { EditorDomain::EditorLanguageIdentifier::typescript, std::string_view("typescript") },
        std::pair { EditorDomain::EditorLanguageIdentifier::typescriptReact, std::string_view("typescriptReact") },
        std::pair { EditorDomain::EditorLanguageIdentifier::python, std::string_view("python") },
        std::pair { EditorDomain::EditorLanguageIdentifier::kotlin, std::string_view("kotlin") },
        std::pair { EditorDomain::EditorLanguageIdentifier::java, std::string_view("java") },
        std::pair { EditorDomain::EditorLanguageIdentifier::c, std::string_view("c") },
        std::pair { EditorDomain::EditorLanguageIdentifier::cpp, std::string_view("cpp") },
        std::pair { EditorDomain::EditorLanguageIdentifier::csharp, std::string_view("csharp") },
        std::pair { EditorDomain::EditorLanguageIdentifier::json, std::string_view("json") },
        std::pair { EditorDomain::EditorLanguageIdentifier::swift, std::string_view("swift") },
        std::pair { EditorDomain::EditorLanguageIdentifier::shell, std::string_view("shell") },
        std::pair { EditorDomain::EditorLanguageIdentifier::css, std::string_view("css") },
        std::pair { EditorDomain::EditorLanguageIdentifier::html, std::string_view("html") },
        std::pair { EditorDomain::EditorLanguageIdentifier::yaml, std::string_view("yaml") },
        std::pair { EditorDomain::EditorLanguageIdentifier::toml, std::string_view("toml") },
        std::pair { EditorDomain::EditorLanguageIdentifier::ini, std::string_view("ini") },
        std::pair { EditorDomain::EditorLanguageIdentifier::dotenv, std::string_view("dotenv") },
        std::pair { EditorDomain::EditorLanguageIdentifier::dockerfile, std::string_view("dockerfile") },
        std::pair { EditorDomain::EditorLanguageIdentifier::makefile, std::string_view("makefile") },
        std::pair { EditorDomain::EditorLanguageIdentifier::ignoreList, std::string_view("ignoreList") },
        std::pair { EditorDomain::EditorLanguageIdentifier::xml, std::string_view("xml") },
        std::pair { EditorDomain::EditorLanguageIdentifier::plaintext, std::string_view("plaintext") },
    };
};

namespace EditorDomain {

inline size_t qHash(EditorLanguageIdentifier language, size_t seed = 0)
{
    return ::qHash(static_cast<int>(language), seed);
}

// The identifier language servers know the language by, from the shared registry; the raw value
// when the registry has no definition for it.
QString lspLanguageID(EditorLanguageIdentifier language);

// The language of a file by its URL, from the shared registry (plaintext when nothing matches).
EditorLanguageIdentifier detectLanguage(const QUrl& fileURL);

} // namespace EditorDomain
