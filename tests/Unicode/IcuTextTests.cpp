#include "Unicode/CharacterProperties.h"
#include "Unicode/Graphemes.h"
#include "Unicode/IcuRegex.h"
#include "Unicode/Normalization.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Unicode;
using Match = IcuRegex::Match;

TEST(IcuRegex, UsesIcuDialectAndUtf16Offsets)
{
    // \w covers non-ASCII letters and look-behind works: both differ in other dialects.
    auto word = IcuRegex::compile(u"(?<=\\s)\\w+");
    ASSERT_TRUE(word.has_value());
    EXPECT_EQ(word->allMatches(u"x \u00e9t\u00e9 caf\u00e9"), (std::vector<Match> { { 2, 3 }, { 6, 4 } }));

    // An astral scalar is two UTF-16 units.
    auto after = IcuRegex::compile(u"b");
    EXPECT_EQ(after->firstMatch(u"\U0001F600b"), (Match { 2, 1 }));
}

TEST(IcuRegex, CaseInsensitiveAndRanges)
{
    auto re = IcuRegex::compile(u"abc", true);
    ASSERT_TRUE(re.has_value());
    EXPECT_EQ(re->firstMatch(u"xxABCxxabc"), (Match { 2, 3 }));
    EXPECT_EQ(re->firstMatch(u"xxABCxxabc", 3), (Match { 7, 3 }));
    EXPECT_EQ(re->firstMatch(u"xxABCxxabc", 0, 4), std::nullopt);
    // The range is the whole input for anchors.
    auto anchored = IcuRegex::compile(u"^abc");
    EXPECT_EQ(anchored->firstMatch(u"xxabc", 2), (Match { 2, 3 }));
    EXPECT_EQ(anchored->firstMatch(u"xxabc", 2, 99), (Match { 2, 3 }));
    EXPECT_EQ(anchored->firstMatch(u"xxabc", 3, 1), std::nullopt);
}

TEST(IcuRegex, GivesTheRangesOfCaptureGroups)
{
    auto re = IcuRegex::compile(u"^\\s*(?:(a)|b)\\s+(\\w+)");
    ASSERT_TRUE(re.has_value());
    using Groups = std::vector<std::optional<Match>>;
    EXPECT_EQ(re->firstMatchGroups(u"\tb \U0001F600x"), std::nullopt);
    EXPECT_EQ(re->firstMatchGroups(u"\tb caf\u00e9 rest"), (Groups { Match { 0, 7 }, std::nullopt, Match { 3, 4 } }));
    EXPECT_EQ(re->firstMatchGroups(u" a name"), (Groups { Match { 0, 7 }, Match { 1, 1 }, Match { 3, 4 } }));
    // After an astral scalar, offsets count two units for it.
    auto astral = IcuRegex::compile(u"(x)");
    EXPECT_EQ(astral->firstMatchGroups(u"\U0001F600x")->at(1), (Match { 2, 1 }));
}

TEST(IcuRegex, GivesOneGroupOfEveryMatch)
{
    // Group 1 of each match; a match whose group took no part gives none, and a group number
    // beyond the pattern's groups falls back to its last group.
    auto re = IcuRegex::compile(u"(a)?b");
    ASSERT_TRUE(re.has_value());
    using Groups = std::vector<std::optional<Match>>;
    EXPECT_EQ(re->allGroupMatches(u"ab b ab", 1), (Groups { Match { 0, 1 }, std::nullopt, Match { 5, 1 } }));
    EXPECT_EQ(re->allGroupMatches(u"ab b", 7), (Groups { Match { 0, 1 }, std::nullopt }));
    auto plain = IcuRegex::compile(u"^b");
    EXPECT_EQ(plain->allGroupMatches(u"bb", 1), (Groups { Match { 0, 1 } }));
}

