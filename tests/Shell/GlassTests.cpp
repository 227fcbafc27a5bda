// Glass surfaces, header surfaces and segments, probed pixel by pixel in both schemes and both
// presentations.
#include "Shell/ShellEnvironment.h"
#include "Shell/ShellGlassSurface.h"
#include "Shell/ShellHeaderSegment.h"
#include "Shell/ShellHeaderSurface.h"
#include "Shell/ShellTheme.h"
#include "Shell/ShellVisualEffectBackground.h"
#include "ShellTestSupport.h"

#include <gtest/gtest.h>

namespace Shell {
namespace {

using namespace Shell::Testing;
using Tone = ShellGlassSurface::Tone;

// The factory is a plain function pointer, so only functions such as the glass instantiations or
// lambdas that capture nothing can be passed. Scheme and appearance are set on the backdrop, never
// on the made widget, which has to pick them up from its parent. That widget is a child of the
// local backdrop and dies with it; only the image is returned.
QImage drawnOver(const QColor& under, ColorScheme scheme, const ShellAppearance& appearance, QWidget* (*make)(QWidget*))
{
    Backdrop backdrop(under);
    backdrop.resize(60, 40);
    ShellEnvironment::setColorScheme(&backdrop, scheme);
    ShellEnvironment::setShellAppearance(&backdrop, appearance);
    make(&backdrop)->setGeometry(0, 0, 60, 40);
    return snapshot(backdrop);
}

// The tone is a template argument rather than a parameter so that each instantiation has the exact
// function type drawnOver takes, and the four can share one initializer list.
template <Tone tone>
QWidget* glass(QWidget* parent)
{
    return new ShellGlassSurface(tone, parent);
}

// Red lies behind, so any translucency would show at once. The centre and two opposite corners
// must agree, which also rules out a sheen in the solid appearance. The tolerance of 1 absorbs the
// rounding of fractional components to 8 bits.
TEST(GlassSurface, SolidIsExactlyTheSchemesColourInEveryTone)
{
    const QColor light = QColor::fromRgbF(0.92f, 0.93f, 0.96f);
    const QColor dark = QColor::fromRgbF(0.055f, 0.058f, 0.075f);
    for (auto make : { glass<Tone::window>, glass<Tone::toolbar>, glass<Tone::panel>, glass<Tone::terminal> }) {
        for (const auto& [scheme, colour] : { std::pair(ColorScheme::light, light), std::pair(ColorScheme::dark, dark) }) {
            const QImage image = drawnOver(Qt::red, scheme, ShellAppearance::solid(), make);
            for (const QPoint p : { QPoint(0, 0), QPoint(30, 20), QPoint(59, 39) })
                EXPECT_TRUE(near(image.pixelColor(p), colour, 1)) << describe(image.pixelColor(p)) << " vs " << describe(colour);
        }
    }
}

TEST(GlassSurface, TranslucentLayersWashAndTintOverWhatLiesBehindAndOnlyTheWindowToneHasABackdrop)
{
    const ShellMaterial& material = ShellMaterial::standard();
    const QColor under = Qt::red;
    for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        const QColor surface = material.solidColor(scheme);
        // These tints leave part of what lies behind visible: the wash passes 0.96 of it, and the
        // tint then passes 0.42 in light or 0.54 in dark, so about 40 % or 52 % of the red
        // remains.
        const double tint = scheme == ColorScheme::dark ? 0.46 : 0.58;

        // Where the sheen has faded to clear: the wash at 4 %, then the tint.
        const QImage panel = drawnOver(under, scheme, ShellAppearance::translucent(), glass<Tone::panel>);
        // Read from the inside out, in painting order. Each call to over rounds to whole channel
        // values, which the default tolerance of 2 in near allows for.
        const QColor expected = over(surface, tint, over(surface, 0.04, under));
        EXPECT_TRUE(near(panel.pixelColor(59, 39), expected)) << describe(panel.pixelColor(59, 39)) << " vs " << describe(expected);

        // The window tone lays the material's opaque backdrop first: nothing behind shows.
        const QImage window = drawnOver(under, scheme, ShellAppearance::translucent(), glass<Tone::window>);
        const QColor backdrop = ShellVisualEffectBackground::materialColor(material.effectMaterial, scheme);
        const QColor windowExpected = over(surface, tint, over(surface, 0.08, backdrop));
        EXPECT_TRUE(near(window.pixelColor(59, 39), windowExpected)) << describe(window.pixelColor(59, 39));
        // Compared exactly, with blue in place of red behind the surface: a faint leak that the
        // tolerance above could hide would make the two pixels differ.
        EXPECT_EQ(drawnOver(Qt::blue, scheme, ShellAppearance::translucent(), glass<Tone::window>).pixelColor(59, 39),
            window.pixelColor(59, 39));
    }

