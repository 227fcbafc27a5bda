/*
 * Checks the values a screen cell is made of: the packed Attribute with its colours, the text of a
 * CharData code, and the TinyAtom codes that link a cell to a payload string. Attributes are
 * compared both by value and by bytes, because equality and hashing must agree however an
 * attribute was built. Atoms live in one table for the whole process, so the tests count codes
 * from the current last one and use up the table only in a child process.
 */
#include "Marrowick/Core/Attribute.h"
#include "Marrowick/Core/CharData.h"
#include "Marrowick/Core/TinyAtom.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace Marrowick;
using Color = Attribute::Color;

namespace {

// Covers each kind of colour and the ends of its range. Zero payloads matter most: ansi256(0) and
// trueColor(0, 0, 0) differ from the default colour only by their kind.
const std::vector<Color> sampleColors = {
    Color::defaultColor(),
    Color::defaultInvertedColor(),
    Color::ansi256(0),
    Color::ansi256(1),
    Color::ansi256(255),
    Color::trueColor(0, 0, 0),
    Color::trueColor(1, 2, 3),
    Color::trueColor(255, 255, 255),
};

} // namespace

TEST(Attribute, EachColourRoleKeepsItsOwnValue)
{
    // Every combination of the three roles: packing one must not disturb the others.
    for (const Color& fg : sampleColors) {
        for (const Color& bg : sampleColors) {
            // Runs one step past the list, and that extra round stands for no underline colour.
            // With 8 colours this makes 8 * 8 * 9 = 576 attributes.
            for (std::size_t u = 0; u <= sampleColors.size(); ++u) {
                const std::optional<Color> underline
                    = u == sampleColors.size() ? std::nullopt : std::optional<Color>(sampleColors[u]);
                Attribute attribute(fg, bg, CharacterStyle::bold, UnderlineStyle::curly, underline);
                EXPECT_EQ(attribute.fg(), fg);
                EXPECT_EQ(attribute.bg(), bg);
                EXPECT_EQ(attribute.underlineColor(), underline);
                EXPECT_EQ(attribute.style, CharacterStyle::bold);
                EXPECT_EQ(attribute.underlineStyle, UnderlineStyle::curly);
            }
        }
    }
}

TEST(Attribute, EqualityFollowsCaseAndPayload)
{
    EXPECT_NE(Attribute::defaultAttribute, Attribute::defaultInvertedAttribute);
    // Both colours lead with the value 1, so only the kind can tell them apart.
    EXPECT_NE(Color::ansi256(1), Color::trueColor(1, 0, 0));
    EXPECT_NE(Color::defaultColor(), Color::defaultInvertedColor());
    EXPECT_NE(Color::defaultColor(), Color::ansi256(0));

    Attribute withUnderline;
    // An underline colour explicitly set to the default is not the same as having none.
    withUnderline.setUnderlineColor(Color::defaultColor());
    EXPECT_NE(withUnderline, Attribute::defaultAttribute);

    // Overwriting a colour leaves no stale bytes behind, so byte equality matches value equality.
    Attribute rewritten;
    // A three-component colour is written first and a smaller one over it. If the second and third
    // 9 stayed behind, the result would differ from an attribute that only ever held ansi256(5).
    rewritten.setFg(Color::trueColor(9, 9, 9));
    rewritten.setFg(Color::ansi256(5));
    rewritten.setBg(Color::trueColor(7, 7, 7));
    rewritten.setBg(Color::defaultColor());
    rewritten.setUnderlineColor(Color::trueColor(1, 1, 1));
    rewritten.setUnderlineColor(std::nullopt);
    Attribute fresh;
    fresh.setFg(Color::ansi256(5));
    EXPECT_EQ(rewritten, fresh);
    EXPECT_EQ(std::hash<Attribute>{}(rewritten), std::hash<Attribute>{}(fresh));
    EXPECT_EQ(std::hash<Color>{}(Color::trueColor(1, 2, 3)), std::hash<Color>{}(Color::trueColor(1, 2, 3)));

    // A zero-filled attribute is the default one.
    EXPECT_EQ(Attribute::defaultAttribute.bytes(), (std::array<std::uint8_t, 12>{}));
    EXPECT_EQ(Attribute::defaultInvertedAttribute.bg(), Color::defaultInvertedColor());
}

