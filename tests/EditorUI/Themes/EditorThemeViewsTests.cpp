/*
 * Drives the theme swatch, the settings picker and the install view as real widgets over a theme
 * store in a temporary folder. A test installs themes through the store or the view, then reads
 * back what the widgets show: combo rows, icon pixels, list rows and the raw selection string. The
 * widgets follow the store's changes without a refresh call from the test. The application's light
 * or dark state is pinned, since the system mode depends on it, and work that runs over the event
 * loop is waited for before its outcome is checked.
 */
#include "EditorEngine/Themes/GitHubLightEditorTheme.h"
#include "EditorEngine/Themes/TokyoNightEditorTheme.h"
#include "EditorEngine/Themes/VSCodeThemeParser.h"
#include "EditorUI/Themes/EditorThemeSettingsPicker.h"
#include "EditorUI/Themes/EditorThemeSwatch.h"
#include "EditorUI/Themes/InstalledVSCodeThemeStore.h"
#include "EditorUI/Themes/VSCodeThemeInstallView.h"
#include "EventLoopTestSupport.h"
#include "ThemeUITestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace EditorEngine;
using namespace EditorUI;
using ThemeUITesting::FixedColorScheme;

namespace {

// Members are built in this order, so the colour scheme is pinned and the temporary folder exists
// before the store takes a path inside it. Destruction runs in reverse: the store goes before its
// folder is deleted.
class EditorThemeViewsTest : public ::testing::Test {
protected:
    void addTheme(const QString& name, const char* background = "#102030")
    {
        // The name is not escaped for JSON, so it must hold no quotes or backslashes.
        const QByteArray json = QStringLiteral(R"({"name": "%1", "colors": {"editor.background": "%2"}})")
                                    .arg(name, QLatin1String(background))
                                    .toUtf8();
        ASSERT_TRUE(store.install(*VSCodeThemeParser::parse(json), json, QDateTime::currentDateTimeUtc()).has_value());
    }

    // Runs posted events first so that the lookup sees the list after any queued changes. Gives
    // null when no row carries the slug, which tests use to check that a row is gone.
    QWidget* row(VSCodeThemeInstallView& view, const QString& slug)
    {
        Testing::drainPostedEvents();
        return view.findChild<QWidget*>(QStringLiteral("editorTheme.installed.") + slug);
    }

    FixedColorScheme scheme { ColorScheme::dark };
    QTemporaryDir root;
    InstalledVSCodeThemeStore store { root.filePath(QStringLiteral("themes")) };
};

QStringList rowTexts(const QComboBox& combo)
{
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts.append(combo.itemText(i));
    return texts;
}

// Samples the middle of the first of four colour bands. A band is 34 / 4 = 8.5 pixels wide and the
// swatch 14 high, so (4, 7) is clear of the band's edges and of the rounded corners.
QColor firstFill(const QPixmap& swatch)
{
    return swatch.toImage().pixelColor(4, 7);
}

} // namespace

TEST_F(EditorThemeViewsTest, SwatchShowsFourThemeColoursLeftToRight)
{
    const TokyoNightEditorTheme theme;
    const QImage image = EditorThemeSwatch::pixmap(theme, Qt::black, 1).toImage();
    EXPECT_EQ(image.size(), QSize(34, 14));
    const QColor expected[] = { theme.editorBackground(), theme.keywordColor(), theme.stringColor(), theme.functionColor() };
    // Integer division puts the samples at x = 4, 12, 21 and 29, one inside each 8.5 pixel band.
    // Comparing rgb() leaves alpha out.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(image.pixelColor(i * 34 / 4 + 4, 7).rgb(), expected[i].rgb()) << i;
    // Rounded corners stay clear.
    EXPECT_LT(image.pixelColor(0, 0).alpha(), 128);
}

