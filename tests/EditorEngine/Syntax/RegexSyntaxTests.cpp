/*
 * Checks the regex-based tokenizer from single rules up to whole grammars, mostly by comparing
 * tokens written out as text. regexTokens() sends a text through a provider over the built-in
 * registry and describes the result. A text is handled in two passes, rules line by line and then
 * a block-comment scan over the whole text, and many cases pin how the two fit together. Compiled
 * rules and found comment spans sit in shared caches, which have tests of their own, as does
 * tokenizing from several threads.
 */
#include "SyntaxTestSupport.h"

#include "EditorEngine/Syntax/RegexFallbackSyntaxProvider.h"
#include "EditorEngine/Syntax/SyntaxTokenPipeline.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

using namespace EditorEngine;
using SyntaxTesting::describe;
using SyntaxTesting::request;

namespace {

// The second argument is the longest line, in UTF-16 units, that the rules are still run on.
RegexFallbackSyntaxProvider builtInProvider()
{
    return RegexFallbackSyntaxProvider(RegexSyntaxRegistry::defaultRegistry(), 2000);
}

// Lines count from 1 and both ends are included; no range means the whole text. In the results the
// end column is the one after the token's last character.
QStringList regexTokens(const QString& language, const QString& text, std::optional<std::pair<qint64, qint64>> lines = std::nullopt)
{
    return describe(builtInProvider().tokens(TextBuffer(text), request(language, lines)));
}

} // namespace

TEST(RegexFallbackSyntaxProvider, ClampsTheLineRangeToTheText)
{
    const QString text = QStringLiteral("x = 1\ny = 2\nz = 3");
    const QStringList all { "1:5-1:6 number 1", "2:5-2:6 number 2", "3:5-3:6 number 3" };
    EXPECT_EQ(regexTokens("python", text), all);
    EXPECT_EQ(regexTokens("python", text, std::pair(0, 10)), all);
    EXPECT_EQ(regexTokens("python", text, std::pair(2, 2)), QStringList { "2:5-2:6 number 2" });
    EXPECT_EQ(regexTokens("python", text, std::pair(5, 9)), QStringList {});
}

// What counts is where a token starts, not whether it overlaps. In the first case the comment
// covers columns 8 to 13, so the "if" at column 11 goes, while two tokens that share a start
// outside it both stay.
TEST(RegexFallbackSyntaxProvider, DropsTokensStartingInsideCommentsAndStringsOfTheLine)
{
    // The second if starts inside the comment; the first is both a keyword and a called name.
    EXPECT_EQ(regexTokens("javascript", "if (x) // if"),
        (QStringList { "1:1-1:3 keyword if", "1:1-1:3 function if", "1:8-1:13 comment // if" }));
    // The key's property token starts where its string does.
    EXPECT_EQ(regexTokens("json", R"({"a": "b"})"), (QStringList { R"(1:2-1:5 string "a")", R"(1:7-1:10 string "b")" }));
    // A comment is kept even when it starts inside a string.
    EXPECT_EQ(regexTokens("python", "'a # b'"), (QStringList { "1:1-1:8 string 'a # b'", "1:4-1:8 comment # b'" }));
}

TEST(RegexFallbackSyntaxProvider, ReportsBlockCommentsOverTheWholeTextAfterTheLineTokens)
{
    const QString text = QStringLiteral("int a;\n/* one\nint b = 2;\nend */\nint c;");
    EXPECT_EQ(regexTokens("c", text, std::pair(3, 3)), QStringList { "2:1-4:7 comment /* one\nint b = 2;\nend */" });
    EXPECT_EQ(regexTokens("c", text, std::pair(4, 5)),
        (QStringList { "5:1-5:4 type int", "2:1-4:7 comment /* one\nint b = 2;\nend */" }));

    // "go" has no grammar but its block comments are still found when asked directly.
    const RegexFallbackSyntaxProvider provider = builtInProvider();
    EXPECT_FALSE(provider.supports("go"));
    EXPECT_EQ(describe(provider.tokens(TextBuffer(QStringLiteral("x /* y */ z")), request("go"))), QStringList { "1:3-1:10 comment /* y */" });
    // TSX requests carry the language-server id, which is not among the block-comment languages.
    EXPECT_EQ(regexTokens("typescriptreact", "/* a\nb */"), QStringList {});
}

