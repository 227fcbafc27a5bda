/*
 * Checks the colours a theme ends up with: which required colour each left-out one is derived
 * from, the exact values of four built-in palettes, and when a colour follows the application's
 * light or dark state. Palettes are built first, wrapped in a theme where resolved colours are
 * needed, and often compared through themeSignature, a list of packed colours in fixed order.
 * Tests that depend on the application state hold it with a FixedColorScheme, which must outlive
 * the reads it is meant to govern.
 */
#include "EditorEngine/Themes/CatppuccinMochaEditorTheme.h"
#include "EditorEngine/Themes/DarkEditorTheme.h"
#include "EditorEngine/Themes/EditorThemePaletteKind.h"
#include "EditorEngine/Themes/GitHubLightEditorTheme.h"
#include "EditorEngine/Themes/LightEditorTheme.h"
#include "EditorEngine/Themes/SolarizedLightEditorTheme.h"
#include "EditorEngine/Themes/SystemEditorTheme.h"
#include "EditorEngine/Themes/TokyoNightEditorTheme.h"
#include "ThemeTestSupport.h"

#include <gtest/gtest.h>

using namespace EditorEngine;
using ThemeTesting::FixedColorScheme;
using ThemeTesting::hex;

namespace {

// Gives each required field its own red value, so that a derived colour equal to one of them shows
// which field it came from.
EditorThemePalette::Required distinctRequired()
{
    EditorThemePalette::Required r;
    EditorColor* fields[] = { &r.editorBackground, &r.gutterBackground, &r.currentLineHighlight, &r.textForeground,
        &r.lineNumberColor, &r.commentColor, &r.keywordColor, &r.stringColor, &r.numberColor, &r.functionColor,
        &r.typeColor, &r.insertionPointColor, &r.selectionColor, &r.breakpointColor, &r.diagnosticErrorColor,
        &r.diagnosticWarningColor, &r.foldingIndicatorColor };
    int n = 0;
    // The pre-increment makes the first field 10 and the seventeenth 170, inside the 0–255 range
    // of fromRgb.
    for (EditorColor* field : fields)
        *field = QColor::fromRgb(10 * ++n, 0, 0);
    return r;
}

} // namespace

TEST(EditorThemePalette, LeftOutColoursDeriveInOrderSoLaterDefaultsSeeEarlierResults)
{
    const auto r = distinctRequired();
    const auto plain = EditorThemePalette::make(r);
    EXPECT_EQ(plain.parameterColor, r.textForeground);
    EXPECT_EQ(plain.attributeColor, r.functionColor);
    EXPECT_EQ(plain.operatorColor, r.keywordColor);
    EXPECT_EQ(plain.constantColor, r.numberColor);
    EXPECT_EQ(plain.diffInsertedLineBackground, EditorColor(SystemColor::green).withAlpha(0.16));
    EXPECT_EQ(plain.diffRemovedTextBackground, EditorColor(SystemColor::red).withAlpha(0.3));
    EXPECT_EQ(plain.diffDeletionBlockBackground, EditorColor(SystemColor::red).withAlpha(0.2));

    const EditorColor violet = QColor::fromRgb(120, 0, 200);
    // Were the parameter colour taken from the text colour directly, it would not turn violet
    // here; it has to read the variable colour after that one is settled.
    EXPECT_EQ(EditorThemePalette::make(r, { .variableColor = violet }).parameterColor, violet);
    EXPECT_EQ(EditorThemePalette::make(r, { .propertyColor = violet }).attributeColor, violet);

    // A diff line colour with its own alpha keeps it; the colours derived from it get exactly 0.3 / 0.2.
    const auto withDiff = EditorThemePalette::make(r,
        { .diffInsertedLineBackground = EditorColor::rgb(0, 1, 0, 0.5), .diffRemovedLineBackground = EditorColor::rgb(1, 0, 0, 0.5) });
    EXPECT_NEAR(withDiff.diffInsertedLineBackground.resolved().alphaF(), 0.5, 1e-4);
    // The alpha is replaced: multiplying would give 0.5 × 0.3 = 0.15 instead.
    EXPECT_EQ(withDiff.diffInsertedTextBackground, EditorColor::rgb(0, 1, 0, 0.3));
    EXPECT_EQ(withDiff.diffDeletionBlockBackground, EditorColor::rgb(1, 0, 0, 0.2));
}

