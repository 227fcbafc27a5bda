// Cell colours and the cached text attributes: the palette and bright-colour rules, inverse and
// dim, underline kinds and link decoration, cache lifetimes, hyperlink payloads.
#include "DrawingTestSupport.h"
#include "Marrowick/View/TextAttributeCache.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace Marrowick {
namespace {

using Testing::DrawingFixture;
using Color8 = Attribute::Color;
using Variant = TextAttributes::FontVariant;

Attribute withStyle(Color8 fg, CharacterStyle style, Color8 bg = Color8::defaultColor())
{
    return Attribute(fg, bg, style);
}

TEST(TerminalDrawingColors, BrightRuleChoosesThePaletteEntryAndTheFont)
{
    struct Case {
        std::uint8_t code;
        CharacterStyle style;
        bool useBrightColors;
        // The palette index whose colour the text must end up with, which may differ from `code`.
        int entry;
        Variant font;
    };
    // With bright colours on, bold lifts a low code by 8 (1 to 9, 0 to 8, 3 to 11), except that 7
    // stays 7. With them off, code 9 drops to 1 and the font turns bold instead, joining italic if
    // that is set. Code 196 lies outside the sixteen base colours and keeps its entry either way.
    const std::vector<Case> cases {
        { 1, CharacterStyle::bold, true, 9, Variant::bold },
        { 7, CharacterStyle::bold, true, 7, Variant::bold },
        { 0, CharacterStyle::bold, true, 8, Variant::bold },
        { 9, CharacterStyle::none, true, 9, Variant::normal },
        { 9, CharacterStyle::none, false, 1, Variant::bold },
        { 9, CharacterStyle::italic, false, 1, Variant::boldItalic },
        { 1, CharacterStyle::bold, false, 1, Variant::bold },
        { 196, CharacterStyle::none, false, 196, Variant::normal },
        { 196, CharacterStyle::bold, false, 196, Variant::bold },
        { 3, CharacterStyle { CharacterStyle::bold, CharacterStyle::italic }, true, 11, Variant::boldItalic },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.code) << " style " << int(c.style.rawValue) << " bright " << c.useBrightColors);
        // A new view for each case, because attributes already cached survive setUseBrightColors:
        // with a shared view, code 9 without a style would come back as cached under the other
        // setting.
        DrawingFixture f;
        f.view.setUseBrightColors(c.useBrightColors);
        const auto attributes = f.view.getAttributes(withStyle(Color8::ansi256(c.code), c.style), false);
        EXPECT_EQ(attributes->foreground, f.palette(c.entry));
        EXPECT_EQ(attributes->fontVariant, c.font);
        // The variant is only a label; the font object that goes with it is checked separately, so
        // the two cannot drift apart.
        EXPECT_EQ(attributes->font.bold(), c.font == Variant::bold || c.font == Variant::boldItalic);
        EXPECT_EQ(attributes->font.italic(), c.font == Variant::italic || c.font == Variant::boldItalic);
    }
}

TEST(TerminalDrawingColors, InverseDimAndDefaultColours)
{
    DrawingFixture f;
    TerminalView& view = f.view;
    view.setNativeForegroundColor(QColor(200, 200, 200));
    view.setNativeBackgroundColor(QColor(10, 20, 30));

    const auto plain = view.getAttributes(Attribute::defaultAttribute, false);
    EXPECT_EQ(plain->foreground, QColor(200, 200, 200));
    EXPECT_EQ(plain->background, QColor(10, 20, 30));

    // Inverse on default colours complements each one in place instead of swapping them: 255 - 200
    // = 55 for the text, and 255 - 10, 255 - 20, 255 - 30 = 245, 235, 225 for the background.
    const auto inverseDefault = view.getAttributes(withStyle(Color8::defaultColor(), CharacterStyle::inverse), false);
    EXPECT_EQ(inverseDefault->foreground, QColor(55, 55, 55));
    EXPECT_EQ(inverseDefault->background, QColor(245, 235, 225));

    const auto inversePalette
        = view.getAttributes(withStyle(Color8::ansi256(1), CharacterStyle::inverse, Color8::trueColor(1, 2, 3)), false);
    // Colours given explicitly are swapped, not complemented: the background's 1, 2, 3 becomes the
    // text colour and palette entry 1 the background.
    EXPECT_EQ(inversePalette->foreground, QColor(1, 2, 3));
    EXPECT_EQ(inversePalette->background, f.palette(1));

    const auto dim = view.getAttributes(
        withStyle(Color8::trueColor(255, 255, 255), CharacterStyle::dim, Color8::trueColor(0, 0, 0)), false);
    // Dim text lies halfway between its colour and the background, here between 1 and 0. The
    // tolerance leaves room for 8-bit rounding, as 127 / 255 is about 0.498.
    EXPECT_NEAR(dim->foreground.redF(), 0.5, 0.002);
    EXPECT_NEAR(dim->foreground.greenF(), 0.5, 0.002);
    EXPECT_EQ(dim->background, QColor(0, 0, 0));

    // The second argument picks the foreground (true) or the background (false), so the results
    // are the complements of 200, 200, 200 and of 10, 20, 30.
    EXPECT_EQ(view.mapColor(Color8::defaultInvertedColor(), true, false, true), QColor(55, 55, 55));
    EXPECT_EQ(view.mapColor(Color8::defaultInvertedColor(), false, false, true), QColor(245, 235, 225));

    // A colour that is no colour at all is passed through unchanged.
    EXPECT_FALSE(TerminalView::complement(QColor()).isValid());
    EXPECT_EQ(TerminalView::midpoint(QColor(), QColor(1, 2, 3)), QColor());
}