TEST_F(EditorThemeViewsTest, PickerOffersBuiltInModesAndAHeadedImportedSectionOnlyWhenThereAreThemes)
{
    EditorThemeSettingsPicker picker(QStringLiteral("system"), store);
    QComboBox& combo = *picker.comboBox();
    EXPECT_EQ(rowTexts(combo),
        (QStringList { "System", "Classic Dark", "Classic Light", "Tokyo Night", "Catppuccin Mocha", "GitHub Light",
            "Solarized Light" }));
    EXPECT_EQ(combo.currentIndex(), 0);
    // The system mode's swatch follows the application's appearance.
    EXPECT_EQ(firstFill(combo.itemIcon(0).pixmap(34, 14)).rgb(), TokyoNightEditorTheme().editorBackground().rgb());

    addTheme(QStringLiteral("Zed"), "#abcdef");
    addTheme(QStringLiteral("alpha"));
    // Rows 0 to 6 are the built-in modes, so the header lands on row 7, alpha on 8 and Zed on 9.
    // Zed was installed first, which shows that the order comes from the names, without regard to
    // case.
    EXPECT_EQ(rowTexts(combo).mid(7), (QStringList { "Imported from VSCode", "alpha", "Zed" }));
    const auto* model = static_cast<QStandardItemModel*>(combo.model());
    EXPECT_FALSE(model->item(7)->flags() & Qt::ItemIsSelectable);
    EXPECT_EQ(combo.itemData(9).toString(), QStringLiteral("vscode:zed"));
    EXPECT_EQ(firstFill(combo.itemIcon(9).pixmap(34, 14)).rgb(), QColor(0xab, 0xcd, 0xef).rgb());

    QSignalSpy changed(&picker, &EditorThemeSettingsPicker::rawSelectionChanged);
    // Emitting the signal takes the place of a user's pick; it does not move the combo's current
    // index by itself.
    combo.activated(9);
    EXPECT_EQ(picker.rawSelection(), QStringLiteral("vscode:zed"));
    ASSERT_EQ(changed.size(), 1);
    combo.activated(7);
    EXPECT_EQ(picker.rawSelection(), QStringLiteral("vscode:zed"));

    // A selection no row carries is shown as none and left alone.
    picker.setRawSelection(QStringLiteral("vscode:removed-elsewhere"));
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(picker.rawSelection(), QStringLiteral("vscode:removed-elsewhere"));
    // Resolving the missing theme follows the pinned scheme: dark gives Tokyo Night here and light
    // gives GitHub Light below, while the selection string stays the same.
    EXPECT_EQ(firstFill(EditorThemeSwatch::pixmap(*EditorThemeSettingsPicker::theme(picker.rawSelection(), store), Qt::black, 1)).rgb(),
        TokyoNightEditorTheme().editorBackground().rgb());
    scheme.set(ColorScheme::light);
    EXPECT_EQ(EditorThemeSettingsPicker::theme(picker.rawSelection(), store)->themeSignature(),
        GitHubLightEditorTheme().themeSignature());
}

TEST_F(EditorThemeViewsTest, InstallButtonWaitsForInputAndASuccessChoosesTheNewTheme)
{
    VSCodeThemeInstallView view(QStringLiteral("system"), store);
    // The view is not shown in this test, so isVisible would be false for everything in it;
    // isVisibleTo asks whether the section would appear along with the view.
    EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("editorTheme.install.installed"))->isVisibleTo(&view));
    EXPECT_FALSE(view.installButton()->isEnabled());
    view.input()->setPlainText(QStringLiteral(" \n "));
    EXPECT_FALSE(view.installButton()->isEnabled());

    // Valid JSON, but with no colours to use. The button only looks for text that is not blank,
    // and the refusal comes from the install itself. The text stays in the field so that it can be
    // corrected.
    view.input()->setPlainText(QStringLiteral("{\"colors\": {}}"));
    ASSERT_TRUE(view.installButton()->isEnabled());
    QTest::mouseClick(view.installButton(), Qt::LeftButton);
    ASSERT_TRUE(Testing::processEventsUntil([&] { return !view.isInstalling(); }));
    EXPECT_EQ(view.errorMessage(), QStringLiteral("Couldn't parse that as a VSCode theme."));
    EXPECT_EQ(view.errorLabel()->text(), QStringLiteral("Couldn't parse that as a VSCode theme."));
    EXPECT_EQ(view.input()->toPlainText(), QStringLiteral("{\"colors\": {}}"));

    QSignalSpy changed(&view, &VSCodeThemeInstallView::rawSelectionChanged);
    view.input()->setPlainText(QString::fromUtf8(ThemeUITesting::themeJson));
    view.install();
    ASSERT_TRUE(Testing::processEventsUntil([&] { return !view.isInstalling(); }));
    EXPECT_EQ(view.rawSelection(), QStringLiteral("vscode:night-owl"));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(view.input()->toPlainText().isEmpty());
    EXPECT_FALSE(view.errorMessage().has_value());
    EXPECT_TRUE(view.errorLabel()->isHidden());
    QWidget* installed = row(view, QStringLiteral("night-owl"));
    ASSERT_TRUE(installed);
    // The row's pictures come from the embedded icon set.
    const auto* check = installed->findChild<QLabel*>(QStringLiteral("check"));
    ASSERT_TRUE(check);
    EXPECT_FALSE(check->pixmap().isNull());
    const auto* trash = installed->findChild<QToolButton*>(QStringLiteral("remove"));
    EXPECT_EQ(trash->toolTip(), QStringLiteral("Remove theme"));
    EXPECT_FALSE(trash->icon().isNull());
    EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("editorTheme.install.installed"))->isVisibleTo(&view));
}

