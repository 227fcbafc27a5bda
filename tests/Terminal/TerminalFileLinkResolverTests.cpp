/*
 * Checks how text found in a terminal becomes a file url with a line and column, and which texts
 * are refused. Each test gets a fresh temporary tree: the root folder w, files inside and beside
 * it, one symbolic link that leads out of the root and one that leads to it. The resolve helper
 * passes a text and a root path to the resolver, so the cases differ only in those two.
 */
#include "Terminal/TerminalFileLinkResolver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <pwd.h>
#include <unistd.h>

using Terminal::TerminalFileLinkResolver;

namespace {

struct LinkFolder : ::testing::Test {
    QTemporaryDir base;
    QString w;

    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        w = base.filePath("w");
        // Folders come first, because opening a file for writing does not create the folders above
        // it.
        ASSERT_TRUE(QDir().mkpath(w + "/docs"));
        ASSERT_TRUE(QDir().mkpath(base.filePath("other")));
        touch(w + "/docs/guide.txt");
        touch(w + "/README.md");
        touch(w + "/a:b");
        touch(base.filePath("other/x.txt"));
        touch(base.filePath("outside.txt"));
        link(base.filePath("outside.txt"), w + "/escape.txt");
        link(w, base.filePath("alias"));
    }

    // ASSERT macros return from the function they stand in, so the helper must return void, and a
    // failure here does not by itself stop SetUp.
    static void touch(const QString& path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    static void link(const QString& target, const QString& at)
    {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0);
    }

    std::optional<TerminalFileLinkResolver::Target> resolve(const QString& text, const QString& root) const
    {
        return TerminalFileLinkResolver::resolve(text, QUrl::fromLocalFile(root));
    }
};

TEST_F(LinkFolder, ResolvesTheTableOfLinkTexts)
{
    struct Case {
        QString text;
        QString file; // empty: no target
        int line;
        int column;
    };
    // A zero line or column becomes 1, and a missing one is 1 as well. "a:b:7" gives up only its
    // last number because the file is called "a:b". "%77" is an encoded "w", so file urls are
    // decoded before the lookup. "escape.txt" lies in the root but its target does not, so it is
    // refused, as are folders.
    const std::vector<Case> cases {
        { "docs/guide.txt:42:7", w + "/docs/guide.txt", 42, 7 },
        { "docs/guide.txt:42", w + "/docs/guide.txt", 42, 1 },
        { "README.md", w + "/README.md", 1, 1 },
        { "docs/guide.txt:0:0", w + "/docs/guide.txt", 1, 1 },
        { "file://" + w + "/docs/guide.txt:10", w + "/docs/guide.txt", 10, 1 },
        { "file://" + QString(w).replace("/w", "/%77") + "/README.md", w + "/README.md", 1, 1 },
        { w + "/README.md", w + "/README.md", 1, 1 },
        { "/etc/hosts", "", 0, 0 },
        { "./docs/../README.md", w + "/README.md", 1, 1 },
        { "../other/x.txt", "", 0, 0 },
        { "docs", "", 0, 0 },
        { "missing.txt:3", "", 0, 0 },
        { "docs/guide.txt:12:", "", 0, 0 },
        { "a:b:7", w + "/a:b", 7, 1 },
        { "docs/guide.txt:99999999999999999999", "", 0, 0 },
        { "escape.txt", "", 0, 0 },
        { "https://example.com/README.md", "", 0, 0 },
        { "", "", 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto target = resolve(c.text, w);
        if (c.file.isEmpty()) {
            EXPECT_FALSE(target);
            continue;
        }
        ASSERT_TRUE(target);
        EXPECT_EQ(*target, (TerminalFileLinkResolver::Target { QUrl::fromLocalFile(c.file), c.line, c.column }));
    }
}

TEST_F(LinkFolder, ComparesFoldersWithTheirLinksResolved)
{
    // A folder reached through a link still contains its files; the url keeps the link.
    const auto viaAlias = resolve("README.md", base.filePath("alias"));
    ASSERT_TRUE(viaAlias);
    EXPECT_EQ(viaAlias->url, QUrl::fromLocalFile(base.filePath("alias") + "/README.md"));
    EXPECT_TRUE(resolve(base.filePath("alias") + "/docs/guide.txt:3", w));
    EXPECT_TRUE(TerminalFileLinkResolver::isInside(QUrl::fromLocalFile(w), QUrl::fromLocalFile(w)));
    // The sibling's path starts with the same characters as the root's, so a plain prefix
    // comparison would wrongly accept it.
    EXPECT_FALSE(TerminalFileLinkResolver::isInside(QUrl::fromLocalFile(w + "x"), QUrl::fromLocalFile(w)));
}

TEST_F(LinkFolder, ExpandsTildes)
{
    // getpwuid may return storage that the next lookup overwrites, so the folder and the name are
    // copied before expandTilde runs.
    const passwd* me = ::getpwuid(::getuid());
    ASSERT_TRUE(me);
    const QString home = QFile::decodeName(me->pw_dir);
    const QString user = QFile::decodeName(me->pw_name);
    EXPECT_EQ(TerminalFileLinkResolver::expandTilde("~" + user + "/x"), home + "/x");
    // A bare tilde follows QDir::homePath, while a named one gets the folder in the user database.
    // An unknown user, or a tilde that is not at the start, leaves the text unchanged.
    EXPECT_EQ(TerminalFileLinkResolver::expandTilde("~/x"), QDir::homePath() + "/x");
    EXPECT_EQ(TerminalFileLinkResolver::expandTilde("~no-such-user-zz/x"), QStringLiteral("~no-such-user-zz/x"));
    EXPECT_EQ(TerminalFileLinkResolver::expandTilde("a/~/x"), QStringLiteral("a/~/x"));

    // A tilde path into the folder resolves when the folder lies under the home folder.
    const QString savedHome = qEnvironmentVariable("HOME");
    qputenv("HOME", base.path().toUtf8());
    const auto target = resolve("~/w/docs/guide.txt:5", w);
    // HOME belongs to the whole process, so it is put back before the assertion that could leave
    // the test.
    qputenv("HOME", savedHome.toUtf8());
    ASSERT_TRUE(target);
    EXPECT_EQ(target->line, 5);
}

} // namespace
