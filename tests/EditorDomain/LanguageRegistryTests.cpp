/*
 * Checks how a file URL is mapped to a language, what the shared registry contains, how a registry
 * built from custom definitions orders and resolves them, and how identifiers and definitions look
 * in JSON. Detection tries fixed rules and the registry's file names and extensions, and ends at
 * plaintext when nothing matches. Lookups ignore case, whereas JSON identifiers must match
 * exactly. Sorting matters beyond display, because the first definition in sorted order wins an
 * extension that two of them claim.
 */
#include "JsonTestSupport.h"

#include "EditorDomain/EditorLanguageRegistry.h"

#include <QSet>

using namespace EditorDomain;
using namespace EditorDomainTest;
using L = EditorLanguageIdentifier;

TEST(EditorLanguageRegistry, DetectsByNameThenEnvPrefixThenExtension)
{
    struct Case {
        const char* path;
        L language;
    };
    // The less obvious rows: .env.json is dotenv because the prefix beats the extension,
    // index.d.ts goes by its last extension only, and Dockerfile.dev is plaintext because a file
    // name must match as a whole. An empty extension, as in "archive.", matches nothing, and a
    // trailing slash is ignored.
    const Case cases[] = {
        { "/p/main.TS", L::typescript },
        { "/p/App.TSX", L::typescriptReact },
        { "/p/index.d.ts", L::typescript },
        { "/p/lib.mjs", L::javascript },
        { "/p/lib.cjs", L::javascript },
        { "/p/header.h", L::c },
        { "/p/header.hpp", L::cpp },
        { "/p/x.h++", L::cpp },
        { "/p/SConstruct", L::python },
        { "/p/sconscript", L::python },
        { "/p/.env", L::dotenv },
        { "/p/.env.local", L::dotenv },
        { "/p/.ENV.production", L::dotenv },
        { "/p/prod.env", L::dotenv },
        { "/p/.env.json", L::dotenv },
        { "/p/Dockerfile", L::dockerfile },
        { "/p/CONTAINERFILE", L::dockerfile },
        { "/p/build.dockerfile", L::dockerfile },
        { "/p/Dockerfile.dev", L::plaintext },
        { "/p/Makefile", L::makefile },
        { "/p/GNUmakefile", L::makefile },
        { "/p/rules.mk", L::makefile },
        { "/p/.gitignore", L::ignoreList },
        { "/p/.gitattributes", L::ignoreList },
        { "/p/.bash_profile", L::shell },
        { "/p/.editorconfig", L::ini },
        { "/p/README", L::plaintext },
        { "/p/photo.png", L::plaintext },
        { "/p/archive.", L::plaintext },
        { "/p/notes.md/", L::markdown },
        { "/p/\u00c9T\u00c9.PY", L::python },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(detectLanguage(QUrl::fromLocalFile(QString::fromUtf8(c.path))), c.language);
    }
}

TEST(EditorLanguageRegistry, BuiltInTable)
{
    const auto& registry = EditorLanguageRegistry::shared();
    // Compares addresses: each call must return the same object, not an equal copy.
    EXPECT_EQ(&registry, &EditorLanguageRegistry::shared());
    ASSERT_EQ(registry.definitions.size(), 25u);

    // Every language once, in rank order; no extension or file name claimed twice.
    QSet<L> seen;
    QSet<QString> extensions, names;
    // Starts below zero so that a first rank of 0 would pass. The comparison is strict, so two
    // built-in languages may not share a rank, although a custom registry may.
    qint64 previousRank = -1;
    qsizetype claimedExtensions = 0, claimedNames = 0;
    for (const auto& definition : registry.definitions) {
        EXPECT_FALSE(seen.contains(definition.language));
        seen.insert(definition.language);
        EXPECT_LT(previousRank, definition.relevanceRank);
        previousRank = definition.relevanceRank;
        EXPECT_EQ(registry.definition(definition.language), definition);
        extensions.unite(definition.fileExtensions);
        names.unite(definition.fileNames);
        claimedExtensions += definition.fileExtensions.size();
        claimedNames += definition.fileNames.size();
    }
    EXPECT_EQ(seen.size(), 25);
    // The union is as large as the sum of the parts only if nothing overlaps: an extension claimed
    // by two languages adds 2 to the sum but 1 to the set.
    EXPECT_EQ(extensions.size(), claimedExtensions);
    EXPECT_EQ(names.size(), claimedNames);

    const auto python = registry.definition(L::python);
    ASSERT_TRUE(python);
    // The table holds names in lower case, yet a path ending in SConstruct still finds Python.
    EXPECT_EQ(python->fileNames, (QSet<QString> { QStringLiteral("sconstruct"), QStringLiteral("sconscript") }));
    EXPECT_EQ(registry.definition(L::typescriptReact)->displayName, QStringLiteral("TSX"));
    EXPECT_EQ(registry.definition(L::java)->relevanceRank, 48);
    EXPECT_EQ(registry.definition(L::plaintext)->relevanceRank, 1000);
    EXPECT_EQ(registry.definitions.front().language, L::typescript);
    EXPECT_EQ(registry.definitions.back().language, L::plaintext);

    // The protocol's id differs from the identifier for some languages, so the two must not be
    // used interchangeably. Kotlin is a case where they agree.
    EXPECT_EQ(lspLanguageID(L::shell), QStringLiteral("shellscript"));
    EXPECT_EQ(lspLanguageID(L::ignoreList), QStringLiteral("ignore"));
    EXPECT_EQ(lspLanguageID(L::typescriptReact), QStringLiteral("typescriptreact"));
    EXPECT_EQ(lspLanguageID(L::javascriptReact), QStringLiteral("javascriptreact"));
    EXPECT_EQ(lspLanguageID(L::kotlin), QStringLiteral("kotlin"));
}

