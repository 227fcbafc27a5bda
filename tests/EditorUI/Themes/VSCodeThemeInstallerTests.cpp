/*
 * Covers turning pasted text or a link into an installed theme. Two tests check the link rewriting
 * and the error texts on their own; the others run whole installs against a loopback server and
 * look at the result, the store's folder and the requests the server saw. Input with a web scheme
 * is downloaded and other text is parsed as it is, and a refused input must leave no file behind.
 */
#include "EditorUI/Themes/InstalledVSCodeThemeStore.h"
#include "EditorUI/Themes/VSCodeThemeInstaller.h"
#include "EventLoopTestSupport.h"
#include "ThemeUITestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using EditorUI::InstalledVSCodeThemeStore;
using EditorUI::VSCodeThemeInstaller;
using InstallError = VSCodeThemeInstaller::InstallError;
using ThemeUITesting::LoopbackHttpServer;
using ThemeUITesting::themeJson;

namespace {

// The server is declared before the network manager because the manager takes the server's port
// when it is built.
class VSCodeThemeInstallerTest : public ::testing::Test {
protected:
    // Waits by running the event loop, which the server in this same thread needs in order to
    // answer. EXPECT_TRUE is used because ASSERT_TRUE cannot be used in a function that returns a
    // value.
    VSCodeThemeInstaller::Result install(const QString& input)
    {
        auto future = VSCodeThemeInstaller::install(input, store, network);
        EXPECT_TRUE(Testing::processEventsUntil([&] { return future.isFinished(); }));
        return future.result();
    }
    // A folder that does not exist also lists as empty, so this can be asked before anything was
    // stored.
    QStringList files() const { return QDir(store.directory()).entryList(QDir::Files); }

    QTemporaryDir root;
    InstalledVSCodeThemeStore store { root.filePath(QStringLiteral("themes")) };
    LoopbackHttpServer server;
    ThemeUITesting::LoopbackNetworkAccessManager network { server.port() };
};

} // namespace

TEST(VSCodeThemeInstaller, GitHubFilePagesAreFetchedFromTheRawHost)
{
    // A blob link with a file path loses the blob part and its query, changes host and keeps its
    // fragment: /owner/repo/blob/main/themes/night.json?plain=1#L3 becomes
    // /owner/repo/main/themes/night.json#L3. The host matches in any letter case, blob only in
    // lower case. Links of another shape or host pass unchanged, query included.
    const struct {
        const char* link;
        const char* expected; // nullptr: no URL
    } cases[] = {
        { " https://github.com/owner/repo/blob/main/themes/night.json?plain=1#L3 \n",
            "https://raw.githubusercontent.com/owner/repo/main/themes/night.json#L3" },
        { "https://GitHub.com/owner/repo/blob/dev/night.json", "https://raw.githubusercontent.com/owner/repo/dev/night.json" },
        { "https://github.com/owner/repo/blob/main", "https://github.com/owner/repo/blob/main" },
        { "https://github.com/owner/repo/tree/main/night.json", "https://github.com/owner/repo/tree/main/night.json" },
        { "https://github.com/owner/repo/Blob/main/night.json", "https://github.com/owner/repo/Blob/main/night.json" },
        { "https://www.github.com/owner/repo/blob/main/x.json", "https://www.github.com/owner/repo/blob/main/x.json" },
        { "https://gist.example.org/a/b/blob/c/d.json?x=1", "https://gist.example.org/a/b/blob/c/d.json?x=1" },
        { "HTTPS://github.com/o/r/blob/b/f.json", "https://raw.githubusercontent.com/o/r/b/f.json" },
        { "http://exa mple.com/theme.json", nullptr },
        { "https://[::1/theme.json", nullptr },
    };
    for (const auto& c : cases) {
        const auto url = VSCodeThemeInstaller::downloadURL(QString::fromLatin1(c.link));
        if (c.expected)
            EXPECT_EQ(url.value_or(QUrl()).toString(), QLatin1String(c.expected)) << c.link;
        else
            EXPECT_FALSE(url.has_value()) << c.link;
    }
}

TEST(VSCodeThemeInstaller, FailuresReadAsTheViewShowsThem)
{
    EXPECT_EQ(VSCodeThemeInstaller::message(InstallError::download(QStringLiteral("HTTP 404"))),
        QStringLiteral("Download failed: HTTP 404"));
    EXPECT_EQ(VSCodeThemeInstaller::message(InstallError::parse(EditorEngine::VSCodeThemeParseError::invalidJSON(QStringLiteral("x")))),
        QStringLiteral("Couldn't parse that as a VSCode theme."));
    EXPECT_EQ(VSCodeThemeInstaller::message(InstallError::emptyInput()), QStringLiteral("Nothing to install."));
    EXPECT_EQ(VSCodeThemeInstaller::message(InstallError::invalidURL()), QStringLiteral("That doesn't look like a valid URL."));
    EXPECT_EQ(VSCodeThemeInstaller::message(InstallError::storage(QStringLiteral("Disk full"))), QStringLiteral("Disk full"));
}

