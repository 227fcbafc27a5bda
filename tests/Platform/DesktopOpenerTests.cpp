// A URL handed to the desktop's opener: a script stands in for xdg-open, records what it was
// given, and fails the way xdg-open fails; the reason reaches the caller.
#include "Platform/DesktopOpener.h"

#include "EventLoopTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

using Platform::DesktopOpener;
using ::Testing::processEventsUntil;

// The folder is created anew for each test, but the record in it outlasts a single call: the
// success wait in openWith is met by any non-empty record, while a failing run waits for its
// reason instead. Put a run that should succeed before others in the same test.
class Opener : public ::testing::Test {
protected:
    // An opener that writes its arguments to "given" and then runs `body`.
    QString opener(const QByteArray& body) const
    {
        const QString path = folder.filePath("xdg-open");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The quoted "$@" prints one line per argument, so an address split at its space would
        // show as two lines. The body runs in the same shell, so its $1 is still the address and
        // its exit code is the script's.
        file.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + folder.filePath("given").toUtf8() + "'\n" + body + "\n");
        // Closing flushes the text, and Linux refuses to run a file that is still open for
        // writing.
        file.close();
        file.setPermissions(file.permissions() | QFile::ExeOwner);
        return path;
    }
    QByteArray given() const
    {
        QFile file(folder.filePath("given"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Opens and waits until the opener has run (and failed, when it fails).
    std::optional<QString> openWith(const QString& program, bool fails)
    {
        std::optional<QString> reason;
        // The callback writes to a local, so the wait below has to happen before this method
        // returns.
        DesktopOpener::open(url, [&](const QString& why) { reason = why; }, {}, program);
        EXPECT_TRUE(processEventsUntil([&] { return fails ? reason.has_value() : !given().isEmpty(); }));
        return reason;
    }

    QTemporaryDir folder;
    const QUrl url { QStringLiteral("https://example.test/a b?q=1") };
};

TEST_F(Opener, TheOpenerGetsTheAddressAndItsFailureSaysWhy)
{
    EXPECT_EQ(openWith(opener("exit 0"), false), std::nullopt);
    EXPECT_EQ(given(), "https://example.test/a%20b?q=1\n") << "one argument, encoded";

    // The exit code picks the opening sentence and the last non-blank line of error output follows
    // it: with exit 4, "first" and the trailing empty line are dropped. Exit 9 has no sentence of
    // its own, so the error line stands alone, or the code is named when there is none.
    const struct {
        const char* body;
        const char* reason;
    } failures[] = {
        { "echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3",
            "No program to open it was found. xdg-open: no method available for opening 'https://example.test/a%20b?q=1'" },
        { "echo 'first' >&2; echo 'gio: Operation not supported' >&2; echo >&2; exit 4",
            "The program that opens it failed. gio: Operation not supported" },
        { "exit 3", "No program to open it was found." },
        { "echo 'odd failure' >&2; exit 9", "odd failure" },
        { "exit 9", "xdg-open failed with exit code 9." },
        { "kill -9 $$", "xdg-open stopped unexpectedly." },
    };
    for (const auto& failure : failures)
        EXPECT_EQ(openWith(opener(failure.body), true), QString::fromUtf8(failure.reason)) << failure.body;
}

TEST_F(Opener, WithoutXdgOpenTheFallbackOpensOrTheUserHearsWhy)
{
    std::optional<QUrl> fellBack;
    std::optional<QString> reason;
    const auto fail = [&](const QString& why) { reason = why; };
    const auto opens = [&](const QUrl& address) {
        fellBack = address;
        return true;
    };
    // An empty program name stands for no xdg-open; the fallback answers within the call, so no
    // event loop is needed before the checks.
    DesktopOpener::open(url, fail, opens, QString());
    EXPECT_EQ(fellBack, url);
    EXPECT_EQ(reason, std::nullopt);

    DesktopOpener::open(url, fail, [](const QUrl&) { return false; }, QString());
    EXPECT_EQ(reason, QStringLiteral("xdg-open is not installed."));

    // An opener that cannot be started.
    reason.reset();
    // The reason was cleared first, or the previous one would end the wait below at once.
    DesktopOpener::open(url, fail, {}, folder.filePath("missing/xdg-open"));
    ASSERT_TRUE(processEventsUntil([&] { return reason.has_value(); }));
    EXPECT_TRUE(reason->startsWith(QStringLiteral("xdg-open could not be started: "))) << reason->toStdString();
}

} // namespace
