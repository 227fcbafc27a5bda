/*
 * Checks how installed themes are kept on disk and found again: slugs made from names, the theme
 * files and index the store writes, and the resolver that turns a selection string into a theme.
 * Several checks look past the store that did the work, at raw file bytes or through a second
 * store on the same folder, so that they rest on the disk and not on memory. Several installs pass
 * "{}" as the bytes beside a separately parsed theme, which is enough where the stored text is not
 * under test.
 */
#include "EditorEngine/Themes/GitHubLightEditorTheme.h"
#include "EditorEngine/Themes/TokyoNightEditorTheme.h"
#include "EditorEngine/Themes/VSCodeThemeParser.h"
#include "EditorUI/Themes/EditorThemeResolver.h"
#include "EditorUI/Themes/InstalledVSCodeThemeStore.h"
#include "ThemeUITestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace EditorEngine;
using EditorUI::EditorThemeResolver;
using EditorUI::InstalledVSCodeTheme;
using EditorUI::InstalledVSCodeThemeStore;
using ThemeUITesting::FixedColorScheme;

namespace {

// Dereferences the parse result unchecked, so the name must fit a JSON string as it is and the
// background must be a colour the parser takes.
ParsedVSCodeTheme parsedNamed(const QString& name, const char* background = "#102030")
{
    return *VSCodeThemeParser::parse(
        QStringLiteral(R"({"name": "%1", "colors": {"editor.background": "%2"}})").arg(name, QLatin1String(background)));
}

// The marker keeps a missing file from looking like an empty one in a comparison.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Replaces an existing file but does not create folders, so the parent must exist. The file is
// closed, and so flushed, when the helper returns.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Zero point of installedAt, which the index stores as seconds from here.
const QDateTime referenceDate(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());

// The folder sits two levels below the temporary root and does not exist until something creates
// it. No store is shared, so a test picks when to open one and can prepare files first.
class InstalledVSCodeThemeStoreTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString folder = root.filePath(QStringLiteral("tolva/VSCodeThemes"));
};

} // namespace

