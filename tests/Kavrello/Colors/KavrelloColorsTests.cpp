/*
 * Pins the exact colors of the palette in the dark and light schemes, and that a widget's own
 * scheme decides which of the two is used. A color pair is resolved either for a named scheme or
 * for a widget whose scheme was set through ShellEnvironment, and both ways must agree.
 */
#include "Kavrello/Colors/KavrelloColors.h"

#include "Shell/ShellEnvironment.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using Shell::AdaptiveColor;
using Shell::ColorScheme;

TEST(KavrelloColors, PairsResolvePerScheme)
{
    struct Row {
        const char* name;
        const AdaptiveColor& color;
        QColor dark;
        QColor light;
    };
    const Row rows[] = {
        { "windowBackground", KavrelloColors::windowBackground(), QColor(9, 9, 11), QColor(255, 255, 255) },
        { "panelBackground", KavrelloColors::panelBackground(), QColor(20, 20, 23), QColor(249, 249, 250) },
        { "subtleFill", KavrelloColors::subtleFill(), QColor(34, 34, 37), QColor(244, 244, 245) },
        { "primaryText", KavrelloColors::primaryText(), QColor(250, 250, 250), QColor(9, 9, 11) },
        { "secondaryText", KavrelloColors::secondaryText(), QColor(161, 161, 170), QColor(113, 113, 122) },
    };
    for (const Row& row : rows) {
        // rgba includes the alpha, and a QColor made of three numbers is opaque, so a translucent
        // color in one of these pairs would fail too.
        EXPECT_EQ(row.color.resolved(ColorScheme::dark).rgba(), row.dark.rgba()) << row.name;
        EXPECT_EQ(row.color.resolved(ColorScheme::light).rgba(), row.light.rgba()) << row.name;
    }
    const AdaptiveColor& tint = KavrelloColors::translucentPanelTint();
    EXPECT_EQ(tint.resolved(ColorScheme::dark).rgb(), QColor(24, 24, 30).rgb());
    // QColor keeps alpha as a 16-bit number, so a fraction may come back slightly off: 0.35 is
    // stored as 22937 of 65535, about 0.349996. The tolerance allows that, but not a value first
    // rounded to 8 bits, 89 of 255 or about 0.3490.
    EXPECT_NEAR(tint.resolved(ColorScheme::dark).alphaF(), 0.4, 1e-4);
    EXPECT_EQ(tint.resolved(ColorScheme::light).rgb(), QColor(250, 250, 252).rgb());
    EXPECT_NEAR(tint.resolved(ColorScheme::light).alphaF(), 0.35, 1e-4);
}

TEST(KavrelloColors, ResolvedAtDrawTimeFromTheWidgetsScheme)
{
    QWidget widget;
    Shell::ShellEnvironment::setColorScheme(&widget, ColorScheme::dark);
    EXPECT_EQ(KavrelloColors::windowBackground().resolved(&widget).rgb(), QColor(9, 9, 11).rgb());
    EXPECT_EQ(KavrelloColors::hairline(&widget), KavrelloColors::hairline(ColorScheme::dark));
    // The same widget and the same pair are asked again after the switch, so a result remembered
    // from the dark scheme would fail here.
    Shell::ShellEnvironment::setColorScheme(&widget, ColorScheme::light);
    EXPECT_EQ(KavrelloColors::windowBackground().resolved(&widget).rgb(), QColor(255, 255, 255).rgb());
    EXPECT_EQ(KavrelloColors::hairline(&widget), KavrelloColors::hairline(ColorScheme::light));

    EXPECT_NEAR(KavrelloColors::hairline(ColorScheme::dark).alphaF(), 0.14, 1e-4);
    EXPECT_NEAR(KavrelloColors::hairline(ColorScheme::light).alphaF(), 0.14, 1e-4);
    // Both hairlines have the same alpha; the schemes differ only in the color beneath it.
    EXPECT_NE(KavrelloColors::hairline(ColorScheme::dark).rgb(), KavrelloColors::hairline(ColorScheme::light).rgb());
    EXPECT_EQ(KavrelloColors::updateAccent(), QColor::fromRgbF(0.96f, 0.58f, 0.25f));
    // The focus ring follows the widget's palette and its highlight color, not a pair of this
    // palette.
    EXPECT_EQ(KavrelloColors::focusRing(&widget), widget.palette().color(QPalette::Highlight));
}

} // namespace
} // namespace Kavrello