TEST(EditorThemePalette, BuiltInPalettesMatchTheirEightBitTable)
{
    // The first 17 fields of each palette, as #RRGGBBAA: the fractions rounded to 8 bits.
    struct Row {
        const char* name;
        EditorThemePalette palette;
        std::array<const char*, 17> expected;
    };
    const Row rows[] = {
        { "Tokyo Night", EditorThemePalette::tokyoNight(),
            { "#181B2DFF", "#131522FF", "#2B32518C", "#C0CAF5FF", "#5A6598E6", "#565F88FF", "#BB9AF7FF", "#9ED28BFF",
                "#FF9E7AFF", "#7AADFEFF", "#7DCEEFFF", "#7AADFEFF", "#324A87D1", "#F7768EFF", "#F7768EFF",
                "#E0AF69FF", "#8795D2D1" } },
        { "Catppuccin Mocha", EditorThemePalette::catppuccinMocha(),
            { "#1E1C29FF", "#181620FF", "#4D466673", "#CDD6F4FF", "#6E7498E6", "#6E7498FF", "#CBA6F7FF", "#A6E3A1FF",
                "#FAB387FF", "#89B4FAFF", "#94E2D5FF", "#F5C2E7FF", "#4D4666E0", "#F38BA8FF", "#F38BA8FF",
                "#F9E2AFFF", "#A6ADD6D1" } },
        { "GitHub Light", EditorThemePalette::githubLight(),
            { "#FFFFFFFF", "#F6F8FBFF", "#D6E3FB75", "#242930FF", "#5B6878CC", "#5B6878FF", "#CF4584FF", "#086127FF",
                "#954C00FF", "#6739B7FF", "#0D709DFF", "#0950ADFF", "#A4CAFF8C", "#CF3030FF", "#CF3030FF",
                "#B87000FF", "#5B6878C7" } },
        { "Solarized Light", EditorThemePalette::solarizedLight(),
            { "#FDF6E3FF", "#EEE8D5FF", "#EEE8D5B8", "#657B83FF", "#93A1A1D1", "#93A1A1FF", "#859900FF", "#2AA198FF",
                "#D33682FF", "#268BD2FF", "#B58900FF", "#268BD2FF", "#83949647", "#DC322FFF", "#DC322FFF",
                "#B58900FF", "#93A1A1CC" } },
    };
    for (const Row& row : rows) {
        const PaletteEditorTheme theme(row.palette);
        const auto signature = theme.themeSignature();
        // Signature order: requirements 0–10, seven derived token colours, then requirements 11–16.
        for (size_t field = 0; field < 17; ++field) {
            // Field 10 stays at position 10, field 11 moves to 18 and field 16 to 23, past the
            // seven derived entries.
            const size_t position = field < 11 ? field : field + 7;
            // Signature entries hold 16 bits a channel, which hex reduces to the 8 bits of the
            // table.
            EXPECT_EQ(hex(QColor::fromRgba64(signature[position])), QLatin1String(row.expected[field]))
                << row.name << " field " << field;
        }
    }
}

