// The release feed read from files: a newer release, the same one, and feeds that are broken,
// too large, or point at a plain-text page. No network: file feeds only.
#include "../EventLoopTestSupport.h"
#include "OstrelDirectUpdates/FeedUpdateFramework.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace OstrelDirectUpdates {
namespace {

// Turns each delegate call into one line of text, so a test can compare a whole outcome at once.
// The tests write a feed to a temporary folder, start a framework on it, ask for a check and run
// the event loop until a line arrives. The delegate has to be set before the check, since the
// result comes back through it later. Version comparison is also tested directly.
struct Recorder : DirectUpdateFramework::Delegate {
    QStringList events;
    void updateFound(const DirectUpdateFramework::Update& update, bool user) override
    {
        events.append(QStringLiteral("found %1 %2 %3").arg(update.displayVersion, update.releasePage.toString(), user ? "user" : "background"));
    }
    void noUpdateFound(bool user) override { events.append(user ? QStringLiteral("none user") : QStringLiteral("none background")); }
    void checkFailed(const QString& message) override { events.append(QStringLiteral("failed ") + message); }
};

TEST(FeedUpdateFramework, ReadsAFileFeedAndReportsWhatItHolds)
{
    QTemporaryDir folder;
    // Valid JSON with a newer version and an https page, so only its size can refuse it: 70000
    // bytes of notes exceed 64 KiB, which is 65536.
    const QByteArray large = "{\"version\": \"9.0\", \"url\": \"https://example.org/\", \"notes\": \"" + QByteArray(70000, 'x') + "\"}";
    const std::pair<QByteArray, QString> rows[] {
        { R"({"version": "1.10.0", "url": "https://example.org/r/1.10.0"})", "found 1.10.0 https://example.org/r/1.10.0 user" },
        { R"({"version": "1.9", "url": "https://example.org/r/1.9"})", "none user" },
        { R"({"version": "1.9.0.0", "url": "https://example.org/"})", "none user" },
        { "not json", "failed The update feed is not a JSON object." },
        { R"({"version": "2.0"})", "failed The update feed names no version and release page." },
        { R"({"version": "2.0", "url": "http://example.org/"})", "failed The update feed's release page is not an https address." },
        { R"({"version": "latest", "url": "https://example.org/"})", "failed The update feed's version \"latest\" is not a version number." },
        { large, "failed The update feed is larger than 64 KiB." },
    };
    for (const auto& [bytes, expected] : rows) {
        SCOPED_TRACE(expected.toStdString());
        QFile file(folder.filePath(QStringLiteral("feed.json")));
        // Each row reuses the same file name, so the previous feed is cut away first.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // Closing flushes the bytes to disk before the framework reads them.
        file.close();
        FeedUpdateFramework framework(QUrl::fromLocalFile(file.fileName()), QStringLiteral("1.9"));
        Recorder recorder;
        framework.setDelegate(&recorder);
        ASSERT_TRUE(framework.start());
        framework.check(true);
        // The check only begins here. Its result arrives through the event loop, so the session is
        // still open when check() returns.
        EXPECT_TRUE(framework.sessionInProgress());
        ASSERT_TRUE(Testing::processEventsUntil([&] { return !recorder.events.isEmpty(); }));
        // Comparing the whole list also catches a check that has reported twice.
        EXPECT_EQ(recorder.events, QStringList { expected });
        EXPECT_FALSE(framework.sessionInProgress());
    }
}

TEST(FeedUpdateFramework, OnlyAnHttpsOrFileFeedStartsAndAMissingFileFails)
{
    // Each of these is refused by start() itself, before any check.
    for (const char* address : { "http://example.org/feed.json", "ftp://example.org/feed", "" }) {
        FeedUpdateFramework framework { QUrl(QString::fromUtf8(address)), QStringLiteral("1.0") };
        EXPECT_EQ(framework.start(), std::unexpected(QStringLiteral("The update feed must be an https address."))) << address;
    }
    QTemporaryDir folder;
    // Starting looks at the kind of address, not at whether the file exists, so a missing file
    // shows up only as a failed check.
    FeedUpdateFramework framework { QUrl::fromLocalFile(folder.filePath(QStringLiteral("missing.json"))), QStringLiteral("1.0") };
    Recorder recorder;
    framework.setDelegate(&recorder);
    ASSERT_TRUE(framework.start());
    framework.check(false);
    ASSERT_TRUE(Testing::processEventsUntil([&] { return !recorder.events.isEmpty(); }));
    // Compares the beginning only; the text after it is left open.
    EXPECT_TRUE(recorder.events.front().startsWith(u"failed The update feed could not be read")) << recorder.events.front().toStdString();
}

TEST(FeedUpdateFramework, VersionsCompareByNumericComponents)
{
    // The result is 1, 0 or -1 for newer, equal or older. As text "1.10" would sort before "1.9";
    // as numbers 10 beats 9.
    EXPECT_EQ(FeedUpdateFramework::compareVersions(QStringLiteral("1.10"), QStringLiteral("1.9")), 1);
    EXPECT_EQ(FeedUpdateFramework::compareVersions(QStringLiteral("2"), QStringLiteral("2.0.0")), 0);
    // The leading "v" is skipped, and then 9 is less than 10 in the second part.
    EXPECT_EQ(FeedUpdateFramework::compareVersions(QStringLiteral("v0.9.1"), QStringLiteral("0.10")), -1);
    // Text that is not a version gives no result at all, which keeps it apart from 0 for equal
    // versions.
    EXPECT_EQ(FeedUpdateFramework::compareVersions(QStringLiteral("beta"), QStringLiteral("1")), std::nullopt);
}

} // namespace
} // namespace OstrelDirectUpdates