TEST(EditorLanguageRegistry, EqualRanksSortNaturallyAndTheFirstClaimKeeps)
{
    // Both betas have rank 5, so the display name decides, ignoring case and reading digits as
    // numbers: 2 comes before 10, where comparing character by character would put "10" first.
    // Rank 7 keeps "alpha" last in spite of its name.
    const EditorLanguageRegistry registry({
        EditorLanguageDefinition(L::yaml, QStringLiteral("beta 10"), QStringLiteral("yaml"), { QStringLiteral("shared") }, {}, 5),
        EditorLanguageDefinition(L::toml, QStringLiteral("Beta 2"), QStringLiteral("toml"), { QStringLiteral("SHARED"), QStringLiteral("Shared") }, {}, 5),
        EditorLanguageDefinition(L::ini, QStringLiteral("alpha"), QStringLiteral("ini"), {}, { QStringLiteral("Only") }, 7),
    });
    ASSERT_EQ(registry.definitions.size(), 3u);
    EXPECT_EQ(registry.definitions[0].displayName, QStringLiteral("Beta 2"));
    EXPECT_EQ(registry.definitions[1].displayName, QStringLiteral("beta 10"));
    // "SHARED" and "Shared" fold into one lower-case entry.
    EXPECT_EQ(registry.definitions[0].fileExtensions, QSet<QString> { QStringLiteral("shared") });
    // YAML was passed in first, but TOML sorts first and therefore keeps the shared extension.
    EXPECT_EQ(registry.language(QUrl::fromLocalFile(QStringLiteral("/a.Shared"))), L::toml);
    EXPECT_EQ(registry.language(QUrl::fromLocalFile(QStringLiteral("/ONLY"))), L::ini);
    // The fixed rules hold whatever the registry defines.
    EXPECT_EQ(registry.language(QUrl::fromLocalFile(QStringLiteral("/.env.x"))), L::dotenv);
    // This registry does not know ts, and plaintext is the answer even though it has no definition
    // here either.
    EXPECT_EQ(registry.language(QUrl::fromLocalFile(QStringLiteral("/a.ts"))), L::plaintext);
    EXPECT_EQ(registry.definition(L::typescript), std::nullopt);
}

TEST(EditorLanguageRegistry, JsonForms)
{
    expectRoundTrip(L::typescriptReact, R"("typescriptReact")");
    // Wrong case and empty text are errors; neither falls back to plaintext.
    for (const char* bad : { R"("TypeScript")", R"("typescriptreact")", R"("")" })
        expectDecodingFails<L>({ bad, DecodingError::Kind::dataCorrupted, "", "Cannot initialize EditorLanguageIdentifier" });
    EXPECT_EQ(allCases<L>().size(), 25u);
    EXPECT_EQ(allCases<L>().front(), L::markdown);

    const auto shell = *EditorLanguageRegistry::shared().definition(L::shell);
    // QSet has no fixed order, so the arrays have to be written sorted for the text to be the same
    // each time.
    expectRoundTrip(shell, R"({"language":"shell","displayName":"Shell","lspLanguageID":"shellscript","fileExtensions":["bash","sh","zsh"],
        "fileNames":[".bash_profile",".bashrc",".profile",".zshrc"],"relevanceRank":120})");
    // Decoding takes the sets as written, upper case included.
    auto decoded = decodeJson<EditorLanguageDefinition>(json(
        R"({"language":"c","displayName":"C","lspLanguageID":"c","fileExtensions":["C","c"],"fileNames":[],"relevanceRank":60})"));
    ASSERT_TRUE(decoded);
    // The constructor would fold "C" and "c" into one entry; decoding keeps both.
    EXPECT_EQ(decoded->fileExtensions.size(), 2);
    expectDecodingFails<EditorLanguageDefinition>({ R"({"language":"c","displayName":"C","lspLanguageID":"c","fileExtensions":"c","fileNames":[],"relevanceRank":60})",
        DecodingError::Kind::typeMismatch, "fileExtensions", "Array" });
}
