/*
 * Checks how clipboard content becomes terminal input, in two stages. The resolver turns mime data
 * into an optional string: the quoted paths of copied files first, else the path of a picture
 * saved through its image store, else no value, which leaves the paste to plain text.
 * TerminalPastePlan takes that optional together with the text and three flags and picks an
 * action. An empty string is not the same as no value: it means the paste is dealt with and
 * nothing is typed.
 */
#include "Terminal/TerminalClipboardImageStore.h"
#include "Terminal/TerminalPasteboardPayloadResolver.h"
#include "Terminal/TerminalPastePlan.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

using Terminal::TerminalClipboardImageStore;
using Terminal::TerminalPasteboardPayloadResolver;

namespace {

struct Pasteboard : ::testing::Test {
    QTemporaryDir folder;
    int uuids = 0;
    TerminalPasteboardPayloadResolver resolver;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The folder does not exist yet; the first save has to make it. The counter changes only
        // the last UUID digit, so the group 1F3A9C0B used in file names is the same on each call,
        // and from the tenth call on the text would have one digit too many for a UUID.
        resolver.imageStore = { folder.filePath("cache/tolva/ClipboardImages"),
            [] { return QDateTime(QDate(2026, 12, 12), QTime(13, 42, 0), Qt::UTC); },
            [this] { return QUuid::fromString(QStringLiteral("{1f3a9c0b-0000-4000-8000-00000000000%1}").arg(++uuids)); } };
    }

    static QImage picture()
    {
        QImage image(4, 3, QImage::Format_ARGB32);
        image.fill(Qt::red);
        return image;
    }
};

TEST_F(Pasteboard, QuotesPathsSoAShellReadsThemBack)
{
    // Inside single quotes only the quote itself needs care: it's becomes 'it'\''s', which closes
    // the quotes, adds an escaped quote and opens them again. The third path also has a .. segment
    // that must be cleaned away.
    const QList<QUrl> urls { QUrl::fromLocalFile("/tmp/a b.txt"), QUrl::fromLocalFile("/tmp/it's.png"),
        QUrl::fromLocalFile("/tmp/x/../$(rm -rf ~)`y`") };
    const QString quoted = TerminalPasteboardPayloadResolver::quotedPaths(urls);
    EXPECT_EQ(quoted, QStringLiteral("'/tmp/a b.txt' '/tmp/it'\\''s.png' '/tmp/$(rm -rf ~)`y`'"));
    QProcess shell;
    shell.start("/bin/sh", { "-c", "printf '%s\\n' " + quoted });
    ASSERT_TRUE(shell.waitForFinished());
    EXPECT_EQ(shell.readAllStandardOutput(), QByteArray("/tmp/a b.txt\n/tmp/it's.png\n/tmp/$(rm -rf ~)`y`\n"));
}

TEST_F(Pasteboard, NeverTypesAPathHoldingAControlCharacter)
{
    // ESC [201~ ends a bracketed paste. Inside a typed path it would close the paste early, and
    // what follows would count as keys.
    const QString escape = QStringLiteral("/tmp/a\x1b[201~\x03x\n.txt");
    const QString del = QStringLiteral("/tmp/b") + QChar(0x7F);
    // 0x9B is the one-character form of ESC [. It is joined on separately because in a single
    // literal the digits 201 would be read as part of the hex escape.
    const QString c1 = QStringLiteral("/tmp/c") + QChar(0x9B) + QStringLiteral("201~");
    const QList<QUrl> urls { QUrl::fromLocalFile(escape), QUrl::fromLocalFile("/tmp/ok"), QUrl::fromLocalFile(del),
        QUrl::fromLocalFile(c1) };
    EXPECT_EQ(TerminalPasteboardPayloadResolver::quotedPaths(urls), QStringLiteral("'/tmp/ok'"));

    QMimeData onlyBad;
    onlyBad.setUrls({ QUrl::fromLocalFile(escape) });
    onlyBad.setText("fallback text");
    const auto payload = resolver.payload(onlyBad);
    ASSERT_TRUE(payload) << "files were there: the paste is handled";
    EXPECT_TRUE(payload->isEmpty()) << "and nothing is typed";
}

TEST_F(Pasteboard, FilesComeFirstInOrderWithoutDuplicates)
{
    QMimeData data;
    // The web URL is no local file and drops out. /w/./two is cleaned to /w/two before comparing,
    // so the same path in the list below is a duplicate.
    data.setUrls({ QUrl::fromLocalFile("/w/one"), QUrl("https://example.com/x"), QUrl::fromLocalFile("/w/./two") });
    data.setData("x-special/gnome-copied-files", "copy\nfile:///w/two\nfile:///w/three%20x\n");
    data.setImageData(picture());
    EXPECT_EQ(resolver.payload(data), QStringLiteral("'/w/one' '/w/two' '/w/three x'"));
    EXPECT_FALSE(QDir(resolver.imageStore.directory).exists()) << "the picture is not saved";

    QMimeData legacyOnly;
    legacyOnly.setData("x-special/gnome-copied-files", "cut\nfile:///w/a\n");
    EXPECT_EQ(resolver.payload(legacyOnly), QStringLiteral("'/w/a'"));
}

