/*
 * Drives the editor font size setting against a JSON settings store in a temporary folder, through
 * construction, changes and reload. Sizes are held to 8 through 24, with 11 when no positive size
 * is stored. Each new size also reaches the static EditorMetrics, which outlive a single test, so
 * expectations there rest on the settings object built last.
 */
#include "EditorEngine/Themes/EditorMetrics.h"
#include "EditorUI/Themes/EditorFontSettings.h"
#include "Settings/SettingsStore.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using EditorEngine::EditorMetrics;
using EditorUI::EditorFontSettings;

namespace {

const QString fontSizeKey = QStringLiteral("tolva.editor.fontSize");

class EditorFontSettingsTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // Declared after the folder because its path comes from it; it is also destroyed first, before
    // the directory is removed.
    Settings::SettingsStore store { folder.filePath(QStringLiteral("settings.json")) };
};

} // namespace

TEST_F(EditorFontSettingsTest, StartsFromTheStoredSizeClampedWithoutWritingOrSending)
{
    const struct {
        std::optional<double> stored;
        double expected;
    } cases[] = { { std::nullopt, 11 }, { 4, 8 }, { 100, 24 }, { 0, 11 }, { -3, 11 }, { 13.5, 13.5 } };
    for (const auto& c : cases) {
        Settings::SettingsStore local(folder.filePath(QStringLiteral("case.json")));
        if (c.stored) {
            ASSERT_TRUE(local.setDouble(fontSizeKey, *c.stored).has_value());
        }
        EditorFontSettings settings(local);
        EXPECT_EQ(settings.size(), c.expected);
        EXPECT_EQ(EditorMetrics::fontSize(), c.expected);
        EXPECT_EQ(EditorMetrics::lineHeight(), EditorMetrics::forFontSize(c.expected).lineHeight);
        // Construction leaves the stored value alone: a stored 100 gives size 24 but still reads
        // back as 100.
        EXPECT_EQ(local.value(fontSizeKey), c.stored ? std::optional<QJsonValue>(*c.stored) : std::nullopt);
        QFile::remove(folder.filePath(QStringLiteral("case.json")));
    }
}

TEST_F(EditorFontSettingsTest, AChangeUpdatesMetricsThenTheSizeThenStoresThenAnnouncesOldAndNew)
{
    EditorFontSettings settings(store);
    QSignalSpy didChange(&settings, &EditorFontSettings::sizeDidChange);
    std::optional<double> lineHeightSeenByObserver;
    // Reads the metrics inside the signal, so a line height of 20 proves they were updated before
    // observers ran.
    QObject::connect(&settings, &EditorFontSettings::sizeChanged, &settings,
        [&] { lineHeightSeenByObserver = EditorMetrics::lineHeight(); });

    settings.setSize(12);
    EXPECT_EQ(lineHeightSeenByObserver, 20);
    EXPECT_EQ(store.value(fontSizeKey), QJsonValue(12.0));
    ASSERT_EQ(didChange.size(), 1);
    EXPECT_EQ(didChange[0], (QVariantList { 11.0, 12.0 }));

    // 30 is clamped to 24 and announced; one step up stays at 24 and NaN is ignored, so neither
    // announces anything.
    settings.setSize(30);
    settings.adjustSize(1);
    settings.adjustSize(std::nan(""));
    EXPECT_EQ(settings.size(), 24);
    EXPECT_EQ(didChange.size(), 2);
    EXPECT_EQ(EditorMetrics::charWidth(), EditorMetrics::forFontSize(24).charWidth);

    settings.resetSize();
    // The size is already 11, so this second reset sends nothing.
    settings.resetSize();
    EXPECT_EQ(didChange.size(), 3);
    EXPECT_EQ(didChange[2], (QVariantList { 24.0, 11.0 }));
}

TEST_F(EditorFontSettingsTest, ReloadTakesOverAPositiveStoredSizeOnly)
{
    EditorFontSettings settings(store);
    QSignalSpy didChange(&settings, &EditorFontSettings::sizeDidChange);
    ASSERT_TRUE(store.setDouble(fontSizeKey, 0).has_value());
    settings.reloadFromDefaults();
    EXPECT_EQ(settings.size(), 11);
    EXPECT_EQ(didChange.size(), 0);

    // Unlike construction, a reload writes the clamped size back: 40 becomes 24 in the store too.
    ASSERT_TRUE(store.setDouble(fontSizeKey, 40).has_value());
    settings.reloadFromDefaults();
    EXPECT_EQ(settings.size(), 24);
    EXPECT_EQ(store.value(fontSizeKey), QJsonValue(24.0));
    EXPECT_EQ(didChange.size(), 1);
}
