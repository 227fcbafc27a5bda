/*
 * Checks which tokens the tree-sitter provider gives for a language and how it works inside a
 * token pipeline. Texts go through the provider and come back as short lines of range, kind and,
 * for some tokens, text, which are compared with fixed lists. Lines and columns count from 1, and
 * an end column is the one just past the token. The later tests put the provider into pipelines,
 * alone or ahead of the regex fallback, to see which of them answers and what context a caret
 * gets.
 */
#include "TreeSitterTestSupport.h"

#include "EditorEngine/Syntax/CaretSyntaxContext.h"
#include "EditorEngine/Syntax/RegexFallbackSyntaxProvider.h"
#include "EditorEngine/Syntax/SyntaxTokenPipeline.h"

#include <gtest/gtest.h>

using namespace EditorSyntaxTreeSitter;
using EditorEngine::EditorSyntaxTokenKind;
using EditorEngine::TextBuffer;
using TreeSitterTesting::describe;
using TreeSitterTesting::request;

namespace {

struct ProviderTest : testing::Test {
    // Comes before the registry, which is created from its options.
    TreeSitterTesting::QuietPressure pressure;
    std::shared_ptr<TreeSitterGrammarRegistry> registry = TreeSitterGrammarRegistry::create(pressure.options());
    TreeSitterSyntaxProvider provider { registry };

    // Runs the fixture's provider and flattens the result to text; without a line range the whole
    // text is asked for.
    QStringList tokens(const QString& language, const QString& text, std::optional<std::pair<qint64, qint64>> lines = std::nullopt)
    {
        return describe(provider.tokens(TextBuffer(text), request(language, lines)));
    }
    // The tokens of one text range ("line:col-line:col") in the order they came.
    QStringList kindsAt(const QString& language, const QString& text, const QString& range)
    {
        QStringList kinds;
        for (const QString& token : tokens(language, text)) {
            // A described token starts with its range, and all that follows the first space is
            // kept. For "1:3-1:4 property" the range is matched and "property" returned. A range
            // tagged twice gives two entries, in token order.
            if (token.section(u' ', 0, 0) == range)
                kinds << token.section(u' ', 1);
        }
        return kinds;
    }
};

} // namespace

// A query that fails to compile silently leaves its language to the regex fallback: every one must.
TEST_F(ProviderTest, TheHighlightQueriesCompileForTheirGrammars)
{
    // The counts are exact, so adding or removing a pattern in a highlight query means changing
    // its number here.
    const std::pair<const char*, uint32_t> expected[] = { { "json", 4 }, { "typescript", 14 }, { "tsx", 14 }, { "swift", 61 } };
    for (const auto& [language, patterns] : expected) {
        const auto grammar = registry->grammar(language);
        ASSERT_NE(grammar, nullptr) << language;
        EXPECT_EQ(ts_query_pattern_count(grammar->highlightsQuery()), patterns) << language;
    }
    // The TSX grammar is its own language, queried with the TypeScript text.
    EXPECT_NE(registry->grammar("tsx")->language(), registry->grammar("typescript")->language());
    // Both ids must give the same query text, although the grammars it is compiled for differ.
    EXPECT_EQ(TreeSitterGrammarRegistry::highlightsQuerySource("tsx"), TreeSitterGrammarRegistry::highlightsQuerySource("ts"));
}

TEST_F(ProviderTest, SupportsItsElevenLanguageIdsInAnyLetterCase)
{
    for (const char* id : { "typescript", "ts", "typescriptreact", "tsx", "javascript", "js", "javascriptreact", "jsx", "json", "jsonc", "swift" }) {
        EXPECT_TRUE(provider.supports(id)) << id;
        EXPECT_TRUE(provider.supports(QString::fromLatin1(id).toUpper())) << id;
    }
    // Compares the pointers: JavaScript has no grammar of its own here but gets the very object
    // that serves tsx, and with it the same tree cache.
    EXPECT_EQ(registry->grammar("JavaScript"), registry->grammar("tsx"));
    // Ids are matched whole: the trailing space in "swift " is not trimmed away.
    for (const char* id : { "plaintext", "python", "", "swift " })
        EXPECT_FALSE(provider.supports(id)) << id;
}