TEST(TerminalDrawingColors, UnderlineKindsStrikethroughAndLinkDecoration)
{
    DrawingFixture f;
    // Every style is tried with the underline bit set, both as plain text and as a link, so a link
    // is seen to replace even a curly or double line.
    for (const UnderlineStyle style : { UnderlineStyle::none, UnderlineStyle::single, UnderlineStyle::double_,
             UnderlineStyle::curly, UnderlineStyle::dotted, UnderlineStyle::dashed }) {
        SCOPED_TRACE(int(style));
        const Attribute attribute(Color8::ansi256(2), Color8::defaultColor(), CharacterStyle::underline, style);
        const auto plain = f.view.getAttributes(attribute, false);
        // The underline bit without a style draws a single line.
        const auto expected = TextAttributes::Underline { style == UnderlineStyle::none ? UnderlineStyle::single : style,
            f.palette(2) };
        EXPECT_EQ(plain->underline, expected);

        // Links always show a dashed underline in the text colour.
        const auto link = f.view.getAttributes(attribute, true);
        EXPECT_EQ(link->underline, (TextAttributes::Underline { UnderlineStyle::dashed, f.palette(2) }));
    }

    // An underline style without the underline bit draws nothing; an underline colour is used
    // when given.
    EXPECT_FALSE(f.view.getAttributes(Attribute(Color8::defaultColor(), Color8::defaultColor(), CharacterStyle::none,
                                          UnderlineStyle::curly),
                                 false)
                     ->underline);
    const auto coloured = f.view.getAttributes(Attribute(Color8::defaultColor(), Color8::defaultColor(),
                                                   CharacterStyle::underline, UnderlineStyle::single, Color8::trueColor(9, 8, 7)),
        false);
    // The text itself has the default colour, so 9, 8, 7 can only come from the attribute's own
    // underline colour.
    EXPECT_EQ(coloured->underline->color, QColor(9, 8, 7));

    const auto struck = f.view.getAttributes(withStyle(Color8::ansi256(4), CharacterStyle::crossedOut), false);
    // The line through the text takes the text colour, and crossing out does not bring an
    // underline with it.
    EXPECT_EQ(struck->strikethrough, (TextAttributes::Strikethrough { f.palette(4) }));
    EXPECT_FALSE(struck->underline);
}

TEST(TerminalDrawingColors, UncachedAttributesUseTheGivenColours)
{
    DrawingFixture f;
    const Attribute attribute(Color8::ansi256(1), Color8::ansi256(2),
        CharacterStyle { CharacterStyle::inverse, CharacterStyle::italic, CharacterStyle::dim, CharacterStyle::underline });
    // The two colours passed in replace palette entries 1 and 2 of the attribute. Inverse still
    // applies to them, so the text gets 2, 2, 2 and the background 1, 1, 1, and the underline
    // follows the swapped text colour.
    const TextAttributes attributes = f.view.textAttributes(attribute, QColor(1, 1, 1), QColor(2, 2, 2));
    EXPECT_EQ(attributes.foreground, QColor(2, 2, 2));
    EXPECT_EQ(attributes.background, QColor(1, 1, 1));
    EXPECT_EQ(attributes.fontVariant, Variant::italic);
    EXPECT_EQ(attributes.underline->color, QColor(2, 2, 2));
    // This path leaves the cache empty, so colours meant for one call cannot turn up in a later
    // getAttributes.
    EXPECT_EQ(f.view.attributeCache().cachedAttributeCount(), 0u);
}

