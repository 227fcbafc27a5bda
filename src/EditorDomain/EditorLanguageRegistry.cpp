/*
 * Works out a file's language from its name and holds the built-in table of languages. The
 * registry constructor sorts its definitions first and then fills three hashes from them, so the
 * sort decides who owns a contested extension or file name. Lookups lower-case the name they are
 * given, and match because the EditorLanguageDefinition constructor lower-cases its entries. The
 * free functions lspLanguageID and detectLanguage go through the shared registry, which is built
 * from the default table on first use and stays constant afterwards.
 */
#include "EditorDomain/EditorLanguageRegistry.h"

#include "EditorDomain/FilePaths.h"

#include <QCollator>
#include <QLocale>
#include <QJsonArray>

#include <algorithm>

namespace EditorDomain {

namespace {

    QSet<QString> lowerCased(const QStringList& values)
    {
        QSet<QString> result;
        for (const QString& value : values)
            result.insert(value.toLower());
        return result;
    }

    // A QSet iterates in no fixed order, so the values are sorted before they are written.
    QJsonArray sortedArray(const QSet<QString>& values)
    {
        QStringList list(values.begin(), values.end());
        list.sort();
        return QJsonArray::fromStringList(list);
    }

    // Repeated strings in the array collapse into one.
    QSet<QString> stringSet(const JsonNode& node)
    {
        QSet<QString> result;
        for (const QString& value : node.array<QString>())
            result.insert(value);
        return result;
    }

    // The text after the last dot of a file name; a name whose only dot leads it (".bashrc") has
    // no extension, as file URLs report it.
    QString pathExtension(const QString& fileName)
    {
        // The dot's index is -1 when there is none and 0 when it leads, and both mean no
        // extension. "archive.tar.gz" gives "gz"; "name." gives an empty string, which the caller
        // treats as no extension.
        const qsizetype dot = fileName.lastIndexOf(u'.');
        if (dot <= 0)
            return {};
        return fileName.mid(dot + 1);
    }

    using L = EditorLanguageIdentifier;