TEST(IcuRegex, CopiesShareThePatternAndMatchOnThreadsOfTheirOwn)
{
    const auto shared = IcuRegex::compile(u"(\\d+)");
    ASSERT_TRUE(shared.has_value());
    std::vector<std::thread> threads;
    std::atomic<int> wrong = 0;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            const IcuRegex own = *shared;
            const std::u16string text = u"n=" + std::u16string(static_cast<size_t>(t + 1), u'7');
            for (int i = 0; i < 2000; ++i) {
                const auto groups = own.firstMatchGroups(text);
                if (!groups || groups->at(1) != Match { 2, t + 1 })
                    ++wrong;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

TEST(IcuRegex, BadPatternIsAnError)
{
    auto bad = IcuRegex::compile(u"(unclosed");
    ASSERT_FALSE(bad.has_value());
    EXPECT_FALSE(bad.error().message.empty());
}

TEST(IcuRegex, TimeLimitEndsABacktrackingScanWhenSetBeforeOrAfterTheFirstMatch)
{
    // Nested quantifiers: each start position costs work exponential in the run of a's, and the
    // match at the end is only reached after all of it (seconds without a bound).
    std::u16string text(24, u'a');
    text += u"cab";
    for (const bool limitFirst : { true, false }) {
        auto re = IcuRegex::compile(u"(a*)*b");
        ASSERT_TRUE(re);
        if (limitFirst)
            re->setTimeLimit(5);
        // A first scan, which sets the matcher up.
        EXPECT_EQ(re->firstMatch(u"aab"), (Match { 0, 3 }));
        if (!limitFirst)
            re->setTimeLimit(5);
        EXPECT_EQ(re->allMatches(text), std::vector<Match> {}) << (limitFirst ? "limit set first" : "limit set later");
        // The bound ends one scan, not the pattern: the next text still matches.
        EXPECT_EQ(re->firstMatch(u"aab"), (Match { 0, 3 }));
    }
}

TEST(Graphemes, CountsUserPerceivedCharacters)
{
    struct Case {
        std::u16string text;
        std::int64_t clusters;
    };
    const Case cases[] = {
        { u"", 0 },
        { u"abc", 3 },
        { u"e\u0301", 1 },                                // combining acute
        { u"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1 }, // ZWJ family
        { u"\U0001F1EA\U0001F1F8\U0001F1EB", 2 },        // a flag and a lone indicator
        { u"\r\n", 1 },
        { u"\U0001F44D\U0001F3FD!", 2 },                 // skin-tone modifier
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Graphemes::count(c.text), c.clusters);
        EXPECT_EQ(Graphemes::isSingleCluster(c.text), c.clusters == 1);
    }
    EXPECT_EQ(Graphemes::boundaries(u"ae\u0301b"), (std::vector<std::int32_t> { 0, 1, 3, 4 }));
}

TEST(Graphemes, PrefixLengthCutsBetweenClusters)
{
    const std::u16string text = u"ae\u0301\U0001F468\u200D\U0001F469b";
    EXPECT_EQ(Graphemes::prefixLength(text, 0), 0);
    EXPECT_EQ(Graphemes::prefixLength(text, 1), 1);
    EXPECT_EQ(Graphemes::prefixLength(text, 2), 3);
    EXPECT_EQ(Graphemes::prefixLength(text, 3), 8); // the joined pair is one cluster of five units
    EXPECT_EQ(Graphemes::prefixLength(text, 4), 9);
    EXPECT_EQ(Graphemes::prefixLength(text, 99), 9);
    EXPECT_EQ(Graphemes::prefixLength(u"", 3), 0);
}

TEST(Normalization, NfcMakesCanonicalEquivalentsEqual)
{
    // e + combining acute composes; a Hangul syllable's jamo compose; an accent on a letter with
    // no precomposed form stays two scalars, in canonical order of its marks.
    EXPECT_EQ(toNFC(u"cafe\u0301"), u"caf\u00e9");
    EXPECT_EQ(toNFC(u"\u1112\u1161\u11ab"), u"\ud55c");
    EXPECT_EQ(toNFC(u"q\u0307\u0323"), u"q\u0323\u0307");
    EXPECT_EQ(toNFC(u"caf\u00e9"), u"caf\u00e9");
    EXPECT_EQ(toNFC(u"plain.txt"), u"plain.txt");
    // A singleton decomposition: the Ångström sign becomes Å.
    EXPECT_EQ(toNFC(u"\u212b"), u"\u00c5");
    EXPECT_EQ(toNFC(u""), u"");
}

TEST(CharacterProperties, StandaloneLowerFoldsAsTheFullMappingAndNormalizationDo)
{
    // Every unit the table takes, one after another: lower-cased and composed as a whole, the
    // text must be the units mapped one by one, each a cluster of its own.
    std::u16string text;
    std::u16string mapped;
    for (char32_t u = 0; u < 0x10000; ++u) {
        if (const char16_t lower = standaloneLower(char16_t(u))) {
            text += char16_t(u);
            mapped += lower;
        }
    }
    ASSERT_GT(text.size(), 30000u);
    EXPECT_EQ(toNFC(toLower(text)), mapped);
    EXPECT_EQ(Graphemes::count(mapped), std::int64_t(mapped.size()));
    EXPECT_EQ(Graphemes::count(text), std::int64_t(text.size()));

    const std::pair<char16_t, char16_t> cases[] = {
        { u'A', u'a' }, { 0xc0, 0xe0 }, { 0x416, 0x436 }, { 0x6570, 0x6570 }, { 0x3b1, 0x3b1 }, { 0x1f1, 0x1f3 },
        // Several units, a neighbour-dependent case, or a part of a larger cluster: not taken.
        { 0x130, 0 }, { 0x3a3, 0 }, { 0x301, 0 }, { 0x200d, 0 }, { 0x903, 0 }, { 0x1100, 0 }, { 0xac00, 0 }, { u'\r', 0 }, { 0xd800, 0 },
    };
    for (const auto& [unit, lower] : cases)
        EXPECT_EQ(standaloneLower(unit), lower) << std::hex << int(unit);
}
