// What the desktop is asked to open.
#include "Kavrello/Desktop/KavrelloExternalOpener.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

// The function that would open an address is passed in as a recorder, so no desktop application
// starts and the test can count what got through.
TEST(KavrelloExternalOpener, OpensOnlyWebPagesAndExistingLocalFolders)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QList<QUrl> opened;
    // The recorder answers true each time, so a false result below comes from the opener's own
    // check and not from the callback.
    const KavrelloExternalOpener::Open record = [&](const QUrl& url) {
        opened.append(url);
        return true;
    };
    EXPECT_TRUE(KavrelloExternalOpener::openWebAddress(QUrl(QStringLiteral("https://github.com/o/r/pull/7")), record));
    // QUrl lower-cases the scheme while parsing, so capitals must not lead to a refusal.
    EXPECT_TRUE(KavrelloExternalOpener::openWebAddress(QUrl(QStringLiteral("HTTP://example.com")), record));
    // The last two fail for other reasons than a foreign scheme: one has no host, the other has no
    // scheme at all.
    for (const char* refused : { "file:///etc/passwd", "javascript:alert(1)", "vscode://x", "ssh://host/repo", "https://", "not a url" })
        EXPECT_FALSE(KavrelloExternalOpener::openWebAddress(QUrl(QString::fromUtf8(refused)), record)) << refused;
    EXPECT_TRUE(KavrelloExternalOpener::openFolder(QUrl::fromLocalFile(folder.path()), record));
    EXPECT_FALSE(KavrelloExternalOpener::openFolder(QUrl::fromLocalFile(folder.filePath(QStringLiteral("missing"))), record));
    EXPECT_FALSE(KavrelloExternalOpener::openFolder(QUrl(QStringLiteral("https://example.com/")), record));
    QFile file(folder.filePath(QStringLiteral("tool.sh")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(KavrelloExternalOpener::openFolder(QUrl::fromLocalFile(file.fileName()), record)) << "a file is no folder";
    // Two web addresses and one folder. A refusal that still called the recorder would raise this
    // number.
    EXPECT_EQ(opened.size(), 3);
}

} // namespace
} // namespace Kavrello