TEST(TerminalDrawingColors, CachesLiveUntilColoursChange)
{
    DrawingFixture f;
    Testing::SelectableView& view = f.view;
    const Attribute red = withStyle(Color8::ansi256(1), CharacterStyle::none);

    const auto first = view.getAttributes(red, false);
    // Comparing the results compares identity, not content: equality means that the second call
    // returned the cached object.
    EXPECT_EQ(view.getAttributes(red, false), first);
    const auto link = view.getAttributes(red, true);
    // The link flag is part of what is looked up, so the same attribute has one cached result as
    // plain text and another as a link.
    EXPECT_NE(link, first);
    EXPECT_EQ(view.getAttributes(red, true), link);

    // Bright-colour changes keep dictionaries built before.
    view.setUseBrightColors(false);
    EXPECT_EQ(view.getAttributes(red, false), first);

    // One palette entry changed: only that colour is forgotten, every dictionary is.
    view.mapColor(Color8::ansi256(5), true, false, true);
    view.mapColor(Color8::ansi256(6), true, false, true);
    view.colorChanged(view.getTerminal(), 5);
    EXPECT_FALSE(view.attributeCache().holdsPaletteEntry(5));
    EXPECT_TRUE(view.attributeCache().holdsPaletteEntry(6));
    EXPECT_EQ(view.attributeCache().cachedAttributeCount(), 0u);
    // Red did not change, but its dictionary was dropped with the rest, so a new object is built.
    // `first` is still held here for the comparison.
    EXPECT_NE(view.getAttributes(red, false), first);
}

TEST(TerminalDrawingColors, InstallingColoursTakesOnlyFullPalettes)
{
    DrawingFixture f;
    Testing::SelectableView& view = f.view;
    const std::vector<Color> before = view.getTerminal().ansiColors();
    // Fills both caches, the attributes and palette entry 1, so that finding them empty below
    // shows that installColors cleared them.
    view.getAttributes(Attribute::defaultAttribute, false);
    view.mapColor(Color8::ansi256(1), true, false, true);

    // One below and one above the sixteen colours that are accepted. A list of the wrong length
    // leaves the terminal's palette as it was, but the caches are still emptied and the screen is
    // still marked for drawing.
    for (const std::size_t count : { 15u, 17u }) {
        // Starts from no dirty rows, so the range checked at the end of the loop body can only
        // come from installColors.
        view.getTerminal().clearDirtyRanges();
        std::vector<Color> colors(count, Color(65535, 0, 0));
        view.installColors(colors);
        EXPECT_EQ(view.getTerminal().ansiColors(), before);
        EXPECT_FALSE(view.attributeCache().holdsPaletteEntry(1));
        EXPECT_EQ(view.attributeCache().cachedAttributeCount(), 0u);
        // The whole screen is drawn again.
        EXPECT_EQ(view.getTerminal().dirtyRange(), (Terminal::RowRange { 0, view.getTerminal().rows() }));
    }

    std::vector<Color> sixteen(Color::defaultInstalledColors.begin(), Color::defaultInstalledColors.end());
    // Color channels have 16 bits and QColor is compared here in 8, so 65535 comes back as 255
    // from mapColor.
    sixteen[1] = Color(0, 65535, 0);
    view.installColors(sixteen);
    EXPECT_EQ(view.getTerminal().ansiColors()[1], Color(0, 65535, 0));
    EXPECT_EQ(view.mapColor(Color8::ansi256(1), true, false, true), QColor(0, 255, 0));
}

TEST(TerminalDrawingColors, HyperlinkPayloads)
{
    using Parameters = std::map<std::string, std::string>;
    struct Case {
        const char* payload;
        // Empty when the payload must be rejected. That differs from an empty string, which is a
        // valid target of no length.
        std::optional<std::string> target;
        Parameters parameters;
    };
    const std::vector<Case> cases {
        { ";file:///tmp/a", "file:///tmp/a", {} },
        { "id=abc;file:///tmp/a", "file:///tmp/a", { { "id", "abc" } } },
        { "id=abc:x=1;file:///tmp/a", "file:///tmp/a", { { "id", "abc" }, { "x", "1" } } },
        { "file:///tmp/a", std::nullopt, {} },
        { "", std::nullopt, {} },
        { "a=b=c;u", "u", {} },
        { "id==abc;u", "u", { { "id", "abc" } } },
        { "=x;u", "u", {} },
        { "id=1:id=2;u", "u", { { "id", "2" } } },
        { "::id=1::;u", "u", { { "id", "1" } } },
        { "p;file:///a;b", "file:///a", {} },
        { "id=1;", "", { { "id", "1" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        const auto parsed = TerminalView::parseHyperlinkPayload(c.payload);
        // Must be an ASSERT: once both sides agree, a parsed result implies that c.target has a
        // value to dereference.
        ASSERT_EQ(parsed.has_value(), c.target.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->target, *c.target);
            EXPECT_EQ(parsed->parameters, c.parameters);
        }
    }
}

} // namespace
} // namespace Marrowick
