#include "FileSystemInfrastructure/GitIgnoreMatcher.h"
#include "TempTree.h"

#include <gtest/gtest.h>

using namespace FileSystemInfrastructure;

namespace {

GitIgnoreMatcher matcher(const char* text)
{
    return GitIgnoreMatcher::fromText(QByteArray(text));
}

} // namespace

TEST(GitIgnoreRule, ParsesTheLinesThatHoldRules)
{
    struct Case {
        const char* line;
        std::optional<GitIgnoreRule> rule;
    } cases[] = {
        { "#build", std::nullopt },
        { "", std::nullopt },
        { "   \t ", std::nullopt },
        { "/", std::nullopt },
        { "!/", std::nullopt },
        { "  build/  ", GitIgnoreRule { "build", "", false, true } },
        { "!keep.log", GitIgnoreRule { "keep.log", "", true, false } },
        { "//docs/*.md//", GitIgnoreRule { "docs/*.md", "", false, true } },
        { "\\#literal", GitIgnoreRule { "\\#literal", "", false, false } },
        { " #not-a-comment", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GitIgnoreRule::fromLine(QString::fromUtf8(c.line)), c.rule) << '"' << c.line << '"';
    EXPECT_EQ(GitIgnoreRule::fromLine(u"x", u"/sub/dir/")->basePath, "sub/dir");
}

TEST(GitIgnoreRule, GlobsLetWildcardsCrossSlashesAndKeepEverythingElseLiteral)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    } cases[] = {
        { "*.log", "a.log", true },
        { "*.log", "dir/a.log", true },
        { "a?c", "a/c", true },
        { "a?c", "ac", false },
        { "a**b", "a/x/b", true },
        { "[ab].c", "a.c", false },
        { "[ab].c", "[ab].c", true },
        { "Build", "build", false },
        { "*", "", true },
        { "a*b*c", "aXbYbZc", true },
        { "a*b*c", "aXbYbZ", false },
        { "?", "\U0001F600", true },
        { "??", "\U0001F600", false },
        { "x.*", "x.", true },
        { "\\d+", "\\d+", true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GitIgnoreRule::globMatches(QString::fromUtf8(c.pattern), QString::fromUtf8(c.text)), c.matches)
            << c.pattern << " ~ " << c.text;
}

TEST(GitIgnoreMatcher, LastMatchingRuleDecides)
{
    struct Case {
        const char* rules;
        const char* path;
        bool isDirectory;
        bool ignored;
    } cases[] = {
        { "*.log\n!keep.log\n", "a.log", false, true },
        { "*.log\n!keep.log\n", "keep.log", false, false },
        { "!keep.log\n*.log\n", "keep.log", false, true },
        { "/build\n", "src/build", true, true },
        { "/build\n", "build", false, true },
        { "docs/*.md\n", "docs/a.md", false, true },
        { "docs/*.md\n", "docs/x/y.md", false, true },
        { "docs/*.md\n", "a/docs/a.md", false, false },
        { "docs\n", "docs", true, true },
        { "docs\n", "docs/a.md", false, true },
        { "docs\n", "src/docs/b.md", false, true },
        { "Build\n", "build", true, false },
        { "*.log\n", "/", false, false },
        { "*\n", "", false, false },
        { "src/gen\n", "src/gen/deep/x.c", false, true },
        { "src/gen\n", "src/generated", true, false },
        // A folder-only rule matches folders, and what lies below one.
        { "build/\n", "build", true, true },
        { "build/\n", "build", false, false },
        { "build/\n", "src/build", false, false },
        { "build/\n", "src/build/x.c", false, true },
        { "out/bin/\n", "out/bin", false, false },
        { "out/bin/\n", "out/bin", true, true },
        { "out/bin/\n", "out/bin/tool", false, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(matcher(c.rules).isIgnored(QString::fromUtf8(c.path), c.isDirectory), c.ignored)
            << c.rules << "-> " << c.path << (c.isDirectory ? "/" : "");
}

TEST(GitIgnoreMatcher, RulesOfABaseFolderApplyOnlyBelowIt)
{
    const auto rules = GitIgnoreMatcher::fromText("*.tmp\n", u"pkg/sub");
    EXPECT_TRUE(rules.isIgnored(u"pkg/sub/a.tmp", false));
    EXPECT_TRUE(rules.isIgnored(u"pkg/sub/deep/a.tmp", false));
    EXPECT_FALSE(rules.isIgnored(u"pkg/subway/a.tmp", false));
    EXPECT_FALSE(rules.isIgnored(u"a.tmp", false));
}

TEST(GitIgnoreMatcher, ReadsFilesOfAnyLineEndAndIgnoresNothingWhenUnreadable)
{
    TempTree tree;
    tree.write(".gitignore", "*.log\r\n\r\nbuild/\r\n!keep.log");
    const auto windows = GitIgnoreMatcher::fromFile(tree.path(".gitignore"));
    EXPECT_EQ(windows.rules(), (std::vector<GitIgnoreRule> { { "*.log", "", false, false }, { "build", "", false, true },
                                   { "keep.log", "", true, false } }));

    tree.write("latin1", "caf\xe9\n*.log\n");
    EXPECT_TRUE(GitIgnoreMatcher::fromFile(tree.path("latin1")).rules().empty());
    EXPECT_TRUE(GitIgnoreMatcher::fromFile(tree.path("missing")).rules().empty());
    tree.mkdir("folder");
    EXPECT_TRUE(GitIgnoreMatcher::fromFile(tree.path("folder")).rules().empty());
    EXPECT_FALSE(GitIgnoreMatcher::fromFile(tree.path("missing")).isIgnored(u"a.log", false));
}
