/*
 * Runs the ignore rules without git, against literal inputs and expected results. The checks build
 * on each other: one line parsed into a rule, one glob against one text, a list of rules deciding
 * about a path, and last the ignore files of a folder tree read from disk. Tables carry most of
 * the cases, and each failure message prints its row. Paths use "/" and are relative to the top
 * the rules are read from.
 */
#include "FileSystemInfrastructure/GitIgnoreMatcher.h"
#include "FileSystemInfrastructure/GitIgnoreScope.h"
#include "TempTree.h"

#include <gtest/gtest.h>

using namespace FileSystemInfrastructure;

namespace {

GitIgnoreMatcher matcher(const char* text)
{
    return GitIgnoreMatcher::fromText(QByteArray(text));
}

} // namespace

// The values of an expected rule are, in order: pattern, base folder, negated, folders only, and
// whether the pattern is free of slashes and so matches at any depth. "build/  " first loses its
// trailing spaces, then its "/", which sets folders only but does not anchor the rule; the leading
// "/" of "/build" does anchor it. Backslashes stay in the pattern, for the glob matcher to
// resolve.
TEST(GitIgnoreRule, ParsesTheLinesThatHoldRulesAsGitDoes)
{
    struct Case {
        const char* line;
        std::optional<GitIgnoreRule> rule;
    } cases[] = {
        { "#build", std::nullopt },
        { "", std::nullopt },
        { "/", std::nullopt },
        { "!/", std::nullopt },
        { "build/  ", GitIgnoreRule { "build", "", false, true, true } },
        { "  build", GitIgnoreRule { "  build", "", false, false, true } },
        { "!keep.log", GitIgnoreRule { "keep.log", "", true, false, true } },
        { "/build", GitIgnoreRule { "build", "", false, false, false } },
        { "docs/*.md/", GitIgnoreRule { "docs/*.md", "", false, true, false } },
        { "\\#literal", GitIgnoreRule { "\\#literal", "", false, false, true } },
        { "\\!bang", GitIgnoreRule { "\\!bang", "", false, false, true } },
        { "trail\\ ", GitIgnoreRule { "trail\\ ", "", false, false, true } },
        { " #not-a-comment", GitIgnoreRule { " #not-a-comment", "", false, false, true } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GitIgnoreRule::fromLine(c.line), c.rule) << '"' << c.line << '"';
    // The base folder is stored without its outer slashes, whichever way the caller writes it.
    EXPECT_EQ(GitIgnoreRule::fromLine("x", "/sub/dir/")->basePath, "sub/dir");
}

TEST(GitIgnoreRule, GlobsMatchAsGitsWildcardsDo)
{
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    } cases[] = {
        { "*.log", "a.log", true },
        { "*.log", "dir/a.log", false },
        { "a?c", "a/c", false },
        { "a?c", "abc", true },
        { "a**b", "a/x/b", false },
        { "a**b", "axxb", true },
        { "**/b", "b", true },
        { "**/b", "x/y/b", true },
        { "a/**/b", "a/b", true },
        { "a/**/b", "a/x/y/b", true },
        { "a/**", "a/x/y", true },
        { "a/**", "a", false },
        { "[ab].c", "a.c", true },
        { "[ab].c", "[ab].c", false },
        { "[!ab].c", "c.c", true },
        { "[^ab].c", "a.c", false },
        { "[a-c]x", "bx", true },
        { "[]]", "]", true },
        { "[[:digit:]]*", "7up", true },
        { "[[:nope:]]", "n", false },
        { "[a", "a", false },
        { "\\*", "*", true },
        { "\\*", "x", false },
        { "Build", "build", false },
        { "*", "", true },
        { "a*b*c", "aXbYbZc", true },
        { "a*b*c", "aXbYbZ", false },
        // "?" is one byte of UTF-8, as git compares.
        { "?", "\xc3\xa9", false },
        { "??", "\xc3\xa9", true },
        { "*/*/*/*/*/*/*/*/*/*/z", "a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GitIgnoreRule::globMatches(c.pattern, c.text), c.matches) << c.pattern << " ~ " << c.text;
}

TEST(GitIgnoreMatcher, LastMatchingRuleDecides)
{
    struct Case {
        const char* rules;
        const char* path;
        bool isDirectory;
        // True is ignored, false is kept by a "!" rule, and nullopt means that no rule matched.
        // For "keep.log", "*.log" then "!keep.log" ends in false; the reverse order ends in true.
        std::optional<bool> decision;
    } cases[] = {
        { "*.log\n!keep.log\n", "a.log", false, true },
        { "*.log\n!keep.log\n", "keep.log", false, false },
        { "!keep.log\n*.log\n", "keep.log", false, true },
        { "*.log\n", "a.txt", false, std::nullopt },
        { "/build\n", "build", true, true },
        { "/build\n", "src/build", true, std::nullopt },
        { "docs/*.md\n", "docs/a.md", false, true },
        { "docs/*.md\n", "docs/x/y.md", false, std::nullopt },
        { "docs\n", "src/docs", true, true },
        { "build/\n", "build", false, std::nullopt },
        { "build/\n", "src/build", true, true },
        { "*.log\n", "/", false, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(matcher(c.rules).decision(c.path, c.isDirectory), c.decision) << c.rules << "-> " << c.path << (c.isDirectory ? "/" : "");
}

TEST(GitIgnoreMatcher, RulesOfAFolderApplyOnlyBelowIt)
{
    // The base folder anchors "/top.txt", yet the paths asked about still start at the top, not at
    // "pkg/sub".
    const auto rules = GitIgnoreMatcher::fromText("*.tmp\n/top.txt\n", "pkg/sub");
    EXPECT_TRUE(rules.isIgnored(QByteArrayView("pkg/sub/a.tmp"), false));
    EXPECT_TRUE(rules.isIgnored(QByteArrayView("pkg/sub/deep/a.tmp"), false));
    EXPECT_TRUE(rules.isIgnored(QByteArrayView("pkg/sub/top.txt"), false));
    EXPECT_FALSE(rules.isIgnored(QByteArrayView("pkg/sub/deep/top.txt"), false));
    // "pkg/subway" begins with the same characters as "pkg/sub", so the base has to match up to a
    // "/".
    EXPECT_FALSE(rules.isIgnored(QByteArrayView("pkg/subway/a.tmp"), false));
    EXPECT_FALSE(rules.isIgnored(QByteArrayView("a.tmp"), false));
}

TEST(GitIgnoreMatcher, ReadsFilesOfAnyLineEndOrEncodingAndIgnoresNothingWhenUnreadable)
{
    TempTree tree;
    // A byte order mark left in would become part of the first pattern, and a "\r" left in would
    // hide the "/" that ends "build/". The last rule counts without a line end.
    tree.write(".gitignore", "\xef\xbb\xbf*.log\r\n\r\nbuild/\r\n!keep.log");
    EXPECT_EQ(GitIgnoreMatcher::fromFile(tree.path(".gitignore")).rules(),
        (std::vector<GitIgnoreRule> { { "*.log", "", false, false, true }, { "build", "", false, true, true }, { "keep.log", "", true, false, true } }));
    // Bytes, as git reads them: a Latin-1 name still matches its Latin-1 bytes.
    tree.write("latin1", "caf\xe9\n");
    // The lone byte 0xe9 is not valid UTF-8, so a round trip through decoded text would lose it.
    EXPECT_TRUE(GitIgnoreMatcher::fromFile(tree.path("latin1")).isIgnored(QByteArrayView("caf\xe9"), false));
    EXPECT_TRUE(GitIgnoreMatcher::fromFile(tree.path("missing")).rules().empty());
    tree.mkdir("folder");
    // A folder in place of the file gives an empty list of rules, just as a missing file does.
    EXPECT_TRUE(GitIgnoreMatcher::fromFile(tree.path("folder")).rules().empty());
}

// Outside any repository a folder is its own top: its ignore files count, a linked one does not.
TEST(GitIgnoreScope, AFolderOutsideARepositoryKeepsItsOwnIgnoreFiles)
{
    TempTree tree;
    tree.write("w/.gitignore", "*.o\n");
    tree.write("w/sub/.gitignore", "!keep.o\n");
    tree.write("w/linked/real", "*.txt\n");
    ASSERT_TRUE(QFile::link(tree.path("w/linked/real"), tree.path("w/linked/.gitignore")));
    const auto scope = GitIgnoreScope::ofFolder(tree.path("w"), nullptr);
    EXPECT_TRUE(scope->ignores("a.o", false));
    // "*.o" from the top matches here too, but the "!keep.o" of the deeper file overrides it;
    // "other.o" has no rule in "sub" and falls back to the top one.
    EXPECT_FALSE(scope->ignoresBelow("sub/keep.o", false));
    EXPECT_TRUE(scope->ignoresBelow("sub/other.o", false));
    // Were the link followed, its "*.txt" would leave this path out.
    EXPECT_FALSE(scope->ignoresBelow("linked/a.txt", false));
}