TEST(InstalledVSCodeThemeSlug, KeepsLettersAndDigitsOfAnyScript)
{
    // Letters are lowered, each run of characters that are not kept becomes one hyphen, and
    // hyphens at the ends go: "  One Dark Pro (Flat) " gives one-dark-pro-flat and
    // "../../etc/passwd" gives etc-passwd. A combining accent stays with its letter, ½ is kept as
    // a number, and a name that leaves nothing becomes theme.
    const struct {
        const char* name;
        const char* slug;
    } cases[] = {
        { "Tokyo Night Storm", "tokyo-night-storm" },
        { "  One Dark Pro (Flat) ", "one-dark-pro-flat" },
        { "Café Noir 2", "café-noir-2" },
        { "Cafe\xCC\x81 ½", "cafe\xCC\x81-½" },
        { "***", "theme" },
        { "", "theme" },
        { "Ὀδύσσεια — Night", "ὀδύσσεια-night" },
        { "日本 テーマ", "日本-テーマ" },
        { "../../etc/passwd", "etc-passwd" },
        { "a\xE0\xB5\x8E/b", "a-b" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstalledVSCodeThemeStore::makeSlug(QString::fromUtf8(c.name)), QString::fromUtf8(c.slug)) << c.name;

    for (const char* valid : { "one-dark", "theme", "café-2" })
        EXPECT_TRUE(InstalledVSCodeThemeStore::isValidSlug(QString::fromUtf8(valid))) << valid;
    // Slugs name files in the folder, so separators and dots are refused, as are capitals, a
    // leading hyphen and a doubled hyphen, which makeSlug does not produce in the cases above.
    for (const char* invalid : { "", "../../x", "One", "-a", "a--b", "a.json", "a/b" })
        EXPECT_FALSE(InstalledVSCodeThemeStore::isValidSlug(QString::fromUtf8(invalid))) << invalid;
}

TEST_F(InstalledVSCodeThemeStoreTest, InstallWritesTheBytesAndACompactIndexThatANewStoreReadsBack)
{
    // 787,392,000,250 ms is 787392000.25 s, a fraction a double holds exactly, so the index text
    // is predictable and the time reads back equal, milliseconds included.
    const QDateTime at = referenceDate.addMSecs(787'392'000'250);
    const QByteArray bytes = "{\"name\": \"Tokyo Night\", \"colors\": {\"editor.background\": \"#1a1b26\"}}";
    {
        InstalledVSCodeThemeStore store(folder);
        EXPECT_FALSE(QFileInfo::exists(folder));
        QSignalSpy changed(&store, &InstalledVSCodeThemeStore::themesChanged);
        const auto entry = store.install(*VSCodeThemeParser::parse(bytes), bytes, at);
        ASSERT_TRUE(entry.has_value()) << qPrintable(entry.error());
        EXPECT_EQ(*entry, InstalledVSCodeTheme::make(QStringLiteral("tokyo-night"), QStringLiteral("Tokyo Night"),
                              EditorThemePaletteKind::dark, at));
        EXPECT_EQ(changed.size(), 1);
    }
    EXPECT_EQ(fileBytes(folder + QStringLiteral("/tokyo-night.json")), bytes);
    EXPECT_EQ(fileBytes(folder + QStringLiteral("/index.json")),
        QByteArray(R"([{"slug":"tokyo-night","name":"Tokyo Night","paletteKindRaw":"dark","installedAt":787392000.25}])"));

    InstalledVSCodeThemeStore reopened(folder);
    ASSERT_EQ(reopened.themes().size(), 1);
    EXPECT_EQ(reopened.themes()[0].installedAt, at);
    const auto theme = reopened.theme(QStringLiteral("tokyo-night"));
    ASSERT_TRUE(theme);
    EXPECT_EQ(theme->editorBackground(), QColor(0x1a, 0x1b, 0x26));
    EXPECT_EQ(reopened.data(QStringLiteral("tokyo-night")), bytes);
}

TEST_F(InstalledVSCodeThemeStoreTest, SameSlugReplacesAndTheListSortsCaseInsensitively)
{
    InstalledVSCodeThemeStore store(folder);
    const QDateTime early = QDateTime::currentDateTimeUtc();
    // Alpha and ALPHA! both give the slug alpha, so four installs leave three entries and the
    // later name stands.
    for (const char* name : { "gamma", "beta", "Alpha", "ALPHA!" })
        ASSERT_TRUE(store.install(parsedNamed(QString::fromLatin1(name)), "{}", early).has_value());
    QStringList names;
    for (const auto& theme : store.themes())
        names.append(theme.name);
    EXPECT_EQ(names, (QStringList { QStringLiteral("ALPHA!"), QStringLiteral("beta"), QStringLiteral("gamma") }));

    const QDateTime later = early.addSecs(60);
    // These bytes hold no colours, so the white background checked below can come only from the
    // parsed theme passed in, and it must displace the one from the earlier beta.
    ASSERT_TRUE(store.install(parsedNamed(QStringLiteral("Beta"), "#ffffff"), "{\"b\":1}", later).has_value());
    ASSERT_EQ(store.themes().size(), 3);
    EXPECT_EQ(store.themes()[1].name, QStringLiteral("Beta"));
    EXPECT_EQ(store.themes()[1].installedAt, later);
    EXPECT_EQ(store.theme(QStringLiteral("beta"))->editorBackground(), QColor(Qt::white));
    EXPECT_EQ(QDir(folder).entryList({ QStringLiteral("beta*") }, QDir::Files).size(), 1);
}

TEST_F(InstalledVSCodeThemeStoreTest, RemovedThemesAreForgottenAndFilesLoadWithoutAnIndexEntry)
{
    InstalledVSCodeThemeStore store(folder);
    ASSERT_TRUE(store.install(parsedNamed(QStringLiteral("Kept")), "{}", QDateTime::currentDateTimeUtc()).has_value());
    ASSERT_TRUE(store.theme(QStringLiteral("kept")));
    // Removal has to clear three places: the theme held in memory, its file and its index entry.
    // The index itself stays, as an empty array.
    store.remove(QStringLiteral("kept"));
    EXPECT_TRUE(store.themes().isEmpty());
    EXPECT_FALSE(store.theme(QStringLiteral("kept")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/kept.json")));
    EXPECT_EQ(fileBytes(folder + QStringLiteral("/index.json")), QByteArray("[]"));

    // A file without an entry still loads; a broken file loads as none and is tried again later.
    writeFile(folder + QStringLiteral("/loose.json"), ThemeUITesting::themeJson);
    EXPECT_TRUE(store.theme(QStringLiteral("loose")));
    writeFile(folder + QStringLiteral("/broken.json"), "{");
    EXPECT_FALSE(store.theme(QStringLiteral("broken")));
    writeFile(folder + QStringLiteral("/broken.json"), ThemeUITesting::themeJson);
    EXPECT_TRUE(store.theme(QStringLiteral("broken")));
}

TEST_F(InstalledVSCodeThemeStoreTest, AnUnreadableIndexStartsEmptyAndIsMovedAsideBeforeTheNextWrite)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray missingDate = R"([{"slug":"a","name":"A","paletteKindRaw":"dark"}])";
    writeFile(folder + QStringLiteral("/index.json"), missingDate);
    InstalledVSCodeThemeStore store(folder);
    EXPECT_TRUE(store.themes().isEmpty());

    // This is the first write since the index was refused, so the old bytes must be set aside
    // before it and not overwritten.
    ASSERT_TRUE(store.install(parsedNamed(QStringLiteral("New")), "{}", QDateTime::currentDateTimeUtc()).has_value());
    const QStringList aside = QDir(folder).entryList({ QStringLiteral("index.json.bad*") }, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(fileBytes(folder + QLatin1Char('/') + aside[0]), missingDate);
    EXPECT_EQ(InstalledVSCodeThemeStore(folder).themes().size(), 1);
}

TEST_F(InstalledVSCodeThemeStoreTest, ResolvingFallsBackToTheSystemPairAndNeverLeavesTheFolder)
{
    InstalledVSCodeThemeStore store(folder);
    ASSERT_TRUE(store.install(parsedNamed(QStringLiteral("Mine"), "#123456"), "{}", QDateTime::currentDateTimeUtc()).has_value());
    // A valid theme just outside the folder, named by a selection that climbs out.
    writeFile(root.filePath(QStringLiteral("tolva/outside.json")), ThemeUITesting::themeJson);

    FixedColorScheme scheme(ColorScheme::dark);
    const auto tokyo = TokyoNightEditorTheme().themeSignature();
    // Compares themes by signature, since resolve hands back a theme object. With no scheme
    // argument the application's own decides, pinned to dark above.
    const auto signatureOf = [&](const char* raw, std::optional<ColorScheme> colorScheme) {
        return EditorThemeResolver::resolve(QString::fromLatin1(raw), colorScheme, store)->themeSignature();
    };
    EXPECT_EQ(signatureOf("vscode:gone", ColorScheme::dark), tokyo);
    EXPECT_EQ(signatureOf("vscode:../outside", std::nullopt), tokyo);
    EXPECT_EQ(signatureOf("tokyoNight", ColorScheme::light), tokyo);
    EXPECT_EQ(EditorThemeResolver::resolve(QStringLiteral("vscode:mine"), ColorScheme::light, store)->editorBackground(),
        QColor(0x12, 0x34, 0x56));
    scheme.set(ColorScheme::light);
    EXPECT_EQ(signatureOf("vscode:gone", ColorScheme::light), GitHubLightEditorTheme().themeSignature());

    // The climbing name has to be refused here too, or a file outside the folder would be deleted.
    store.remove(QStringLiteral("../outside"));
    EXPECT_TRUE(QFileInfo::exists(root.filePath(QStringLiteral("tolva/outside.json"))));
}
