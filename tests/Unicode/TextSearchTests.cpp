#include "Unicode/CharacterProperties.h"
#include "Unicode/IcuRegex.h"
#include "Unicode/TextSearch.h"

#include <gtest/gtest.h>

using namespace Unicode;
using Comparison = TextSearch::Comparison;
using M = TextSearch::Match;

namespace Unicode {
inline void PrintTo(const TextSearch::Match& m, std::ostream* os) { *os << "{" << m.start << "," << m.length << "}"; }
} // namespace Unicode

namespace {

struct SearchCase {
    const char16_t* text;
    const char16_t* query;
    Comparison comparison;
    std::vector<M> expected;
};

} // namespace

TEST(TextSearch, ComparesAsEachModeDefines)
{
    const SearchCase cases[] = {
        // Non-overlapping, in order.
        { u"aaaa", u"aa", Comparison::exact, { { 0, 2 }, { 2, 2 } } },
        { u"abcABC", u"abc", Comparison::exact, { { 0, 3 } } },
        // Case and diacritics ignored, precomposed or decomposed; dropped marks join the match.
        { u"Caf\u00e9 CAFE\u0301!", u"cafe", Comparison::ignoringCaseAndDiacritics, { { 0, 4 }, { 5, 5 } } },
        { u"cafe", u"caf\u00e9", Comparison::ignoringCaseAndDiacritics, { { 0, 4 } } },
        { u"STRASSE stra\u00dfe", u"stra\u00dfe", Comparison::ignoringCaseAndDiacritics, { { 0, 7 }, { 8, 6 } } },
        // A query of marks alone compares as empty.
        { u"e\u0301", u"\u0301", Comparison::ignoringCaseAndDiacritics, {} },
        // Canonical equivalence: precomposed and decomposed forms match, marks in either order.
        { u"\u00e9 e\u0301", u"e\u0301", Comparison::canonical, { { 0, 1 }, { 2, 2 } } },
        { u"a\u0323\u0301", u"a\u0301\u0323", Comparison::canonical, { { 0, 3 } } },
        // Diacritics matter: "e" is not found inside "é", nor "s" inside "ß".
        { u"\u00e9 e\u0301 e", u"e", Comparison::canonicalIgnoringCase, { { 5, 1 } } },
        { u"\u00df", u"s", Comparison::canonicalIgnoringCase, {} },
        { u"\u00c9T\u00c9", u"\u00e9t\u00e9", Comparison::canonicalIgnoringCase, { { 0, 3 } } },
        { u"\u00c9T\u00c9", u"\u00e9t\u00e9", Comparison::canonical, {} },
        // Astral scalars and lone surrogates.
        { u"x\U0001F600y\xD83D", u"\U0001F600y", Comparison::canonical, { { 1, 3 } } },
        { u"x\xD83D", u"\xD83D", Comparison::ignoringCaseAndDiacritics, { { 1, 1 } } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextSearch::findAll(c.text, c.query, c.comparison), c.expected) << int(c.comparison);
}

TEST(TextSearch, FindsTheSameAcrossPiecesAsInOneText)
{
    const std::u16string text = u"xx Cafe\u0301 yy \U0001F600 caf\u00e9 \r\nCAFE";
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        TextSearch search(u"cafe", Comparison::ignoringCaseAndDiacritics);
        search.feed(std::u16string_view(text).substr(0, cut));
        search.feed(std::u16string_view(text).substr(cut));
        search.finish();
        EXPECT_EQ(search.matches(), (std::vector<M> { { 3, 5 }, { 15, 4 }, { 22, 4 } })) << "cut " << cut;
    }
}

TEST(CharacterProperties, ClassifyScalarsByUnicodeData)
{
    EXPECT_TRUE(isWhiteSpace(U'\u2028'));
    EXPECT_TRUE(isWhiteSpace(U'\u00a0'));
    EXPECT_FALSE(isWhiteSpace(U'\u200b'));
    EXPECT_TRUE(isBlank(U'\t'));
    EXPECT_TRUE(isBlank(U'\u3000'));
    EXPECT_FALSE(isBlank(U'\n'));
    EXPECT_TRUE(isLetter(U'\u00e9'));
    EXPECT_FALSE(isLetter(U'\u0301'));
    EXPECT_TRUE(isMark(U'\u0301'));
    EXPECT_TRUE(isNumber(U'\u00bd'));
    EXPECT_TRUE(isNumeric(U'\u0663'));
    EXPECT_TRUE(isNumeric(U'\u4e94')); // a CJK numeral is numeric without being a number category
    EXPECT_FALSE(isNumeric(U'x'));
    EXPECT_TRUE(isLowercaseLetter(U'\u00df'));
    EXPECT_TRUE(isUppercaseOrTitlecaseLetter(U'\u01c5'));
    EXPECT_EQ(toLower(u"PR\u0130NT"), u"pri\u0307nt");
    EXPECT_EQ(firstScalar(u"\U0001F600x"), U'\U0001F600');
}

TEST(IcuRegex, ReplacesWithTemplates)
{
    auto placeholder = IcuRegex::compile(u"\\$\\{\\d+:([^}]*)\\}");
    ASSERT_TRUE(placeholder.has_value());
    EXPECT_EQ(placeholder->replaceAll(u"foo(${1:bar}, ${2:baz})$0", u"$1"), u"foo(bar, baz)$0");
    EXPECT_EQ(placeholder->replaceAll(u"none", u"$1"), u"none");
    EXPECT_EQ(placeholder->replaceAll(u"${1:x}", u"$7"), u"${1:x}");
}
