/*
 * Tests importing, listing, selecting and deleting terminal themes, and the colour profile that
 * results from a selection. Each test gets a fresh temporary folder with a settings file and a
 * theme store that uses it. Presets come from the fixture folder or are altered copies written for
 * a single case. The import turns a preset into a JSON file named after it, and the selection is
 * kept separately in the settings, so the two can disagree and the tests cover that.
 */
#include "Settings/SettingsStore.h"
#include "Terminal/TerminalThemeStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using Terminal::TerminalThemeError;
using Terminal::TerminalThemeStore;
using Kind = TerminalThemeError::Kind;

namespace {

const QString fixtures = QStringLiteral(TERMINAL_TEST_FIXTURES);

// The theme store works on the settings object it is given, so settings is declared first and
// destroyed last. SetUp() likewise has to create it first.
struct ThemeStore : ::testing::Test {
    QTemporaryDir folder;
    std::unique_ptr<Settings::SettingsStore> settings;
    std::unique_ptr<TerminalThemeStore> store;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        settings = std::make_unique<Settings::SettingsStore>(folder.filePath("settings.json"));
        store = std::make_unique<TerminalThemeStore>(folder.filePath("data/tolva/TerminalThemes"), *settings);
    }

    QString preset(const char* name) const { return fixtures + "/" + QString::fromUtf8(name); }

    // Uses EXPECT_TRUE because the fatal ASSERT macros need a function that returns void. The file
    // is closed, and its data flushed, when the function returns, so callers can import the path
    // at once.
    QString writePreset(const QString& name, const QByteArray& xml) const
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml);
        return path;
    }
};