TEST_F(EditorThemeViewsTest, WhileADownloadRunsTheButtonIsBusyAndTheTextStaysEditable)
{
    ThemeUITesting::LoopbackHttpServer server;
    // The held route keeps the reply back until releaseHeld, which gives the test a stretch of
    // time in which the download is unfinished.
    server.route("/slow.json", { 200, ThemeUITesting::themeJson, {}, -1, true });
    QNetworkAccessManager network;
    VSCodeThemeInstallView view(QStringLiteral("dark"), store, &network);
    view.show();
    view.input()->setPlainText(server.url("/slow.json").toString());
    view.install();
    // Once the server holds the request, the download has started and cannot finish, so the busy
    // state can be checked without a race.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return server.hasHeldRequest(); }));
    EXPECT_TRUE(view.isInstalling());
    EXPECT_FALSE(view.installButton()->isEnabled());
    EXPECT_TRUE(view.installButton()->text().isEmpty());
    EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("editorTheme.install.busy"))->isVisible());
    EXPECT_FALSE(view.input()->isReadOnly());
    view.install(); // ignored while running

    server.releaseHeld();
    ASSERT_TRUE(Testing::processEventsUntil([&] { return !view.isInstalling(); }));
    EXPECT_EQ(view.rawSelection(), QStringLiteral("vscode:night-owl"));
    EXPECT_EQ(view.installButton()->text(), QStringLiteral("Install"));
    // One request proves that the second install call started no download of its own.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(EditorThemeViewsTest, RowsChooseOnClickAndRemovingTheChosenThemeFallsBackToSystemFirst)
{
    addTheme(QStringLiteral("One"));
    addTheme(QStringLiteral("Two"));
    VSCodeThemeInstallView view(QStringLiteral("vscode:one"), store);
    view.resize(400, 300);
    view.show();

    // The pointer is used only up to the click; the row is looked up afresh afterwards, so the
    // checks hold even if the list rebuilds its rows when the choice changes.
    QWidget* two = row(view, QStringLiteral("two"));
    ASSERT_TRUE(two);
    EXPECT_FALSE(two->findChild<QLabel*>(QStringLiteral("check")));
    QTest::mouseClick(two, Qt::LeftButton, {}, QPoint(two->width() / 2, two->height() / 2));
    EXPECT_EQ(view.rawSelection(), QStringLiteral("vscode:two"));
    ASSERT_TRUE(row(view, QStringLiteral("two")));
    EXPECT_TRUE(row(view, QStringLiteral("two"))->findChild<QLabel*>(QStringLiteral("check")));

    // Removing another theme leaves the choice alone.
    QTest::mouseClick(row(view, QStringLiteral("one"))->findChild<QToolButton*>(QStringLiteral("remove")), Qt::LeftButton);
    EXPECT_EQ(view.rawSelection(), QStringLiteral("vscode:two"));
    EXPECT_FALSE(row(view, QStringLiteral("one")));

    // The choice moves to the system mode while the theme is still listed.
    std::optional<qsizetype> themesWhenChanged;
    // Records the store's size at the moment of the signal. A value of 1 means Two was still
    // installed then; the optional stays empty if the signal does not come, which also fails the
    // check.
    QObject::connect(&view, &VSCodeThemeInstallView::rawSelectionChanged, &view,
        [&] { themesWhenChanged = store.themes().size(); });
    QTest::mouseClick(row(view, QStringLiteral("two"))->findChild<QToolButton*>(QStringLiteral("remove")), Qt::LeftButton);
    EXPECT_EQ(view.rawSelection(), QStringLiteral("system"));
    EXPECT_EQ(themesWhenChanged, 1);
    EXPECT_TRUE(store.themes().isEmpty());
    Testing::drainPostedEvents();
    EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("editorTheme.install.installed"))->isVisibleTo(&view));
}
