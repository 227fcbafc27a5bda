/*
 * Checks how a stored string becomes a theme choice, how a mode and an optional scheme become a
 * concrete theme, and how text metrics grow with the font size. Resolved themes are compared by
 * their signatures, and those have to be taken under the same application state, because that
 * state can change the colours inside them.
 */
#include "EditorEngine/Themes/EditorLineLayoutMode.h"
#include "EditorEngine/Themes/EditorMetrics.h"
#include "EditorEngine/Themes/EditorThemeSelection.h"
#include "EditorEngine/Themes/GitHubLightEditorTheme.h"
#include "EditorEngine/Themes/TokyoNightEditorTheme.h"
#include "ThemeTestSupport.h"

#include <gtest/gtest.h>

using namespace EditorEngine;
using ThemeTesting::FixedColorScheme;

TEST(EditorThemeSelection, ParsesEveryStringToAChoice)
{
    using S = EditorThemeSelection;
    // The prefix is matched in its exact case, and what follows it is kept unchanged, spaces and
    // slashes included. A prefix with nothing behind it and a string that names no mode both fall
    // back to the system mode.
    const struct {
        const char16_t* raw;
        S expected;
    } cases[] = {
        { u"vscode:", S::builtin(EditorThemeMode::system) },
        { u"vscode: x ", S::installedVSCode(QStringLiteral(" x ")) },
        { u"vscode:Tokyo/../x", S::installedVSCode(QStringLiteral("Tokyo/../x")) },
        { u"githubLight", S::builtin(EditorThemeMode::githubLight) },
        { u"TokyoNight", S::builtin(EditorThemeMode::system) },
        { u"VSCODE:x", S::builtin(EditorThemeMode::system) },
        { u"", S::builtin(EditorThemeMode::system) },
        { u"solarized", S::builtin(EditorThemeMode::system) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(S::fromRawValue(QStringView(c.raw)), c.expected) << QString::fromUtf16(c.raw).toStdString();

    // Since unknown strings quietly become the system mode, a misspelt raw value would show up
    // only in such a round trip.
    for (EditorThemeMode mode : allEditorThemeModes)
        EXPECT_EQ(S::fromRawValue(S::builtin(mode).rawValue()), S::builtin(mode));
    EXPECT_EQ(S::builtin(EditorThemeMode::system).rawValue(), QStringLiteral("system"));
    EXPECT_EQ(S::installedVSCode(QStringLiteral("one-dark")).rawValue(), QStringLiteral("vscode:one-dark"));
}

TEST(EditorThemeMode, RawValuesAreExactForModesAndLineLayouts)
{
    EXPECT_EQ(DomainCoding::fromRawValue<EditorThemeMode>(u"catppuccinMocha"), EditorThemeMode::catppuccinMocha);
    EXPECT_EQ(DomainCoding::fromRawValue<EditorThemeMode>(u"System"), std::nullopt);
    EXPECT_EQ(DomainCoding::fromRawValue<EditorLineLayoutMode>(u"fullLineWidth"), EditorLineLayoutMode::fullLineWidth);
    EXPECT_EQ(DomainCoding::fromRawValue<EditorLineLayoutMode>(u"wrap"), std::nullopt);
    EXPECT_EQ(displayName(EditorThemeMode::system), QStringLiteral("System theme"));
    EXPECT_EQ(displayName(EditorThemeMode::dark), title(EditorThemeMode::dark));
}

TEST(EditorThemeMode, OnlyTheSystemModeFollowsTheScheme)
{
    // Signatures resolve the desktop's named colours too, so compare them under one state.
    FixedColorScheme scheme(ColorScheme::light);
    const auto tokyo = TokyoNightEditorTheme().themeSignature();
    const auto github = GitHubLightEditorTheme().themeSignature();
    EXPECT_EQ(resolvedTheme(EditorThemeMode::system, ColorScheme::dark)->themeSignature(), tokyo);
    EXPECT_EQ(resolvedTheme(EditorThemeMode::system, ColorScheme::light)->themeSignature(), github);
    for (EditorThemeMode mode : allEditorThemeModes) {
        // The system mode is the one that has to differ between the two schemes.
        if (mode == EditorThemeMode::system)
            continue;
        EXPECT_EQ(resolvedTheme(mode, ColorScheme::dark)->themeSignature(),
            resolvedTheme(mode, ColorScheme::light)->themeSignature())
            << DomainCoding::rawValue(mode).toStdString();
    }
    EXPECT_EQ(resolvedTheme(EditorThemeMode::tokyoNight, ColorScheme::light)->themeSignature(), tokyo);

    // Without a scheme the application's state decides, asked anew each time.
    EXPECT_EQ(resolvedTheme(EditorThemeMode::system, std::nullopt)->themeSignature(), github);
    scheme.set(ColorScheme::dark);
    // Computed again after the switch, since tokyo was taken under the light state.
    EXPECT_EQ(resolvedTheme(EditorThemeMode::system, std::nullopt)->themeSignature(),
        TokyoNightEditorTheme().themeSignature());
}

TEST(EditorMetrics, ScaleLineHeightAndCharacterWidthWithTheSize)
{
    // Heights are whole numbers and not strictly proportional: size 12 gives 20, but 24 gives 39,
    // not 40. Widths stay near 0.609 times the size and are listed to three decimals, hence the
    // tolerance of half a unit in the last place.
    const struct {
        double size;
        double lineHeight;
        double charWidth;
    } cases[] = { { 8, 13, 4.873 }, { 11, 18, 6.7 }, { 12, 20, 7.309 }, { 14, 23, 8.527 }, { 24, 39, 14.618 } };
    for (const auto& c : cases) {
        const auto values = EditorMetrics::forFontSize(c.size);
        EXPECT_EQ(values.fontSize, c.size);
        EXPECT_EQ(values.lineHeight, c.lineHeight) << c.size;
        EXPECT_NEAR(values.charWidth, c.charWidth, 0.0005) << c.size;
    }
}
