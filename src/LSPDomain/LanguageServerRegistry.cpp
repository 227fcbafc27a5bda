/*
 * Holds the table of default language servers and finds the ones that support a language. The
 * table is built on the first request, which also builds the catalog's readiness lists and copies
 * them into the descriptors; the default registry is then made from it once. Lookups walk the
 * descriptors in order, so an earlier entry takes precedence when two support the same language.
 */
#include "LSPDomain/LanguageServerRegistry.h"

#include "LSPDomain/LanguageServerReadinessCatalog.h"

namespace LSPDomain {

using EditorDomain::EditorLanguageIdentifier;
namespace Catalog = LanguageServerReadinessCatalog;

size_t qHash(const LanguageServerDescriptor& d, size_t seed)
{
    // Sets and maps hash order-independently; requirements by their ids and titles.
    size_t requirements = 0;
    // Each round takes the previous result as its seed, so the order of the requirements counts,
    // as it does for their meaning. An empty list leaves 0.
    for (const auto& requirement : d.readinessRequirements)
        requirements = ::qHashMulti(requirements, requirement.id, requirement.title, int(requirement.severity));
    // The has_value flags keep an unset optional apart from one that holds an empty value. Only
    // the keys of the two maps are hashed, so descriptors that differ just in a map's values share
    // a hash; that is allowed, as a hash only has to agree for equal objects.
    return ::qHashMulti(seed, d.id, d.command, d.arguments, ::qHashRangeCommutative(d.languages.begin(), d.languages.end()),
        int(d.cwdPolicy), d.environment.has_value(), d.environment.value_or(QMap<QString, QString>()).keys(),
        d.npmPackage.has_value(), d.npmPackage.value_or(QString()), d.initializationOptions.has_value(),
        d.initializationOptions.value_or(QMap<QString, QString>()).keys(), d.rootMarkers, d.workspaceMarkers,
        d.singleFileSupport, d.workspaceMarkersNeedRepository, requirements);
}

namespace {
// Spares the table the fields no default server sets: the environment and the initialization
// options stay unset, and workspaceMarkersNeedRepository is false. The struct is filled by
// position, so a new field in it has to be matched here.
LanguageServerDescriptor make(QString id, QString command, QStringList arguments, QSet<EditorLanguageIdentifier> languages,
    LanguageServerCWDPolicy policy, std::optional<QString> npmPackage, QStringList rootMarkers, QStringList workspaceMarkers,
    bool singleFile, std::vector<LanguageServerReadinessRequirement> requirements)
{
    return { std::move(id), std::move(command), std::move(arguments), std::move(languages), policy, std::nullopt,
        std::move(npmPackage), std::nullopt, std::move(rootMarkers), std::move(workspaceMarkers), singleFile, false,
        std::move(requirements) };
}
// A CMake project's module folders hold their own CMakeLists.txt: its root is the outermost
// folder of the repository with a marker.
LanguageServerDescriptor repositoryWide(LanguageServerDescriptor descriptor)
{
    // The descriptor came in by value, so the flag is set on a copy that belongs to this call. In
    // the default table only clangd passes through here.
    descriptor.workspaceMarkersNeedRepository = true;
    return descriptor;
}
} // namespace

const QList<LanguageServerDescriptor>& LanguageServerRegistry::defaultDescriptors()
{
    using L = EditorLanguageIdentifier;
    using P = LanguageServerCWDPolicy;
    // The npm package goes together with the severity in the catalog: entries that name one have
    // an advisory rule for a missing server, those with std::nullopt a blocking one. Change both
    // when a server gains or loses its npx fallback. No language is listed twice, so the order of
    // these entries does not affect lookups yet; it would once a second server for a language is
    // added.
    static const QList<LanguageServerDescriptor> list {
        make("typescript", "typescript-language-server", { "--stdio" }, { L::typescript, L::typescriptReact, L::javascript, L::javascriptReact },
            P::serverBinDirectory, "typescript-language-server", { "package.json", "tsconfig.json", "jsconfig.json" },
            { "pnpm-workspace.yaml", "pnpm-workspace.yml", "lerna.json", "turbo.json", "nx.json", "rush.json" }, true,
            Catalog::typescriptLanguageServer()),
        make("json", "vscode-json-language-server", { "--stdio" }, { L::json }, P::workspaceRoot, "vscode-langservers-extracted",
            { "package.json" }, {}, true, Catalog::extractedServerRequirements("vscode-json-language-server")),
        make("css", "vscode-css-language-server", { "--stdio" }, { L::css }, P::workspaceRoot, "vscode-langservers-extracted",
            { "package.json" }, {}, true, Catalog::extractedServerRequirements("vscode-css-language-server")),
        make("html", "vscode-html-language-server", { "--stdio" }, { L::html }, P::workspaceRoot, "vscode-langservers-extracted",
            { "package.json" }, {}, true, Catalog::extractedServerRequirements("vscode-html-language-server")),
        make("swift", "sourcekit-lsp", {}, { L::swift }, P::workspaceRoot, std::nullopt,
            { "Package.swift", "buildServer.json", "compile_commands.json", "*.xcodeproj", "*.xcworkspace" }, {}, true,
            Catalog::sourceKitLSP()),
        make("python", "pyright-langserver", { "--stdio" }, { L::python }, P::workspaceRoot, "pyright",
            { "pyrightconfig.json", "pyproject.toml", "setup.py", "setup.cfg", "requirements.txt", "Pipfile" }, {}, true,
            Catalog::pyright()),
        repositoryWide(make("clangd", "clangd", {}, { L::c, L::cpp }, P::workspaceRoot, std::nullopt,
            { "compile_commands.json", "CMakeLists.txt", ".clangd", "Makefile" }, { "compile_commands.json", ".clangd", "CMakeLists.txt" },
            true, Catalog::clangd())),
        make("csharp", "csharp-ls", { "--stdio" }, { L::csharp }, P::workspaceRoot, std::nullopt, { "*.sln", "*.csproj" }, {},
            false, Catalog::csharpLS()),
        make("kotlin", "kotlin-language-server", {}, { L::kotlin }, P::workspaceRoot, std::nullopt,
            { "build.gradle.kts", "build.gradle", "settings.gradle.kts", "settings.gradle" }, {}, false,
            Catalog::kotlinLanguageServer()),
        make("java", "jdtls", {}, { L::java }, P::workspaceRoot, std::nullopt,
            { "pom.xml", "build.gradle", "build.gradle.kts", "settings.gradle", ".project" }, {}, false, Catalog::jdtls()),
        make("markdown", "marksman", {}, { L::markdown }, P::workspaceRoot, std::nullopt, { ".marksman.toml" }, {}, true,
            Catalog::marksman()),
        make("shell", "bash-language-server", { "start" }, { L::shell }, P::workspaceRoot, "bash-language-server", {}, {}, true,
            Catalog::bashLanguageServer()),
    };
    return list;
}

// One shared registry, created on the first call and constant afterwards.
const LanguageServerRegistry& LanguageServerRegistry::defaultRegistry()
{
    static const LanguageServerRegistry registry { defaultDescriptors() };
    return registry;
}

// Returns a copy of the first match, so the caller may change it without touching the registry. A
// language without a server gives std::nullopt.
std::optional<LanguageServerDescriptor> LanguageServerRegistry::descriptor(EditorLanguageIdentifier language) const
{
    for (const auto& descriptor : descriptors)
        if (descriptor.supports(language))
            return descriptor;
    return std::nullopt;
}

// Collects every match in registry order, so the first element is the one descriptor would return,
// and an unsupported language gives an empty list. With the default table, L::cpp yields a list
// holding just the clangd descriptor.
QList<LanguageServerDescriptor> LanguageServerRegistry::descriptorsFor(EditorLanguageIdentifier language) const
{
    QList<LanguageServerDescriptor> matches;
    for (const auto& descriptor : descriptors)
        if (descriptor.supports(language))
            matches.append(descriptor);
    return matches;
}

} // namespace LSPDomain