    // Names such as ".env" and ".gitignore" must be listed as file names, since pathExtension
    // finds no extension in them. Entries may be in mixed case ("SConstruct") because the
    // constructor lowers them. "h" is listed for C alone, so such a header resolves to C, while
    // "hpp" resolves to C++.
    std::vector<EditorLanguageDefinition> makeDefaultDefinitions()
    {
        auto def = [](L language, const char* name, const char* lsp, QStringList extensions, QStringList names, qint64 rank) {
            return EditorLanguageDefinition(language, QString::fromUtf8(name), QString::fromUtf8(lsp), extensions, names, rank);
        };
        return {
            def(L::typescript, "TypeScript", "typescript", { "ts" }, {}, 10),
            def(L::typescriptReact, "TSX", "typescriptreact", { "tsx" }, {}, 15),
            def(L::javascript, "JavaScript", "javascript", { "js", "mjs", "cjs" }, {}, 20),
            def(L::javascriptReact, "JSX", "javascriptreact", { "jsx" }, {}, 25),
            def(L::swift, "Swift", "swift", { "swift" }, {}, 30),
            def(L::python, "Python", "python", { "py", "pyi", "pyw" }, { "SConstruct", "SConscript" }, 40),
            def(L::kotlin, "Kotlin", "kotlin", { "kt", "kts" }, {}, 45),
            def(L::java, "Java", "java", { "java" }, {}, 48),
            def(L::cpp, "C++", "cpp", { "cc", "cpp", "cxx", "c++", "hpp", "hh", "hxx", "h++" }, {}, 50),
            def(L::c, "C", "c", { "c", "h" }, {}, 60),
            def(L::csharp, "C#", "csharp", { "cs", "csx" }, {}, 70),
            def(L::json, "JSON", "json", { "json", "jsonc" }, {}, 80),
            def(L::html, "HTML", "html", { "html", "htm" }, {}, 90),
            def(L::css, "CSS", "css", { "css", "scss", "sass", "less" }, {}, 100),
            def(L::markdown, "Markdown", "markdown", { "md", "markdown", "mdx" }, {}, 110),
            def(L::shell, "Shell", "shellscript", { "bash", "sh", "zsh" }, { ".bashrc", ".zshrc", ".profile", ".bash_profile" }, 120),
            def(L::yaml, "YAML", "yaml", { "yml", "yaml" }, {}, 130),
            def(L::toml, "TOML", "toml", { "toml" }, {}, 140),
            def(L::ini, "INI", "ini", { "ini", "conf", "cfg", "properties" }, { ".editorconfig", ".npmrc", ".yarnrc", ".gitconfig" }, 150),
            def(L::dotenv, "DotEnv", "dotenv", { "env" }, { ".env" }, 160),
            def(L::dockerfile, "Dockerfile", "dockerfile", { "dockerfile" }, { "dockerfile", "containerfile" }, 170),
            def(L::makefile, "Makefile", "makefile", { "mk", "mak" }, { "makefile", "gnumakefile" }, 180),
            def(L::ignoreList, "Ignore List", "ignore", {},
                { ".gitignore", ".dockerignore", ".npmignore", ".eslintignore", ".prettierignore", ".gitattributes" }, 190),
            def(L::xml, "XML", "xml", { "xml", "plist", "storyboard", "xib", "svg" }, {}, 200),
            def(L::plaintext, "Plain Text", "plaintext", {}, {}, 1000),
        };
    }

} // namespace

// Inside the parentheses the names mean the parameters, not the members, so lowerCased works on
// the lists passed in.
EditorLanguageDefinition::EditorLanguageDefinition(EditorLanguageIdentifier language, QString displayName, QString lspLanguageID,
    const QStringList& fileExtensions, const QStringList& fileNames, qint64 relevanceRank)
    : language(language)
    , displayName(std::move(displayName))
    , lspLanguageID(std::move(lspLanguageID))
    , fileExtensions(lowerCased(fileExtensions))
    , fileNames(lowerCased(fileNames))
    , relevanceRank(relevanceRank)
{
}

// Covers the same fields as the defaulted operator==, so equal definitions hash alike.
size_t qHash(const EditorLanguageDefinition& definition, size_t seed)
{
    return qHashMulti(seed, rawValue(definition.language), definition.displayName, definition.lspLanguageID,
        definition.fileExtensions, definition.fileNames, definition.relevanceRank);
}

QJsonValue toJson(const EditorLanguageDefinition& definition)
{
    QJsonObject object;
    object.insert(QLatin1String("language"), toJson(definition.language));
    object.insert(QLatin1String("displayName"), definition.displayName);
    object.insert(QLatin1String("lspLanguageID"), definition.lspLanguageID);
    object.insert(QLatin1String("fileExtensions"), sortedArray(definition.fileExtensions));
    object.insert(QLatin1String("fileNames"), sortedArray(definition.fileNames));
    object.insert(QLatin1String("relevanceRank"), definition.relevanceRank);
    return object;
}

EditorLanguageDefinition fromJson(const JsonNode& node, std::type_identity<EditorLanguageDefinition>)
{
    EditorLanguageDefinition definition;
    definition.language = node["language"].as<EditorLanguageIdentifier>();
    definition.displayName = node["displayName"].string();
    definition.lspLanguageID = node["lspLanguageID"].string();
    definition.fileExtensions = stringSet(node["fileExtensions"]);
    definition.fileNames = stringSet(node["fileNames"]);
    definition.relevanceRank = node["relevanceRank"].integer();
    return definition;
}

EditorLanguageRegistry::EditorLanguageRegistry(std::vector<EditorLanguageDefinition> list)
    : definitions(std::move(list))
{
    // Ties in rank go by display name as a file browser sorts: case-insensitive, digits by value.
    // Qt's collator drops numeric order in the C locale (the usual one of services and tests), so
    // there it collates as English does.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Rank decides first, then the collator: with numeric mode on, "Lang 2" comes before "Lang
    // 10". The sort is stable, so definitions equal in both keep the order they were passed in,
    // which settles their claims below.
    std::stable_sort(definitions.begin(), definitions.end(), [&](const EditorLanguageDefinition& a, const EditorLanguageDefinition& b) {
        if (a.relevanceRank != b.relevanceRank)
            return a.relevanceRank < b.relevanceRank;
        return collator.compare(a.displayName, b.displayName) < 0;
    });
    // Must follow the sort. QHash::insert overwrites, so the contains checks are what let the
    // earlier claimant keep an entry: if ranks 50 and 60 both list "h", rank 50 gets it.
    for (const EditorLanguageDefinition& definition : definitions) {
        definitionsByLanguage.insert(definition.language, definition);
        for (const QString& extension : definition.fileExtensions) {
            if (!languagesByExtension.contains(extension))
                languagesByExtension.insert(extension, definition.language);
        }
        for (const QString& name : definition.fileNames) {
            if (!languagesByFileName.contains(name))
                languagesByFileName.insert(name, definition.language);
        }
    }
}

const std::vector<EditorLanguageDefinition>& EditorLanguageRegistry::defaultDefinitions()
{
    static const std::vector<EditorLanguageDefinition> table = makeDefaultDefinitions();
    return table;
}

const EditorLanguageRegistry& EditorLanguageRegistry::shared()
{
    // Initialization of a local static is thread-safe in C++, so concurrent first calls still
    // build one registry.
    static const EditorLanguageRegistry registry(defaultDefinitions());
    return registry;
}

// Returns a copy, or none when the list passed to the constructor had no entry for the language.
std::optional<EditorLanguageDefinition> EditorLanguageRegistry::definition(EditorLanguageIdentifier language) const
{
    const auto it = definitionsByLanguage.constFind(language);
    if (it == definitionsByLanguage.constEnd())
        return std::nullopt;
    return *it;
}

EditorLanguageIdentifier EditorLanguageRegistry::language(const QUrl& fileURL) const
{
    // Only the URL's path is used, so a query or fragment has no effect on the result.
    return languageForFileName(lastPathComponent(fileURL.path()));
}

EditorLanguageIdentifier EditorLanguageRegistry::languageForFileName(const QString& fileName) const
{
    const QString name = fileName.toLower();
    if (const auto it = languagesByFileName.constFind(name); it != languagesByFileName.constEnd())
        return *it;
    // Must come before the extension lookup: with the default table ".env.json" is dotenv here and
    // would otherwise be taken as json. ".env" itself has already matched as a file name.
    if (name.startsWith(QLatin1String(".env.")))
        return EditorLanguageIdentifier::dotenv;
    const QString extension = pathExtension(name);
    if (!extension.isEmpty()) {
        if (const auto it = languagesByExtension.constFind(extension); it != languagesByExtension.constEnd())
            return *it;
    }
    // Reached by "Dockerfile.dev" with the default table: the full name doesn't match and nothing
    // claims "dev".
    return EditorLanguageIdentifier::plaintext;
}

QString lspLanguageID(EditorLanguageIdentifier language)
{
    // For shell the default table gives "shellscript", not the raw value "shell".
    if (auto definition = EditorLanguageRegistry::shared().definition(language))
        return definition->lspLanguageID;
    return rawValue(language);
}

EditorLanguageIdentifier detectLanguage(const QUrl& fileURL)
{
    return EditorLanguageRegistry::shared().language(fileURL);
}

} // namespace EditorDomain