TEST_F(Pasteboard, SavesAPictureAsAPrivatePngAndTypesItsPath)
{
    QMimeData data;
    data.setImageData(picture());
    data.setText("the copied text");
    const auto first = resolver.payload(data);
    const QString dir = resolver.imageStore.directory;
    // The name joins the fixed clock's time, without colons, and the first UUID group in upper
    // case.
    EXPECT_EQ(first, "'" + dir + "/clipboard-image-2026-12-12T134200-1F3A9C0B.png'");
    const QString file = dir + "/clipboard-image-2026-12-12T134200-1F3A9C0B.png";
    EXPECT_EQ(QImage(file).size(), QSize(4, 3));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A second paste gets a file of its own.
    resolver.imageStore.makeUUID = [] { return QUuid::fromString(QStringLiteral("{abcdef01-0000-4000-8000-000000000000}")); };
    // The clock stands still, so only the new UUID group keeps this name apart from the first.
    EXPECT_EQ(resolver.payload(data), "'" + dir + "/clipboard-image-2026-12-12T134200-ABCDEF01.png'");
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 2);

    QMimeData text;
    text.setText("only text");
    EXPECT_FALSE(resolver.payload(text));
}

TEST_F(Pasteboard, FallsBackToTextWhenTheFolderCannotBeMade)
{
    // A plain file sits where the store needs a folder, so making cache/tolva fails whatever
    // rights the user has.
    QFile blocker(folder.filePath("cache"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QMimeData data;
    data.setImageData(picture());
    EXPECT_FALSE(resolver.payload(data));
    EXPECT_FALSE(resolver.imageStore.store("png"));
}

} // namespace

namespace {

using Terminal::TerminalPastePlan;
using Action = TerminalPastePlan::Action;

TEST(TerminalPastePlan, CountsLinesAsAUserDoes)
{
    // CR LF is one break but LF CR is two: "a\n\rb" holds a, an empty line and b, hence 3. Empty
    // text still counts as one line.
    const std::vector<std::pair<QString, int>> cases {
        { "one line", 1 },
        { "a\nb", 2 },
        { "a\r\nb", 2 },
        { "a\rb", 2 },
        // A final line break ends the last line.
        { "a\nb\nc\n", 3 },
        { "a\r\n", 1 },
        { "a\r", 1 },
        { "a\n\n", 2 },
        { "\n", 1 },
        { "a\n\rb", 3 },
        { "a\r\rb\n\nc", 5 },
        { "", 1 },
    };
    for (const auto& [text, lines] : cases)
        EXPECT_EQ(TerminalPastePlan::lineCount(text), lines) << text.toStdString();
}

// The three flags after the payload are, in order: confirmation switched off, bracketed paste
// active, and someone there to ask.
TEST(TerminalPastePlan, DecidesBetweenPathsConfirmationAndTheEnginesPaste)
{
    // Files or a picture: their paths are typed, never confirmed; none typable: nothing at all.
    EXPECT_EQ(TerminalPastePlan::make(QString("'/a' '/b'"), false, false, true, QString("x\ny")),
        (TerminalPastePlan { Action::typePayload, "'/a' '/b'", 1 }));
    // QString() gives an optional that holds empty text, unlike std::nullopt, so the text x, y is
    // not used as a fallback.
    EXPECT_EQ(TerminalPastePlan::make(QString(), false, false, true, QString("x\ny")).action, Action::nothing);
    // Text with CR LF line ends asks like text with LF ends.
    EXPECT_EQ(TerminalPastePlan::make(std::nullopt, false, false, true, QString("ls\r\nrm -rf x\r\n")),
        (TerminalPastePlan { Action::confirm, "ls\r\nrm -rf x\r\n", 2 }));
    EXPECT_EQ(TerminalPastePlan::make(std::nullopt, false, false, true, QString("ls")).action, Action::enginePaste);
    // One line with its line break still runs at once: asked too.
    EXPECT_EQ(TerminalPastePlan::make(std::nullopt, false, false, true, QString("rm -rf x\n")),
        (TerminalPastePlan { Action::confirm, "rm -rf x\n", 1 }));
    // Switched off, bracketed (the shell sees a paste), or no one to ask: the engine pastes.
    EXPECT_EQ(TerminalPastePlan::make(std::nullopt, true, false, true, QString("a\nb")).action, Action::enginePaste);
    EXPECT_EQ(TerminalPastePlan::make(std::nullopt, false, true, true, QString("a\nb")).action, Action::enginePaste);
    EXPECT_EQ(TerminalPastePlan::make(std::nullopt, false, false, false, QString("a\nb")).action, Action::enginePaste);

    EXPECT_EQ(TerminalPastePlan::bytesToSend("'/a b'", true), QByteArray("\x1b[200~'/a b'\x1b[201~"));
    EXPECT_EQ(TerminalPastePlan::bytesToSend("'/a b'", false), QByteArray("'/a b'"));
}

} // namespace
