/*
 * Checks how the pipeline chooses who tokenizes a text, and how the caret's context follows from
 * the resulting tokens. Providers come from the shared registry's factories in order of
 * registration, with the regex fallback behind them, and the first that supports the language
 * answers. Fake providers with a fixed answer and a counter show which one was asked. The registry
 * belongs to the whole process, so the fixture empties it before and after a test.
 */
#include "SyntaxTestSupport.h"

#include "EditorEngine/Syntax/CaretSyntaxContext.h"
#include "EditorEngine/Syntax/EditorSyntaxProviderRegistry.h"
#include "EditorEngine/Syntax/RegexFallbackSyntaxProvider.h"
#include "EditorEngine/Syntax/SyntaxTokenPipeline.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace EditorEngine;
using SyntaxTesting::request;

namespace {

// Supports a fixed set of ids and answers with a fixed list, counting how often it is asked.
class FakeProvider final : public SyntaxTokenProvider {
public:
    FakeProvider(QStringList languages, QList<EditorSyntaxToken> answer, std::shared_ptr<std::atomic<int>> asked)
        : languages_(std::move(languages)), answer_(std::move(answer)), asked_(std::move(asked))
    {
    }
    bool supports(const QString& languageID) const override { return languages_.contains(languageID); }
    QList<EditorSyntaxToken> tokens(const TextBuffer&, const SyntaxTokenRequest&) const override
    {
        // The counter is reached through a pointer, so this const method can raise it and the test
        // can read it while the pipeline holds the provider.
        ++*asked_;
        return answer_;
    }

private:
    QStringList languages_;
    QList<EditorSyntaxToken> answer_;
    std::shared_ptr<std::atomic<int>> asked_;
};

// The texts in these tests hold no "m", so this token can only come from a fake provider.
const EditorSyntaxToken marker = EditorSyntaxToken::make(EditorDomain::EditorRange(1, 1, 1, 2), EditorSyntaxTokenKind::link, "m");

// The shared registry is process-wide: each test leaves it empty.
struct SharedRegistryTest : testing::Test {
    void SetUp() override { EditorSyntaxProviderRegistry::shared().removeAllFactories(); }
    void TearDown() override { EditorSyntaxProviderRegistry::shared().removeAllFactories(); }
};

} // namespace

TEST_F(SharedRegistryTest, WithoutFactoriesTheRegexFallbackAnswersItsLanguagesOnly)
{
    const SyntaxTokenPipeline pipeline;
    const auto providers = pipeline.resolvedProviders();
    // Stops the test before the element access below if the list has another size.
    ASSERT_EQ(providers.size(), 1u);
    EXPECT_NE(dynamic_cast<RegexFallbackSyntaxProvider*>(providers[0].get()), nullptr);

    const TextBuffer json(QStringLiteral("{\"a\": 1}"));
    EXPECT_FALSE(pipeline.tokens(json, request("json")).isEmpty());
    // The fallback does not support this language, so nobody answers and the result is empty.
    EXPECT_TRUE(pipeline.tokens(TextBuffer(QStringLiteral("fun f() = 1")), request("kotlin")).isEmpty());
    // Explicit providers are used as given, even none.
    EXPECT_TRUE(SyntaxTokenPipeline { SyntaxTokenPipeline::Providers {} }.tokens(json, request("json")).isEmpty());
}

TEST_F(SharedRegistryTest, TheFirstSupportingProviderAnswersEvenWithNoTokens)
{
    auto firstAsked = std::make_shared<std::atomic<int>>(0);
    auto secondAsked = std::make_shared<std::atomic<int>>(0);
    auto& registry = EditorSyntaxProviderRegistry::shared();
    QStringList order;
    // The factories capture locals by reference, so they must not be called once the test body has
    // ended. The fixture removes whatever is left.
    registry.registerFactory([&] {
        order << "empty";
        return std::make_shared<FakeProvider>(QStringList { "json" }, QList<EditorSyntaxToken> {}, firstAsked);
    });
    registry.registerFactory([&] {
        order << "marker";
        return std::make_shared<FakeProvider>(QStringList { "json", "toml" }, QList<EditorSyntaxToken> { marker }, secondAsked);
    });

    const SyntaxTokenPipeline pipeline;
    const auto providers = pipeline.resolvedProviders();
    ASSERT_EQ(providers.size(), 3u);
    // Checked before tokens are asked for, since running the factories again would add to the
    // list.
    EXPECT_EQ(order, (QStringList { "empty", "marker" }));
    EXPECT_NE(dynamic_cast<RegexFallbackSyntaxProvider*>(providers.back().get()), nullptr);

    const TextBuffer text(QStringLiteral("{\"a\": 1}\n"));
    // An empty answer from a supporting provider is final: the second one is not asked, although
    // it supports JSON too. For TOML the first does not qualify and the second gets its turn.
    EXPECT_TRUE(pipeline.tokens(text, request("json")).isEmpty());
    EXPECT_EQ(*firstAsked, 1);
    EXPECT_EQ(*secondAsked, 0);
    EXPECT_EQ(EditorSyntaxTokenizer { pipeline }.tokens(text, request("toml")), QList<EditorSyntaxToken> { marker });
    EXPECT_EQ(*secondAsked, 1);

    registry.removeAllFactories();
    // The registry makes only registered providers; the fallback is added by the pipeline and is
    // not among them.
    EXPECT_TRUE(registry.makeProviders().empty());
}

// Where typing asks for completions: what the caret ("|") stands in, from the regex grammars'
// tokens of its line and the block comment still being written.
TEST_F(SharedRegistryTest, CaretSyntaxContextFollowsTheColouring)
{
    using Context = CompletionSyntaxContext;
    struct Case {
        const char* language;
        QString text;
        Context expected;
    };
    // A caret right before a comment's first character is still in code. A comment without its end
    // is no match for the block-comment scan, yet the caret behind it counts as inside. An opening
    // delimiter within a string or a line comment opens nothing, so the line after it is code.
    const Case cases[] = {
        { "c", "int x; // the hel|", Context::comment },
        { "c", "// done\nint y = hel|", Context::code },
        { "c", "|// before the comment", Context::code },
        { "c", "/* note */ hel|", Context::code },
        { "c", "/* one\n   two hel|\n*/\nint z;", Context::comment },
        { "c", "int a;\n/* written now, not closed yet hel|", Context::comment },
        { "c", "/* two lines\n   not closed yet hel|", Context::comment },
        { "c", "const char *s = \"the hel|\";", Context::string },
        { "c", "const char *s = \"the\"; hel|", Context::code },
        { "c", "const char *glob = \"src/*.c\";\nint y = hel|", Context::code },
        { "c", "// see /* here\nint y = hel|", Context::code },
        { "python", "x = 1  # the hel|", Context::comment },
    };
    for (const Case& c : cases) {
        // The first bar marks the caret, so a case's own text cannot have one before it. Taking
        // the bar out leaves the caret at the same offset: in the Python case 16, the end of the
        // text.
        const qsizetype caret = c.text.indexOf(u'|');
        const TextBuffer text(QString(c.text).remove(caret, 1));
        // The pipeline takes its providers from the registry the fixture has emptied, so the regex
        // grammars alone decide here.
        EXPECT_EQ(caretSyntaxContext(SyntaxTokenPipeline(), text, caret, request(c.language)), c.expected) << c.text.toStdString();
    }
}