TEST(TreeSitterSyntaxProvider, MapsCaptureNamesToKinds)
{
    using Kind = EditorSyntaxTokenKind;
    // The part after the dot can decide: "variable.parameter" is a parameter and
    // "keyword.operator" an operator, while "keyword.function" and "variable.builtin" keep the
    // kind of their first part. Matching is case-sensitive, so "Keyword" maps to nothing.
    const std::pair<const char*, std::optional<Kind>> cases[] = {
        { "variable.parameter", Kind::parameter }, { "parameter", Kind::parameter }, { "keyword.operator", Kind::operator_ },
        { "constant.builtin", Kind::constant }, { "constant.language", Kind::constant }, { "keyword.function", Kind::keyword },
        { "variable.builtin", Kind::variable }, { "function.method", Kind::function }, { "punctuation.bracket", Kind::punctuation },
        { "boolean", Kind::constant }, { "constructor", Kind::type }, { "label", Kind::variable }, { ".string", Kind::string },
        { "decorator.x", Kind::attribute }, { "float", Kind::number }, { "delimiter", Kind::punctuation },
        { "Keyword", std::nullopt }, { "heading", std::nullopt }, { "embedded", std::nullopt }, { "", std::nullopt },
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(TreeSitterSyntaxProvider::captureKind(QString::fromLatin1(name)), kind) << name;
}

TEST_F(ProviderTest, TagsAJsonMemberAsStringAndPropertyInQueryOrder)
{
    // One range can carry two tokens. The key "a" with its quotes fills columns 2 to 4 and is both
    // a string and a property; since the ranges are equal, the order of the two is part of the
    // result.
    EXPECT_EQ(tokens("json", R"({"a": 1})"), (QStringList { "1:2-1:5 string", "1:2-1:5 property", "1:7-1:8 number" }));
    const QList<EditorEngine::EditorSyntaxToken> raw = provider.tokens(TextBuffer(QStringLiteral("[true]")), request("json"));
    ASSERT_EQ(raw.size(), 1);
    // The id is built from range and kind: "true" fills columns 2 to 5, so its end is 6.
    EXPECT_EQ(raw[0].id, QStringLiteral("1:2-1:6-constant-"));
    EXPECT_TRUE(provider.tokens(TextBuffer(), request("json")).isEmpty());
}

TEST_F(ProviderTest, CountsColumnsInUtf16Units)
{
    EXPECT_EQ(tokens("json", R"(["", 1])"), (QStringList { "1:2-1:4 string", "1:6-1:7 number" }));
    // Each emoji is two UTF-16 units, so two quotes and two emoji take six columns, 2 to 7.
    // Counted by character the string would end at 6 and not at 8.
    EXPECT_EQ(tokens("json", QStringLiteral("[\"\U0001F600\U0001F600\", 1]")), (QStringList { "1:2-1:8 string", "1:10-1:11 number" }));
}

TEST_F(ProviderTest, ALineRangeKeepsTokensTouchingItIncludingMultiLineComments)
{
    const QString text = QStringLiteral("/* a\n b\n c\n d\n e */\nlet x = 1;\nlet y = 2;");
    EXPECT_EQ(tokens("typescript", text, std::pair(3, 3)), QStringList { "1:1-5:6 comment" });
    EXPECT_EQ(tokens("typescript", text, std::pair(7, 7)), (QStringList { "7:1-7:4 keyword", "7:9-7:10 number" }));
    // Lines count from 1, so a range ending at 0 lies before the text.
    EXPECT_EQ(tokens("typescript", text, std::pair(0, 0)), QStringList {});
    // Rows are 32-bit: bounds beyond them answer nothing.
    EXPECT_EQ(tokens("typescript", text, std::pair(1, qint64(1) << 32)), QStringList {});
    EXPECT_EQ(tokens("typescript", text, std::pair(-5, 1)), QStringList { "1:1-5:6 comment" });
}

TEST_F(ProviderTest, SortsTokensByStartThenShorterFirst)
{
    const QStringList all = tokens("typescript", "function f(a: string) {\n  return a.b(a);\n}");
    // With no tokens the loop below would compare nothing and the test would pass.
    ASSERT_FALSE(all.isEmpty());
    const QList<EditorEngine::EditorSyntaxToken> raw
        = provider.tokens(TextBuffer(QStringLiteral("function f(a: string) {\n  return a.b(a);\n}")), request("typescript"));
    for (qsizetype i = 1; i < raw.size(); ++i) {
        const auto& a = raw[i - 1].range;
        const auto& b = raw[i].range;
        // Ends may be equal, because the method name "b" is tagged twice over the same range.
        EXPECT_TRUE(a.start < b.start || (a.start == b.start && a.end <= b.end)) << all.join('\n').toStdString();
    }
    // A method call's name is both a property and a function; a parameter is tagged as one.
    EXPECT_EQ(kindsAt("typescript", "a.b();", "1:3-1:4"), (QStringList { "property", "function" }));
    EXPECT_EQ(kindsAt("typescript", "function f(a: string) {}", "1:12-1:13"), QStringList { "parameter" });
}

TEST_F(ProviderTest, TagsSwiftDeclarationsCallsAndInterpolations)
{
    // A declared function's name: a variable and a function; an argument label: a variable and a
    // property; "init": a type only.
    EXPECT_EQ(kindsAt("swift", "func f() {}", "1:6-1:7"), (QStringList { "variable", "function" }));
    EXPECT_EQ(kindsAt("swift", "g(label: 1)", "1:3-1:8"), (QStringList { "variable", "property" }));
    // "init" starts at column 12, after "struct S { ", and the list must hold just the one kind.
    EXPECT_EQ(kindsAt("swift", "struct S { init() {} }", "1:12-1:16"), QStringList { "type" });

    // let s = "a\(b)c": quotes and text parts are strings, "\(" and ")" punctuation (the
    // parenthesis twice: a bracket and the interpolation's end).
    QStringList stringParts;
    for (const QString& token : tokens("swift", R"(let s = "a\(b)c")")) {
        // Leaves out the tokens of "let", "s" and the interpolated "b", which have other kinds.
        // That is why the expected list has nothing at column 13, between the opening "\(" and the
        // ")" at 14.
        if (token.endsWith(" string") || token.endsWith(" punctuation"))
            stringParts << token;
    }
    EXPECT_EQ(stringParts, (QStringList { "1:9-1:10 string", "1:10-1:11 string", "1:11-1:13 punctuation", "1:14-1:15 punctuation",
                               "1:14-1:15 punctuation", "1:15-1:16 string", "1:16-1:17 string" }));
}

TEST_F(ProviderTest, RegistersAFactoryOverTheSharedGrammars)
{
    EditorEngine::EditorSyntaxProviderRegistry providers;
    registerTreeSitterProvider(providers);
    const auto made = providers.makeProviders();
    // Has to stop the test on failure, as made[0] is read next.
    ASSERT_EQ(made.size(), 1u);
    const auto* treeSitter = dynamic_cast<TreeSitterSyntaxProvider*>(made[0].get());
    ASSERT_NE(treeSitter, nullptr);
    // A provider made by the factory uses the process-wide registry and not the fixture's own, so
    // its trees are shared with other users of that registry.
    EXPECT_EQ(treeSitter->registry(), TreeSitterGrammarRegistry::shared());

    // Through a pipeline it answers before the regex fallback, which tags keys as strings only.
    const EditorEngine::SyntaxTokenPipeline pipeline { EditorEngine::SyntaxTokenPipeline::Providers { made[0],
        std::make_shared<TreeSitterSyntaxProvider>(nullptr) } };
    // The property token is what tells tree-sitter's answer from one that sees the key as a plain
    // string.
    EXPECT_EQ(describe(pipeline.tokens(TextBuffer(QStringLiteral("{\"a\": 1}")), request("json"))),
        (QStringList { "1:2-1:5 string", "1:2-1:5 property", "1:7-1:8 number" }));
}

// A text too long to parse is declined, and the pipeline's next provider, the regex fallback,
// colours it; a shorter one stays with tree-sitter.
TEST_F(ProviderTest, ATextBeyondTheParseLimitIsColouredByTheRegexFallback)
{
    const QString line = QStringLiteral("const a = 1; /* c */\n");
    // The division rounds down, so the extra repeat always carries the text past the limit, by at
    // most one line of 21 units.
    const TextBuffer large(line.repeated(TreeSitterGrammar::maxParsedLength / line.size() + 1));
    const TextBuffer small(line);
    // Order matters: the tree-sitter provider is listed first, so the fallback gets a text only
    // after that one has declined it.
    const EditorEngine::SyntaxTokenPipeline pipeline { EditorEngine::SyntaxTokenPipeline::Providers {
        std::make_shared<TreeSitterSyntaxProvider>(registry),
        std::make_shared<EditorEngine::RegexFallbackSyntaxProvider>(EditorEngine::RegexSyntaxRegistry::defaultRegistry(), 2000) } };

    const QStringList coloured = describe(pipeline.tokens(large, request("typescript", std::pair(2, 2))));
    // The token's own text, "const", follows the kind here, while the tree-sitter tokens in the
    // tests above end at the kind. The match therefore also shows which provider answered.
    EXPECT_TRUE(coloured.contains(QStringLiteral("2:1-2:6 keyword const"))) << coloured.join(u'|').toStdString();
    EXPECT_TRUE(coloured.contains(QStringLiteral("2:14-2:21 comment /* c */"))) << coloured.join(u'|').toStdString();
    // Declining the long text must leave no tree behind.
    EXPECT_TRUE(registry->grammar("typescript")->cachedKeys().isEmpty());

    // The short line must give just what tree-sitter gives alone, with nothing added by the
    // fallback.
    EXPECT_EQ(describe(pipeline.tokens(small, request("typescript"))), describe(provider.tokens(small, request("typescript"))));
}

// Where typing asks for completions in a language with a grammar: the caret ("|") in a comment or
// a string as the tree sees it, or in a block comment not closed yet, which the tree cannot see.
TEST_F(ProviderTest, TheCaretsSyntaxContextComesFromTheTree)
{
    using Context = EditorEngine::CompletionSyntaxContext;
    const EditorEngine::SyntaxTokenPipeline pipeline { EditorEngine::SyntaxTokenPipeline::Providers { std::make_shared<TreeSitterSyntaxProvider>(registry) } };
    // Several carets stand at the very end of the text or right before a closing quote, where
    // being inside a token or just past it is easily confused. The last case has a closed string
    // earlier on the line, which must not count.
    const std::pair<QString, Context> cases[] = {
        { "let a = 1; // the hel|", Context::comment },
        { "/** Docs about hel| */\nfunction f() {}", Context::comment },
        { "/* not closed yet, hel|", Context::comment },
        { "const s = 'the hel|';", Context::string },
        { "import { x } from \"./dir/|\";", Context::string },
        { "const s = 'the'; let y = hel|", Context::code },
    };
    for (const auto& [text, expected] : cases) {
        // The marker's index is also the caret's offset once the marker is removed, since nothing
        // before it moves. The removal works on a copy, as the case's own text is const and is
        // printed on failure.
        const qsizetype caret = text.indexOf(u'|');
        EXPECT_EQ(EditorEngine::caretSyntaxContext(pipeline, TextBuffer(QString(text).remove(caret, 1)), caret, request("typescript")), expected)
            << text.toStdString();
    }
}