TEST(Attribute, SgrString)
{
    struct Case {
        Attribute attribute;
        const char* expected;
    };
    // Each string starts with the reset 0, followed by style codes in rising order, whatever order
    // the set was written in. Colours 0 to 7 become 30 to 37 or 40 to 47, and 8 to 15 become 90 to
    // 97 or 100 to 107, so background 12 gives 100 + 4 = 104. From 16 on the indexed form is used.
    // Dim, italic, crossed out, the underline style and its colour add nothing, and the inverted
    // default prints like the default, so an attribute cannot always be rebuilt from its string.
    const Case cases[] = {
        {Attribute::defaultAttribute, "0m"},
        {Attribute(Color::ansi256(1), Color::ansi256(12), {CharacterStyle::bold, CharacterStyle::underline}),
            "0;1;4;31;104m"},
        {Attribute(Color::ansi256(16), Color()), "0;38;5;16m"},
        {Attribute(Color::ansi256(15), Color()), "0;97m"},
        {Attribute(Color::ansi256(7), Color::ansi256(0)), "0;37;40m"},
        {Attribute(Color::ansi256(8), Color::ansi256(8)), "0;90;100m"},
        {Attribute(Color(), Color::ansi256(255)), "0;48;5;255m"},
        {Attribute(Color::trueColor(1, 2, 3), Color()), "0;38;2;1;2;3m"},
        {Attribute(Color(), Color::trueColor(10, 20, 30)), "0;48;2;10;20;30m"},
        {Attribute(Color(), Color(), {CharacterStyle::dim, CharacterStyle::italic, CharacterStyle::crossedOut},
             UnderlineStyle::double_, Color::ansi256(3)),
            "0m"},
        {Attribute::defaultInvertedAttribute, "0m"},
        {Attribute(Color(), Color(),
             {CharacterStyle::invisible, CharacterStyle::inverse, CharacterStyle::blink, CharacterStyle::bold}),
            "0;1;5;7;8m"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.attribute.sgrString(), c.expected);
}

TEST(UnderlineStyle, FromRawValue)
{
    EXPECT_EQ(underlineStyleFromRawValue(0), UnderlineStyle::none);
    EXPECT_EQ(underlineStyleFromRawValue(2), UnderlineStyle::double_);
    EXPECT_EQ(underlineStyleFromRawValue(5), UnderlineStyle::dashed);
    // The raw values end at 5. Anything above gives no style instead of a fallback, so the caller
    // has to handle the empty result.
    EXPECT_EQ(underlineStyleFromRawValue(6), std::nullopt);
    EXPECT_EQ(underlineStyleFromRawValue(255), std::nullopt);
}

TEST(CharData, TextOfCodes)
{
    struct Case {
        std::int32_t code;
        std::string scalar;
        std::string debug;
    };
    // Code 0 is a real character, a string of one NUL byte, hence the strings built with an
    // explicit length. Surrogates, codes beyond 0x10FFFF and negative codes have no UTF-8 form:
    // the text shows a space, so the cell still has something to print, and the description shows
    // a question mark.
    const Case cases[] = {
        {65, "A", "CharData: 65 A"},
        {0, std::string(1, '\0'), std::string("CharData: 0 ") + '\0'},
        {0xE9, "\xC3\xA9", "CharData: 233 \xC3\xA9"},
        {0x1F600, "\xF0\x9F\x98\x80", "CharData: 128512 \xF0\x9F\x98\x80"},
        {0xD800, " ", "CharData: 55296 ?"},
        {0x110000, " ", "CharData: 1114112 ?"},
        {0x400001, " ", "CharData: 4194305 ?"},
        {-5, " ", "CharData: -5 ?"},
    };
    for (const Case& c : cases) {
        const CharData cell{.code = c.code};
        EXPECT_EQ(cell.scalarText(), c.scalar) << c.code;
        EXPECT_EQ(cell.debugDescription(), c.debug) << c.code;
    }
    // This check is wider than Unicode: 0x3FFFFF passes although it lies far beyond 0x10FFFF.
    // Passing it does not mean that the code has text of its own.
    EXPECT_TRUE(CharData::isScalarCode(0x3FFFFF));
    EXPECT_FALSE(CharData::isScalarCode(0x400001));
}

TEST(TinyAtom, EqualPayloadsShareOneAtomUntilReleased)
{
    // Other tests in the process may have registered atoms already, so the codes are checked
    // relative to this one.
    const std::int64_t before = TinyAtom::lastAtomCode();
    const auto first = TinyAtom::registerPayload("https://example.invalid/a");
    const auto again = TinyAtom::registerPayload("https://example.invalid/a");
    const auto other = TinyAtom::registerPayload("https://example.invalid/b");
    ASSERT_TRUE(first && again && other);
    EXPECT_EQ(first->code, before + 1);
    EXPECT_EQ(again, first) << "an equal payload is interned";
    // Only two codes were used for three registrations, so the repeated payload took none.
    EXPECT_EQ(other->code, before + 2);
    EXPECT_EQ(first->payload(), "https://example.invalid/a");

    const CharData linked{.code = 'x', .payload = *first};
    EXPECT_TRUE(linked.hasPayload());
    EXPECT_EQ(linked.resolvedPayload(), "https://example.invalid/a");
    EXPECT_EQ(CharData{}.resolvedPayload(), std::nullopt);

    // One release is enough although the payload was registered twice, since registrations are not
    // counted. Atoms copied into cells keep their code but resolve to nothing from then on, and a
    // second release finds nothing to return.
    EXPECT_EQ(TinyAtom::release(*first), "https://example.invalid/a");
    EXPECT_EQ(linked.resolvedPayload(), std::nullopt);
    EXPECT_EQ(TinyAtom::release(*first), std::nullopt);
    EXPECT_EQ(other->payload(), "https://example.invalid/b");
    // A released code is not handed out again without a sweep's proof that no cell holds it.
    EXPECT_EQ(TinyAtom::registerPayload("https://example.invalid/a")->code, before + 3);
    EXPECT_EQ(TinyAtom{}.payload(), std::nullopt);
}

// Each payload contains the code it is about to get, which keeps the payloads distinct; an equal
// one would be interned and the loop would never advance. It also lets the last atom be checked as
// "p65534". A failed registration must leave the last code at 65534, and 0xFFFF never names a
// payload. The result travels in the exit status, because expectations failing in the child would
// not reach the parent.
TEST(TinyAtomDeathTest, CodesRunOutAfter65534)
{
    // In a child process, so the exhausted table does not leak into other tests.
    EXPECT_EXIT(
        {
            std::optional<TinyAtom> last;
            while (auto atom = TinyAtom::registerPayload("p" + std::to_string(TinyAtom::lastAtomCode() + 1)))
                last = atom;
            bool ok = last && last->code == 65534 && TinyAtom::lastAtomCode() == 65534
                && !TinyAtom::registerPayload("more") && TinyAtom::lastAtomCode() == 65534
                && TinyAtom{65534}.payload() == "p65534" && !TinyAtom{0xFFFF}.payload();
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