    // The sheen brightens the top-leading corner of a light surface.
    const QImage light = drawnOver(QColor(0x80, 0x80, 0x80), ColorScheme::light, ShellAppearance::translucent(), glass<Tone::panel>);
    // The grey behind is uniform, so a difference between the corners comes from the surface
    // itself, and mid grey leaves room to get brighter.
    EXPECT_GT(light.pixelColor(0, 0).lightness(), light.pixelColor(59, 39).lightness());
}

TEST(HeaderSurfaces, MaterialThenTintAndAHairlineOnlyWhereTheStyleAsksForOne)
{
    const QColor under(0x33, 0x99, 0x33);
    // Transparent draws nothing.
    const QImage transparent = drawnOver(under, ColorScheme::light, ShellAppearance::solid(),
        [](QWidget* parent) -> QWidget* { return new ShellHeaderSurface(ShellHeaderStyle::transparent(), parent); });
    EXPECT_EQ(transparent.pixelColor(30, 20), under);

    // The toolbar's tint follows the scheme it is drawn in.
    for (const ColorScheme scheme : { ColorScheme::light, ColorScheme::dark }) {
        const QImage toolbar = drawnOver(under, scheme, ShellAppearance::solid(),
            [](QWidget* parent) -> QWidget* { return new ShellHeaderSurface(ShellHeaderStyle::toolbar(), parent); });
        // 18 % tint over 82 % material. The colour behind has no part in the sum, so the material
        // must be opaque even though the appearance is solid. The probe sits mid-height, away from
        // the bottom row where a hairline would be.
        const QColor expected = over(ShellTheme::headerTint().resolved(scheme), 0.18,
            ShellVisualEffectBackground::materialColor(VisualEffectMaterial::headerView, scheme));
        EXPECT_TRUE(near(toolbar.pixelColor(30, 20), expected)) << describe(toolbar.pixelColor(30, 20));
    }

    // A segment draws its hairline over its content, and none when the style has none.
    for (const bool shows : { true, false }) {
        // Built by hand because the style depends on the loop variable, and a lambda capturing it
        // would not convert to the function pointer drawnOver takes.
        Backdrop backdrop(under);
        backdrop.resize(60, 40);
        ShellEnvironment::setColorScheme(&backdrop, ColorScheme::dark);
        ShellHeaderStyle style = ShellHeaderStyle::panelHeader();
        style.showsBottomDivider = shows;
        auto* segment = new ShellHeaderSegment(style, new Backdrop(Qt::red), &backdrop);
        segment->setGeometry(0, 0, 60, 40);
        const QImage image = snapshot(backdrop);
        // Row 39 is the last of the 40, and row 38 must already be content, so the line is one
        // pixel thick. QColor ignores the missing alpha byte of the literal and makes it opaque;
        // the exact match means no red from the content is mixed in.
        EXPECT_EQ(image.pixelColor(30, 39), shows ? QColor(0x3B3D42) : QColor(Qt::red));
        EXPECT_EQ(image.pixelColor(30, 38), QColor(Qt::red)) << "the content fills the segment";
    }
}

} // namespace
} // namespace Shell