TEST(EditorTheme, DerivedColoursComeFromTheRequirementsEvenForPaletteThemes)
{
    // The fixed state lasts until this object leaves scope, when its destructor takes the provider
    // away again.
    FixedColorScheme light(ColorScheme::light);
    const auto r = distinctRequired();
    const EditorColor violet = QColor::fromRgb(120, 0, 200);
    const PaletteEditorTheme own(EditorThemePalette::make(r, { .variableColor = violet, .attributeColor = violet }));
    // The same object is read through two static types. The palette's own accessor returns violet
    // while the base one still derives from the text colour, so virtual dispatch must not join the
    // two.
    const EditorTheme& asTheme = own;

    EXPECT_EQ(own.variableColor(), violet.resolved());
    EXPECT_EQ(asTheme.variableColor(), r.textForeground.resolved());
    EXPECT_EQ(asTheme.attributeColor(), r.functionColor.resolved());
    EXPECT_EQ(asTheme.themeSignature()[12], r.textForeground.resolved().rgba64());

    // The further twelve never reach the signature.
    const PaletteEditorTheme plain(EditorThemePalette::make(r));
    // The two themes differ in two colours yet share a signature, so equal signatures do not prove
    // that palette themes look alike.
    EXPECT_EQ(own.themeSignature(), plain.themeSignature());
    EXPECT_NE(plain.themeSignature(), TokyoNightEditorTheme().themeSignature());
}

TEST(EditorTheme, NamedDesktopColoursFollowTheApplicationSchemeAtEachRead)
{
    FixedColorScheme scheme(ColorScheme::light);
    const DarkEditorTheme dark;
    // These are QColor values taken under the light state, so the later switch cannot reach them.
    const QColor lightRed = dark.breakpointColor();
    const QColor lightDiff = dark.diffRemovedLineBackground();
    scheme.set(ColorScheme::dark);
    EXPECT_NE(dark.breakpointColor(), lightRed);
    EXPECT_EQ(dark.breakpointColor(), systemColorValue(SystemColor::red, ColorScheme::dark));
    // Alpha replaced, not multiplied, on a dynamic colour too.
    EXPECT_NE(dark.diffRemovedLineBackground().rgb(), lightDiff.rgb());
    // The tolerance takes up the rounding of the alpha to 16 bits.
    EXPECT_NEAR(dark.diffRemovedLineBackground().alphaF(), 0.16, 1e-4);
    EXPECT_NEAR(dark.foldingIndicatorColor().alphaF(), 0.7, 1e-4);
}

TEST(SystemEditorTheme, OwnAppearanceWinsElseTheApplicationSchemeDecidesOnEveryRead)
{
    FixedColorScheme scheme(ColorScheme::dark);
    const DarkEditorTheme dark;
    const LightEditorTheme light;

    // The application is dark here, so the light values can come only from the theme's own
    // appearance.
    SystemEditorTheme theme(ColorScheme::light);
    EXPECT_EQ(theme.editorBackground(), light.editorBackground());

    // Clearing the own appearance hands the choice to the application, which is still dark at this
    // point.
    theme.setAppearance(std::nullopt);
    EXPECT_EQ(theme.editorBackground(), dark.editorBackground());
    EXPECT_EQ(theme.themeSignature(), dark.themeSignature());

    // No setter is called on the theme after this switch, so a palette cached from the last read
    // would fail the next checks.
    scheme.set(ColorScheme::light);
    EXPECT_EQ(theme.editorBackground(), light.editorBackground());
    EXPECT_EQ(theme.textForeground(), QColor(Qt::black));

    theme.setAppearance(ColorScheme::dark);
    EXPECT_EQ(theme.textForeground(), dark.textForeground());
}

TEST(EditorThemePaletteKind, RawValuesAreExactAndCaseSensitive)
{
    for (auto kind : { EditorThemePaletteKind::adaptive, EditorThemePaletteKind::dark, EditorThemePaletteKind::light })
        EXPECT_EQ(DomainCoding::fromRawValue<EditorThemePaletteKind>(DomainCoding::rawValue(kind)), kind);
    // An unknown spelling gives nullopt rather than a default kind.
    EXPECT_EQ(DomainCoding::fromRawValue<EditorThemePaletteKind>(u"Dark"), std::nullopt);
    EXPECT_EQ(DomainCoding::rawValue(EditorThemePaletteKind::adaptive), QStringLiteral("adaptive"));
}