TEST_F(VSCodeThemeInstallerTest, PastedInputIsStoredTrimmedOrRefusedWithoutWritingAnything)
{
    EXPECT_EQ(install(QStringLiteral(" \n\t ")).error(), InstallError::emptyInput());
    // Without a scheme this is not taken for a link, so it fails as theme text.
    EXPECT_EQ(install(QStringLiteral("github.com/owner/repo/blob/main/x.json")).error().kind, InstallError::Kind::parse);
    EXPECT_EQ(install(QStringLiteral("http://exa mple.com/x.json")).error(), InstallError::invalidURL());
    EXPECT_EQ(install(QStringLiteral("{\"colors\": {}}")).error(),
        InstallError::parse(EditorEngine::VSCodeThemeParseError::missingColors()));
    // Checked once for the four refusals above: none wrote a file or reached the server.
    EXPECT_TRUE(files().isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());

    const auto installed = install(QStringLiteral("\n\n  ") + QString::fromUtf8(themeJson) + QStringLiteral("\n \n"));
    ASSERT_TRUE(installed.has_value());
    EXPECT_EQ(installed->slug, QStringLiteral("night-owl"));
    EXPECT_EQ(store.data(QStringLiteral("night-owl")), themeJson);
}

TEST_F(VSCodeThemeInstallerTest, LinksAreDownloadedFollowingRedirectsAndStoredAsReceived)
{
    // The leading comment and the CRLF would be lost if the theme were written out again from its
    // parsed form, so equality shows that the received bytes are kept.
    const QByteArray served = "// a comment\r\n" + themeJson;
    server.route("/theme.json", { 200, served });
    server.route("/moved", { 302, {}, { "Location: /theme.json" } });

    const auto direct = install(QStringLiteral("HTTP://127.0.0.1:%1/theme.json").arg(server.port()));
    ASSERT_TRUE(direct.has_value()) << qPrintable(VSCodeThemeInstaller::message(direct.error()));
    EXPECT_EQ(store.data(direct->slug), served);

    const auto redirected = install(server.url("/moved").toString());
    ASSERT_TRUE(redirected.has_value()) << qPrintable(VSCodeThemeInstaller::message(redirected.error()));
    // Both links end at the same theme and slug, so the second install replaces the first.
    EXPECT_EQ(store.themes().size(), 1);
}

TEST_F(VSCodeThemeInstallerTest, GitHubLinksGoToTheRawHostAndOtherPathsAsTheyAre)
{
    // Routes exist only for the expected paths, so a link that was wrongly rewritten, or wrongly
    // left alone, would get 404.
    server.route("/owner/repo/main/themes/owl.json", { 200, themeJson });
    server.route("/owner/repo/owl.json", { 200, themeJson });
    ASSERT_TRUE(install(QStringLiteral("https://github.com/owner/repo/blob/main/themes/owl.json?raw=true")).has_value());
    ASSERT_TRUE(install(QStringLiteral("https://github.com/owner/repo/owl.json")).has_value());
    EXPECT_EQ(server.requests(),
        (QList<QByteArray> { "raw.githubusercontent.com/owner/repo/main/themes/owl.json", "github.com/owner/repo/owl.json" }));
}

TEST_F(VSCodeThemeInstallerTest, FailedDownloadsStoreNothing)
{
    // Announces 41,943,040 bytes, sends only a few and stays open. The body does not complete, so
    // the refusal cannot wait for its end.
    server.route("/huge.json", { 200, "{\"name\": \"x\"", {}, 40 * 1024 * 1024 });
    server.route("/page.json", { 200, "<html>not a theme</html>" });

    EXPECT_EQ(install(server.url("/absent.json").toString()).error(), InstallError::download(QStringLiteral("HTTP 404")));
    EXPECT_EQ(install(server.url("/huge.json").toString()).error(), InstallError::download(QStringLiteral("File too large")));
    EXPECT_EQ(install(server.url("/page.json").toString()).error().kind, InstallError::Kind::parse);

    // Nothing is expected to listen on port 1, so the connection fails. The wording of the failure
    // may differ between systems, so only the kind and a non-empty message are checked.
    const auto refused = install(QStringLiteral("http://127.0.0.1:1/theme.json"));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind, InstallError::Kind::download);
    EXPECT_FALSE(refused.error().message.isEmpty());
    EXPECT_TRUE(files().isEmpty());
}
