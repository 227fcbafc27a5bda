/*
 * Pins how setting texts become JSON values, when those values apply to a launch, and which theme
 * files end up in its workspace. The settings tests work on values in memory. The seeding tests
 * run on a temporary folder and judge seedThemeFixtures by what it leaves on disk, once over an
 * old file and once where the target folder cannot exist.
 */
#include "Kavrello/Automation/InterfaceTestSetUp.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

TEST(InterfaceTestSetUp, SettingTextsTakeTheirTypes)
{
    struct Case {
        const char* text;
        QJsonValue value;
    };
    // 9223372036854775807 is 2^63 - 1, the last value a signed 64-bit integer holds. 0x1p3 is a
    // hexadecimal float, 1 times 2 to the power 3, hence 8. 1e999 is well formed but overflows a
    // double to infinity, so it stays text like inf itself.
    const Case cases[] = {
        { "TRUE", true },
        { "False", false },
        { "42", 42 },
        { "-7", -7 },
        { "+5", 5 },
        { "9223372036854775807", qint64(9223372036854775807LL) },
        // Too large for 64 bits: read as a number still.
        { "9223372036854775808", 9223372036854775808.0 },
        { "2.5", 2.5 },
        { "-1e3", -1000.0 },
        { "0x1p3", 8.0 },
        // A leading blank, a trailing one, anything after the number: text.
        { " 42", QStringLiteral(" 42") },
        { " 2.5", QStringLiteral(" 2.5") },
        { "2.5 ", QStringLiteral("2.5 ") },
        { "12abc", QStringLiteral("12abc") },
        { "", QString() },
        // JSON holds no such numbers.
        { "nan", QStringLiteral("nan") },
        { "inf", QStringLiteral("inf") },
        { "-Infinity", QStringLiteral("-Infinity") },
        { "1e999", QStringLiteral("1e999") },
        { "JetBrains Mono", QStringLiteral("JetBrains Mono") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseInterfaceTestSettingValue(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(InterfaceTestSetUp, TheLaunchsSettingsGoOverTheDefaultsOnInterfaceTestLaunchesOnly)
{
    KavrelloLaunchConfiguration configuration;
    configuration.uiTestSettings.insert(QStringLiteral("tolva.sidebar.alwaysCompact"), QStringLiteral("TRUE"));
    configuration.uiTestSettings.insert(QStringLiteral("tolva.terminal.scrollbackLines"), QStringLiteral("700"));
    // Settings alone have no effect: until a flag marks the launch as an interface test, the
    // result is empty, without even the default.
    EXPECT_TRUE(interfaceTestSettings(configuration).isEmpty());
    configuration.isGitDiffUITest = true;
    EXPECT_EQ(interfaceTestSettings(configuration),
        (QJsonObject { { "tolva.sidebar.alwaysCompact", true }, { "tolva.terminal.scrollbackLines", 700 } }));
    // With the launch's own settings gone, the default false shows through where TRUE had replaced
    // it.
    configuration.uiTestSettings.clear();
    EXPECT_EQ(interfaceTestSettings(configuration), (QJsonObject { { "tolva.sidebar.alwaysCompact", false } }));
}

// A file that cannot be opened reads as empty, so a fixture that was not written shows up as a
// wrong size in the caller.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(InterfaceTestSetUp, TheThemeFixturesAreWrittenByteForByteOverWhatWasThere)
{
    QTemporaryDir workspace;
    const QString fixtures = workspace.path() + QStringLiteral("/Fixtures");
    ASSERT_TRUE(QDir().mkpath(fixtures));
    {
        QFile stale(fixtures + QStringLiteral("/ImportableTheme.json"));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        // Far longer than the 287 bytes that replace it: a write that did not truncate would leave
        // a tail of x and a size of 4000. The end of the block closes the file, so these bytes are
        // on disk before seeding starts.
        stale.write(QByteArray(4000, 'x'));
    }
    seedThemeFixtures(workspace.path());

    const QByteArray theme = contents(fixtures + QStringLiteral("/ImportableTheme.json"));
    const QByteArray broken = contents(fixtures + QStringLiteral("/ImportableThemeBroken.json"));
    const QByteArray preset = contents(fixtures + QStringLiteral("/ImportableTheme.itermcolors"));
    EXPECT_EQ(theme.size(), 287);
    EXPECT_EQ(broken.size(), 36);
    EXPECT_EQ(preset.size(), 615);
    // One digest covers all three files in this order, and the sizes above fix where each ends.
    // Changing a single byte of a fixture means updating the digest, and the size if the length
    // changes.
    EXPECT_EQ(QCryptographicHash::hash(theme + broken + preset, QCryptographicHash::Sha256).toHex(),
        "0c15e4c26b11207a12840e2f8f028bef7ec5468b3081f46e5086e2f45b078c3c");

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(theme, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(document.object().value("name").toString(), "UITest Imported");
    EXPECT_EQ(document.object().value("tokenColors").toArray().at(0).toObject().value("settings").toObject().value("foreground"), "#7F9F7F");
    QJsonDocument::fromJson(broken, &error);
    EXPECT_NE(error.error, QJsonParseError::NoError) << "the broken one stays broken";
    // This prefix is 36 bytes, the whole file by the size checked above: the object breaks off
    // where the value of colors would begin.
    EXPECT_TRUE(broken.startsWith("{ \"name\": \"Broken Theme\", \"colors\": "));

    QXmlStreamReader xml(preset);
    QStringList reals;
    while (!xml.atEnd()) {
        // readElementText also consumes the end tag, so the loop goes on behind the element. The
        // numbers are compared as text and in document order.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("real"))
            reals << xml.readElementText();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(reals, (QStringList { "0.0627", "0.1255", "0.1882", "0.8784", "0.8784", "0.8784" }));
    EXPECT_FALSE(preset.endsWith('\n'));
}

TEST(InterfaceTestSetUp, AWorkspaceWhoseFixturesFolderCannotBeMadeGetsNoFiles)
{
    QTemporaryDir workspace;
    // A plain file takes the name the folder needs, so making the folder fails whatever rights the
    // test runs with.
    QFile blocker(workspace.path() + QStringLiteral("/Fixtures"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    seedThemeFixtures(workspace.path());
    EXPECT_EQ(QDir(workspace.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList { "Fixtures" });
    EXPECT_EQ(blocker.size(), 0);
}

} // namespace
} // namespace Kavrello
