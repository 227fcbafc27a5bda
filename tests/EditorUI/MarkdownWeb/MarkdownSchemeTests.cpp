// The "zirko-md" scheme's resolution of request URLs to files, its content types, the page's
// messages and the scripts the web view runs, without a web engine.
#include "EditorUI/MarkdownWeb/MarkdownPageScripts.h"
#include "EditorUI/MarkdownWeb/MarkdownResourceResolver.h"
#include "EditorUI/MarkdownWeb/MarkdownScriptMessage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace EditorUI {
namespace {

// Returns void because ASSERT_TRUE leaves the function with a bare return. A failed open marks the
// test as failed but ends just this helper. The one-byte default will do where a test looks at
// paths and not at content.
void writeFile(const QString& path, const QByteArray& bytes = "x")
{
    // QFile::open makes no folders, so the parents come first; mkpath also succeeds when they are
    // already there.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// root/app/index.html, root/app/viewer.js; root/docs/{b.png, a/x.PNG, my file.md}; root/secret.txt
// with links inside docs to it and to the folder above.
class MarkdownResourceResolverTest : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so a test may clear or change the resolver's folders
    // without touching the next one.
    void SetUp() override
    {
        root = dir.path();
        writeFile(root + "/app/index.html");
        writeFile(root + "/app/viewer.js");
        writeFile(root + "/docs/b.png");
        writeFile(root + "/docs/a/x.PNG");
        writeFile(root + "/docs/my file.md");
        writeFile(root + "/secret.txt");
        // The first argument is the target, the second the link. By name leak.txt lies inside
        // docs; following the link is what shows that it ends beside it.
        ASSERT_TRUE(QFile::link(root + "/secret.txt", root + "/docs/leak.txt"));
        // Here the link is a folder in the middle of a path: docs/up/secret.txt ends in a plain
        // file, reached through a link to the root.
        ASSERT_TRUE(QFile::link(root, root + "/docs/up"));
        // This link ends inside docs, so it must be served: a link is judged by where it leads.
        ASSERT_TRUE(QFile::link(root + "/docs/b.png", root + "/docs/alias.png"));
        resolver.assetsRoot = root + "/app";
        resolver.documentDirectory = root + "/docs";
    }
    // Deletes the folder and its contents when the fixture goes, so paths built from it hold no
    // longer than that.
    QTemporaryDir dir;
    QString root;
    MarkdownResourceResolver resolver;
};

// The host picks the folder: app reads from assetsRoot, doc from documentDirectory. An empty path
// gives index.html for app and nothing for doc.
TEST_F(MarkdownResourceResolverTest, ServesOnlyFilesInsideTheirFolder)
{
    struct Case {
        const char* url;
        const char* file; // relative to the temporary folder, or nothing
    };
    // What counts is where a path ends. doc/a/../b.png goes down into a and back to docs, so it is
    // served; doc/a/../../secret.txt takes one more step up, to the root, and is refused.
    const Case cases[] = {
        { "zirko-md://app/", "app/index.html" },
        { "zirko-md://app", "app/index.html" },
        { "zirko-md://app/viewer.js", "app/viewer.js" },
        { "zirko-md://app//viewer.js", "app/viewer.js" },
        { "zirko-md://doc/b.png", "docs/b.png" },
        { "zirko-md://doc/my%20file.md", "docs/my file.md" },
        { "zirko-md://doc/a/../b.png", "docs/b.png" },
        { "zirko-md://doc/a/x.PNG", "docs/a/x.PNG" },
        { "zirko-md://doc/alias.png", "docs/b.png" },
        // Climbing out, plain or encoded, whether or not the file exists.
        { "zirko-md://doc/../secret.txt", nullptr },
        { "zirko-md://doc/%2e%2e/secret.txt", nullptr },
        { "zirko-md://doc/a/../../secret.txt", nullptr },
        { "zirko-md://doc/../nothing.txt", nullptr },
        { "zirko-md://app/../docs/b.png", nullptr },
        // Links inside the folder that lead out of it.
        { "zirko-md://doc/leak.txt", nullptr },
        { "zirko-md://doc/up/secret.txt", nullptr },
        // Missing, empty, unknown host, no host, undecodable.
        { "zirko-md://doc/missing.png", nullptr },
        { "zirko-md://doc/", nullptr },
        { "zirko-md://other/b.png", nullptr },
        { "zirko-md:b.png", nullptr },
        { "zirko-md://doc/b%00.png", nullptr },
        { "zirko-md://doc/%FF.png", nullptr },
    };
    for (const Case& c : cases) {
        const std::optional<QString> resolved = resolver.resolve(QUrl(QString::fromUtf8(c.url)));
        if (c.file) {
            // The value is read on the next line, so a missing one has to end the test here.
            ASSERT_TRUE(resolved.has_value()) << c.url;
            // Canonical on both sides, since the temporary folder may itself be reached through a
            // link. It also means that alias.png resolves to the path of b.png, not to its own.
            EXPECT_EQ(*resolved, QFileInfo(root + u'/' + QString::fromUtf8(c.file)).canonicalFilePath()) << c.url;
        } else {
            EXPECT_FALSE(resolved.has_value()) << c.url << " gave " << resolved.value_or(QString()).toStdString();
        }
    }
}

TEST_F(MarkdownResourceResolverTest, WithoutAFolderNothingIsServedFromIt)
{
    // b.png is still on the disk, so the refusal can come only from the empty folder path.
    resolver.documentDirectory.clear();
    EXPECT_FALSE(resolver.resolve(QUrl("zirko-md://doc/b.png")));
    resolver.assetsRoot.clear();
    EXPECT_FALSE(resolver.resolve(QUrl("zirko-md://app/index.html")));
    // A folder itself resolves (and then fails to read).
    resolver.documentDirectory = root + "/docs";
    // An empty optional never equals a string, so this also checks that the URL resolved at all.
    EXPECT_EQ(resolver.resolve(QUrl("zirko-md://doc/a")), QFileInfo(root + "/docs/a").canonicalFilePath());
}

// Works on the name alone; none of these files exist. An unknown extension, .md among them, and a
// name without one fall back to application/octet-stream.
TEST(MarkdownResourceTypes, ByExtensionWithoutRegardToCase)
{
    const std::pair<const char*, const char*> cases[] = {
        { "index.html", "text/html; charset=utf-8" },
        { "viewer.JS", "text/javascript; charset=utf-8" },
        { "a.mjs", "text/javascript; charset=utf-8" },
        { "github.css", "text/css; charset=utf-8" },
        { "x.PNG", "image/png" },
        { "x.jpeg", "image/jpeg" },
        { "x.svg", "image/svg+xml" },
        { "f.woff2", "font/woff2" },
        { "README.md", "application/octet-stream" },
        { "Makefile", "application/octet-stream" },
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(MarkdownResourceResolver::contentType(QString::fromUtf8(name)), QByteArray(type)) << name;
}

TEST(MarkdownScriptMessages, OnlyWellFormedScrollAndLinkMessages)
{
    // Takes y as a QVariant so that the cases can vary its type as well as its value.
    const auto scroll = [](const QVariant& y) { return MarkdownScriptMessage::parse(QVariantMap { { "type", "scroll" }, { "y", y } }); };
    ASSERT_TRUE(scroll(-5.0));
    // An offset above the top is accepted and raised to zero: -5 gives 0.
    EXPECT_EQ(std::get<MarkdownScriptMessage::Scroll>(scroll(-5.0)->content).y, 0.0);
    EXPECT_EQ(std::get<MarkdownScriptMessage::Scroll>(scroll(300)->content).y, 300.0);
    EXPECT_EQ(std::get<MarkdownScriptMessage::Scroll>(scroll(12.5)->content).y, 12.5);
    // QVariant could turn this string into a number, so the parser has to look at the type and not
    // just try a conversion.
    EXPECT_FALSE(scroll(QStringLiteral("300")));
    EXPECT_FALSE(scroll(QVariant()));

    const auto link = MarkdownScriptMessage::parse(QVariantMap { { "type", "openLink" }, { "url", "https://example.org/a" } });
    ASSERT_TRUE(link);
    EXPECT_EQ(std::get<MarkdownScriptMessage::OpenLink>(link->content).url, QUrl("https://example.org/a"));
    EXPECT_FALSE(MarkdownScriptMessage::parse(QVariantMap { { "type", "openLink" }, { "url", 5 } }));
    EXPECT_FALSE(MarkdownScriptMessage::parse(QVariantMap { { "type", "openLink" } }));
    EXPECT_FALSE(MarkdownScriptMessage::parse(QVariantMap { { "type", "other" }, { "y", 1 } }));
    EXPECT_FALSE(MarkdownScriptMessage::parse(QVariantMap { { "y", 1 } }));
    // A body that is not a map gives nothing, even when it holds the word of a known type.
    EXPECT_FALSE(MarkdownScriptMessage::parse(QVariantList { "scroll" }));
    EXPECT_FALSE(MarkdownScriptMessage::parse(QStringLiteral("scroll")));
}

TEST(MarkdownPageScriptTexts, RenderCallAndScrollRestore)
{
    // The text goes in as a JSON string, so quotes and line breaks are escaped and cannot end the
    // literal. The leading test makes the call do nothing while the page has no viewer object.
    EXPECT_EQ(MarkdownPageScripts::render(QStringLiteral("a \"b\"\n</script>"), QStringLiteral("dark")),
        QStringLiteral("window.ZirkoViewer && window.ZirkoViewer.render(\"a \\\"b\\\"\\n</script>\", {\"theme\":\"dark\"});"));
    // A whole number is written with a decimal, 120 as 120.0, and 12.25 keeps its digits. The
    // scroll waits for the next animation frame.
    EXPECT_EQ(MarkdownPageScripts::scrollRestore(120), QStringLiteral("requestAnimationFrame(function(){ window.scrollTo(0, 120.0); });"));
    EXPECT_EQ(MarkdownPageScripts::scrollRestore(12.25), QStringLiteral("requestAnimationFrame(function(){ window.scrollTo(0, 12.25); });"));
    // Zero and not-a-number give no script at all, so a caller has to expect an empty string.
    EXPECT_TRUE(MarkdownPageScripts::scrollRestore(0).isEmpty());
    EXPECT_TRUE(MarkdownPageScripts::scrollRestore(std::nan("")).isEmpty());
    // The token stays the same in both checks: here the theme alone differs, below the revision
    // alone.
    EXPECT_NE(MarkdownPageScripts::signature("t", 1, "dark"), MarkdownPageScripts::signature("t", 1, "light"));
    EXPECT_NE(MarkdownPageScripts::signature("t", 1, "dark"), MarkdownPageScripts::signature("t", 2, "dark"));
}

} // namespace
} // namespace EditorUI
