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

template <>
struct EnumRawValues<EditorLanguageIdentifier> {
    static constexpr const char* typeName = "EditorLanguageIdentifier";
    static constexpr std::array values {
        QLatin1String("markdown"),
        QLatin1String("javascript"),
        QLatin1String("javascriptReact"),
        QLatin1String("typescript"),
        QLatin1String("typescriptReact"),
        QLatin1String("python"),
        QLatin1String("kotlin"),
        QLatin1String("java"),
        QLatin1String("c"),
        QLatin1String("cpp"),
        QLatin1String("csharp"),
        QLatin1String("json"),
        QLatin1String("swift"),
        QLatin1String("shell"),
        QLatin1String("css"),
        QLatin1String("html"),
        QLatin1String("yaml"),
        QLatin1String("toml"),
        QLatin1String("ini"),
        QLatin1String("dotenv"),
        QLatin1String("dockerfile"),
        QLatin1String("makefile"),
        QLatin1String("ignoreList"),
        QLatin1String("xml"),
        QLatin1String("plaintext"),
    };
};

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