// The block-comment scan reads the text chunk by chunk; it finds what the pattern finds over the
// whole text, also where delimiters share a unit or straddle two chunks.
TEST(RegexFallbackSyntaxProvider, FindsTheBlockCommentsThePatternFinds)
{
    const auto pattern = Unicode::IcuRegex::compile(u"/\\*[\\s\\S]*?\\*/");
    ASSERT_TRUE(pattern);
    // A fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 random(5);
    // Slash and star are listed twice, which makes four draws in six a delimiter character.
    const char16_t alphabet[] = { u'/', u'*', u'a', u'\n', u'/', u'*' };
    for (int round = 0; round < 400; ++round) {
        // Short texts dense with delimiters, and long ones crossing chunk boundaries.
        const int length = round % 10 == 0 ? int(TextRope::kMaxChunk) * 3 + int(random() % 100) : int(random() % 24);
        QString text;
        // Long texts are mostly "a", with about one character in fifty drawn from the alphabet, so
        // comments there can stretch over a chunk boundary.
        for (int i = 0; i < length; ++i)
            text += QChar(round % 10 == 0 && random() % 50 != 0 ? u'a' : alphabet[random() % std::size(alphabet)]);
        std::vector<std::pair<qint64, qint64>> expected;
        // The pattern reports start and length, the scan start and end, so the length is turned
        // into an end here.
        for (const auto& match : pattern->allMatches(u16(text)))
            expected.emplace_back(match.start, match.start + match.length);
        ASSERT_EQ(RegexFallbackSyntaxProvider::blockCommentSpans(TextBuffer(text)), expected) << text.toStdString();
    }
}

TEST(RegexFallbackSyntaxProvider, BlockCommentsAreRememberedPerSnapshotOnly)
{
    TextBuffer text(QStringLiteral("a /* one */ b"));
    const auto first = RegexFallbackSyntaxProvider::sharedBlockCommentSpans(text);
    const TextBuffer copy = text;
    EXPECT_EQ(RegexFallbackSyntaxProvider::sharedBlockCommentSpans(copy), first);
    // An edit in place makes another snapshot: its comments are found again, never the old ones.
    text.replace(0, 0, QStringLiteral("/* two */"));
    const auto edited = RegexFallbackSyntaxProvider::sharedBlockCommentSpans(text);
    EXPECT_EQ(*edited, (std::vector<std::pair<qint64, qint64>> { { 0, 9 }, { 11, 20 } }));
    EXPECT_EQ(*RegexFallbackSyntaxProvider::sharedBlockCommentSpans(copy), *first);
}

TEST(RegexFallbackSyntaxProvider, SkipsLinesLongerThanTheLimitButNotTheirBlockComments)
{
    // Exactly 2000 units: the limit itself is still tokenized, and one more space makes the line
    // too long.
    const QString limit = QStringLiteral("1") + QString(1999, u' ');
    EXPECT_EQ(regexTokens("c", limit), QStringList { "1:1-1:2 number 1" });
    EXPECT_EQ(regexTokens("c", limit + u' '), QStringList {});
    // At 2003 units the line is over the limit, but the block-comment scan is not bound by it.
    const QString longComment = QStringLiteral("/*") + QString(1999, u'a') + QStringLiteral("*/");
    EXPECT_EQ(builtInProvider().tokens(TextBuffer(longComment), request("c")).size(), 1);
}

TEST(RegexFallbackSyntaxProvider, TakesTheRulesCaptureGroupAndSkipsMatchesWithoutIt)
{
    // The last two numbers of a rule are its regex options and its capture group. In "ab b c" the
    // first match yields only its group, "a"; the lone "b" matches without the group and so yields
    // no token.
    const RegexSyntaxRegistry registry({ RegexSyntaxGrammar { { "test" },
        { RegexSyntaxRule { "(a)?b", EditorSyntaxTokenKind::keyword, 0, 1 }, RegexSyntaxRule { "c", EditorSyntaxTokenKind::number, 0, 4 } } } });
    const RegexFallbackSyntaxProvider provider(registry, 2000);
    // Group 4 of a pattern without groups is the whole match.
    EXPECT_EQ(describe(provider.tokens(TextBuffer(QStringLiteral("ab b c")), request("test"))),
        (QStringList { "1:1-1:2 keyword a", "1:6-1:7 number c" }));
}

TEST(RegexSyntaxCompilationCache, CompilesEachRuleListOnceAndLeavesOutBrokenPatterns)
{
    const QList<RegexSyntaxRule> rules { { "a", EditorSyntaxTokenKind::keyword, 1, 0 }, { "b(", EditorSyntaxTokenKind::comment, 0, 1 } };
    // Unit separators split a rule's fields and record separators split the rules. The literals
    // are broken up because a hex escape swallows any hex digits after it: \x1E directly before
    // "b" would read as one longer escape.
    EXPECT_EQ(RegexSyntaxCompilationCache::signature(rules),
        QStringLiteral("a\x1F" "keyword\x1F" "1\x1F" "0\x1E" "b(\x1F" "comment\x1F" "0\x1F" "1"));
    const auto compiled = RegexSyntaxCompilationCache::shared().compiledRules("cache-test", rules);
    // The broken rule is left out, not kept as a blank, so positions in the compiled list need not
    // match those in the rule list.
    ASSERT_EQ(compiled.size(), 1u);
    // Option 1 is case-insensitive matching.
    EXPECT_EQ(compiled[0].regex.allMatches(u"xA"), (std::vector<Unicode::IcuRegex::Match> { { 1, 1 } }));
}