TEST_F(ThemeStore, ImportsAnXmlPresetIntoCompactJson)
{
    const auto name = store->importITermColors(preset("Night Owl.itermcolors"));
    ASSERT_TRUE(name) << name.error().message().toStdString();
    EXPECT_EQ(*name, QStringLiteral("Night Owl"));

    QFile file(folder.filePath("data/tolva/TerminalThemes/Night Owl.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray json = file.readAll();
    EXPECT_FALSE(json.contains('\n')) << "compact";
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    // QJsonObject returns its keys sorted, so the list does not depend on the order in which they
    // were written.
    EXPECT_EQ(object.keys(), (QStringList { "ansi", "background", "caret", "caretText", "foreground", "name" }));

    const auto theme = store->storedTheme(*name);
    ASSERT_TRUE(theme);
    EXPECT_EQ(theme->name, QStringLiteral("Night Owl"));
    ASSERT_EQ(theme->ansi.size(), 16u);
    // Components from 0 to 1 are multiplied by 255 and cut off, not rounded: 0.999 gives 254.745
    // and so 254. Values outside the range are clamped first.
    EXPECT_EQ(theme->ansi[0], (TerminalThemeStore::StoredColor { 0, 127, 255 }));
    EXPECT_EQ(theme->ansi[15], (TerminalThemeStore::StoredColor { 255, 127, 0 }));
    EXPECT_EQ(theme->foreground, (TerminalThemeStore::StoredColor { 229, 229, 229 }));
    // 1.2 → 255, −0.1 → 0, 0.999 → 254.
    EXPECT_EQ(theme->caret, (TerminalThemeStore::StoredColor { 255, 0, 254 }));
    // Foreground and background as palette numbers, where 15 is bright white and 0 is black. A
    // light text on a dark background gives "15;0"; the light Paper theme in the next test gives
    // "0;15".
    EXPECT_EQ(theme->colorFGBG(), QStringLiteral("15;0"));
    EXPECT_FALSE(store->selectedThemeName()) << "importing does not select";
}

TEST_F(ThemeStore, ImportsABinaryPresetWithDefaultCaretColours)
{
    const auto name = store->importITermColors(preset("Paper.itermcolors"));
    ASSERT_TRUE(name) << name.error().message().toStdString();
    const auto theme = store->storedTheme(*name);
    ASSERT_TRUE(theme);
    // A preset without caret colours still yields a complete theme: the caret takes the text
    // colour and the text under it the background colour, so it stays readable.
    EXPECT_EQ(theme->caret, theme->foreground);
    EXPECT_EQ(theme->caretText, theme->background);
    EXPECT_EQ(theme->ansi[3], (TerminalThemeStore::StoredColor { 255, 0, 0 })) << "integer components count";
    EXPECT_EQ(theme->colorFGBG(), QStringLiteral("0;15"));

    // Importing the same name again replaces the stored theme.
    QFile::copy(preset("Night Owl.itermcolors"), folder.filePath("Paper.itermcolors"));
    ASSERT_TRUE(store->importITermColors(folder.filePath("Paper.itermcolors")));
    // The theme's name comes from the file name, so this copy lands on the stored "Paper". The
    // caret is now Night Owl's, which shows that the old entry was replaced.
    EXPECT_EQ(store->storedTheme("Paper")->caret, (TerminalThemeStore::StoredColor { 255, 0, 254 }));
}

// Each failure has its own kind, and the messages are compared word for word because they are
// meant to be shown to the user.
TEST_F(ThemeStore, ReportsTheThreeFailuresVerbatimAndWritesNothing)
{
    struct Case {
        QString path;
        Kind kind;
        QString message;
    };
    QFile night(preset("Night Owl.itermcolors"));
    ASSERT_TRUE(night.open(QIODevice::ReadOnly));
    QByteArray xml = night.readAll();
    // The first number in the file is Ansi 0's blue component.
    const qsizetype real = xml.indexOf("<real>");
    // Replaces the opening tag and the number but leaves the closing tag, so the file is still
    // well-formed and fails on the value alone.
    xml.replace(real, xml.indexOf("</real>", real) - real, "<real>nan");
    // A component that is not a number makes its colour count as missing. The last case works on a
    // copy of the altered text and puts a number back first; with nan left in place the import
    // would report Ansi 0 and never get to the renamed foreground key.
    const std::vector<Case> cases {
        { preset("Broken.itermcolors"), Kind::missingAnsiColor, "The theme is missing 'Ansi 7 Color'." },
        { preset("Array.itermcolors"), Kind::notAPlist, "The file is not a valid .itermcolors property list." },
        { writePreset("NaN.itermcolors", xml), Kind::missingAnsiColor, "The theme is missing 'Ansi 0 Color'." },
        { writePreset("NoCore.itermcolors", QByteArray(xml).replace("Foreground Color", "Foreground Colour")
                                               .replace("<real>nan", "<real>0.5")),
            Kind::missingCoreColors, "The theme is missing its foreground/background colors." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto result = store->importITermColors(c.path);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, c.kind);
        EXPECT_EQ(result.error().message(), c.message);
    }
    const auto text = store->importITermColors(preset("Text.itermcolors"));
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().kind, Kind::parseError);
    // The wording comes from the parser, so the test asks only that there is some.
    EXPECT_FALSE(text.error().message().isEmpty());
    const auto missing = store->importITermColors(folder.filePath("none.itermcolors"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, Kind::fileError);
    // After six failed imports the list must still be empty, so a theme is checked in full before
    // it is stored.
    EXPECT_TRUE(store->storedThemeNames().isEmpty());
}

TEST_F(ThemeStore, ListsSelectsAndDeletes)
{
    const auto themes = *store->themesDirectory();
    for (const char* file : { "b.json", "A.json", "a.json", "notes.txt", "c.JSON" }) {
        QFile f(themes + "/" + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{}");
    }
    // Only the exact suffix ".json" counts, which leaves out "c.JSON". Listing does not look
    // inside: the files hold just "{}" and appear all the same.
    EXPECT_EQ(store->storedThemeNames(), (QStringList { "A", "a", "b" }));

    // A selected theme that cannot be decoded, or was deleted outside, reads as none.
    store->setSelectedThemeName(QStringLiteral("a"));
    EXPECT_EQ(store->selectedThemeName(), QStringLiteral("a"));
    // The name and the theme are read separately, so the selection keeps its name although "{}"
    // has no colours to decode.
    EXPECT_FALSE(store->selectedTheme());
    ASSERT_TRUE(store->importITermColors(preset("Night Owl.itermcolors")));
    store->setSelectedThemeName(QStringLiteral("Night Owl"));
    EXPECT_TRUE(store->selectedTheme());

    store->deleteTheme("b");
    // Deleting a theme that is not selected leaves the selection alone; deleting the selected one,
    // as below, clears it too.
    EXPECT_EQ(store->selectedThemeName(), QStringLiteral("Night Owl"));
    store->deleteTheme("Night Owl");
    EXPECT_FALSE(store->selectedThemeName());
    // The key is still there after the deletion; if it had been removed, the fallback "absent"
    // would come back.
    EXPECT_EQ(settings->stringValue(TerminalThemeStore::selectionKey, "absent"), QString()) << "stored as empty";
    EXPECT_EQ(store->storedThemeNames(), (QStringList { "A", "a" }));
    EXPECT_FALSE(store->storedTheme("../settings"));
}

TEST_F(ThemeStore, DeletesOnlyAThemeOfItsOwnFolder)
{
    // A selection from a hand-edited settings file or a launch override names a file elsewhere.
    ASSERT_TRUE(store->themesDirectory());
    // One level above the theme folder, so the name "../keep" with ".json" added would lead
    // exactly here.
    const QString outside = folder.filePath("data/tolva/keep.json");
    QFile file(outside);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{}");
    file.close();
    for (const char* name : { "../keep", "..", "../tolva/keep", "" }) {
        // The name is selected first, because a selection is where such a name would come from,
        // and deleting has to refuse it even then.
        store->setSelectedThemeName(QString::fromUtf8(name));
        store->deleteTheme(QString::fromUtf8(name));
        EXPECT_TRUE(QFile::exists(outside)) << name;
    }
    EXPECT_TRUE(QDir(folder.filePath("data/tolva/TerminalThemes")).exists()) << "\"..\" is the folder itself";
}

TEST_F(ThemeStore, TheSelectedThemeColoursEveryPaneWhateverTheAppearance)
{
    using Terminal::TerminalColorProfile;
    // The flag says whether the appearance is dark, and matters only while no stored theme can be
    // used.
    EXPECT_EQ(store->colorProfile(true), TerminalColorProfile::dark()) << "nothing selected";
    EXPECT_EQ(store->colorProfile(false), TerminalColorProfile::light());
    store->setSelectedThemeName(QStringLiteral("gone"));
    EXPECT_EQ(store->colorProfile(true), TerminalColorProfile::dark()) << "an unreadable selection falls back";

    ASSERT_TRUE(store->importITermColors(preset("Night Owl.itermcolors")));
    store->setSelectedThemeName(QStringLiteral("Night Owl"));
    const TerminalColorProfile profile = store->colorProfile(false);
    EXPECT_EQ(profile, store->colorProfile(true));
    // Stored colours have no opacity of their own, so the profile adds 1.0 to each.
    EXPECT_EQ(profile.caretColor, (Terminal::TerminalProfileColor { 255, 0, 254, 1.0 }));
    ASSERT_EQ(profile.ansiColors.size(), 16u);
    EXPECT_EQ(profile.ansiColors[15], (Terminal::TerminalProfileColor { 255, 127, 0, 1.0 }));
    EXPECT_EQ(profile.colorFGBG, QStringLiteral("15;0"));
}

} // namespace