TEST(RegexSyntaxRegistry, BuiltInGrammarsAllCompileAndServeTheirLanguageIds)
{
    const auto& grammars = RegexSyntaxRegistry::builtInGrammars();
    ASSERT_EQ(grammars.size(), 17);
    qsizetype ruleCount = 0;
    for (const RegexSyntaxGrammar& grammar : grammars) {
        const auto compiled = RegexSyntaxCompilationCache::shared().compiledRules(grammar.languageIDs.first(), grammar.rules);
        // Broken patterns vanish silently, so comparing the two counts is what reveals a built-in
        // rule that does not compile.
        EXPECT_EQ(qsizetype(compiled.size()), grammar.rules.size()) << grammar.languageIDs.join(',').toStdString();
        ruleCount += grammar.rules.size();
    }
    // The sum is 98. It has to be changed along with the grammars whenever a rule is added or
    // removed.
    EXPECT_EQ(ruleCount, 6 * 7 + 4 + 7 + 5 + 5 + 6 + 6 + 6 + 5 + 5 + 3 + 4);

    const RegexSyntaxRegistry& registry = RegexSyntaxRegistry::defaultRegistry();
    // The registry is keyed by language id, and one grammar may serve several ids, so 17 grammars
    // fill 23 entries.
    EXPECT_EQ(registry.grammars.size(), 23);
    for (const char* id : { "javascriptreact", "typescriptreact", "shellscript", "shell", "ini", "dotenv", "ignore" })
        EXPECT_TRUE(registry.grammars.contains(id)) << id;
    for (const char* id : { "tsx", "jsx", "kotlin", "java", "go", "rust", "plaintext" })
        EXPECT_FALSE(registry.grammars.contains(id)) << id;
}

TEST(RegexSyntaxRegistry, BuiltInGrammarsTagTheirLanguages)
{
    struct Case {
        const char* language;
        QString line;
        QStringList tokens;
    };
    // Overlapping matches are not merged: "True" is both keyword and type, and "String" appears
    // twice because two rules find it. In the shell line the 2 starts inside the comment and is
    // dropped.
    const Case cases[] = {
        { "python", "if True: Foo", { "1:1-1:3 keyword if", "1:4-1:8 keyword True", "1:4-1:8 type True", "1:10-1:13 type Foo" } },
        { "shell", "echo 1 # done 2", { "1:1-1:5 type echo", "1:6-1:7 number 1", "1:8-1:16 comment # done 2" } },
        { "yaml", "k: Yes ON null", { "1:1-1:2 property k", "1:4-1:7 keyword Yes", "1:8-1:10 keyword ON", "1:11-1:15 keyword null" } },
        { "dockerfile", "from node as build", { "1:1-1:5 keyword from", "1:11-1:13 keyword as" } },
        { "markdown", "## Title", { "1:1-1:9 heading ## Title" } },
        { "typescript", "let s: String",
            { "1:1-1:4 keyword let", "1:8-1:14 type String", "1:8-1:14 type String" } },
        { "makefile", "all: $(OUT)", { "1:1-1:4 function all", "1:6-1:12 variable $(OUT)" } },
        { "toml", "[server]\nport = 80", { "1:1-1:9 type [server]", "2:1-2:5 property port", "2:8-2:10 number 80" } },
        { "html", "<a href=\"x\">", { "1:2-1:3 keyword a", "1:4-1:8 property href", "1:9-1:12 string \"x\"" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(regexTokens(c.language, c.line), c.tokens) << c.language;

    // A one-line CSS comment is the grammar's own; one over several lines is the block scan's.
    const QString oneLine = QStringLiteral("/* x */ a");
    // Calling tokenizeLine() directly leaves the block scan out, which shows that the one-line
    // comment comes from a rule.
    EXPECT_EQ(describe(RegexFallbackSyntaxProvider::tokenizeLine(TextBuffer(oneLine).lineInfo(1), "css",
                  RegexSyntaxRegistry::defaultRegistry().grammars, 2000)),
        QStringList { "1:1-1:8 comment /* x */" });
    EXPECT_EQ(regexTokens("css", "/* a\nb */"), QStringList { "1:1-2:5 comment /* a\nb */" });
}

TEST(RegexFallbackSyntaxProvider, ThreadsTokenizingOneLanguageAtOnceAgreeWithOneThread)
{
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("int f%1(int x) { return x * %1; } // call f%1\n/* block\n %1 */\n").arg(i);
    const TextBuffer buffer(text);
    const SyntaxTokenPipeline pipeline;
    // One thread's answer is the reference. The size check below keeps the comparison from passing
    // on empty lists.
    const QList<EditorSyntaxToken> expected = pipeline.tokens(buffer, request("cpp"));
    ASSERT_GT(expected.size(), 1000);
    std::atomic<int> mismatches = 0;
    std::vector<std::thread> threads;
    // All threads share one pipeline and one buffer, so this checks their const use. The counter
    // goes up by one for each of the 30 rounds that differs.
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 5; ++round)
                mismatches += pipeline.tokens(buffer, request("cpp")) != expected;
        });
    }
    // Joined before the counter is read and before the locals captured by reference go away.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, 0);
}
