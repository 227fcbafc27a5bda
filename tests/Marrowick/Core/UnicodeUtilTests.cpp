/*
 * Checks how many terminal columns a Unicode scalar takes and whether it may join the previous
 * cell. The lookup-based functions are compared with hand-picked cases and then with the slower
 * rule-based versions over the whole code space. The table of wide ranges is tested for its shape
 * and against ICU's East Asian Width property, and its binary search is compared with a plain
 * linear scan. Some expectations depend on the ICU version in use, because the character database
 * comes from there.
 */
#include "Marrowick/Core/UnicodeUtil.h"

#include <gtest/gtest.h>

#include <unicode/uchar.h>
#include <unicode/uversion.h>

#include <cstdint>
#include <vector>

using namespace Marrowick;

namespace {

struct WidthCase {
    std::uint32_t scalar;
    // Controls other than NUL have -1, which keeps them apart from scalars that print with no cell
    // of their own and have 0.
    int width;
    const char* what;
};

// Reference for bisearch, with the same contract: max is the last index to search, inclusive, and
// a value past the end stops at the table's size. The index is signed, so a max of -1 searches
// nothing.
bool linearSearch(std::uint32_t value, std::span<const UnicodeUtil::LH> table, std::int64_t max)
{
    for (std::int64_t i = 0; i <= max && i < static_cast<std::int64_t>(table.size()); ++i) {
        if (value >= table[static_cast<std::size_t>(i)].lo && value <= table[static_cast<std::size_t>(i)].hi)
            return true;
    }
    return false;
}

bool inWideTable(std::uint32_t c)
{
    return linearSearch(c, UnicodeUtil::wideTable, static_cast<std::int64_t>(UnicodeUtil::wideTable.size()) - 1);
}

} // namespace

TEST(UnicodeUtilColumnWidth, RepresentativeScalars)
{
    // Many rows sit on both sides of a boundary, such as 0x303E (2) and 0x303F (1), or 0x3FFFD (2)
    // and 0x3FFFE (1). The Hangul rows let decomposed text match composed text: a leading jamo
    // takes 2 and the vowel and final consonant 0, which adds up to the 2 of a whole syllable.
    const WidthCase cases[] = {
        { 0x0000, 0, "NUL" },
        { 0x0001, -1, "first C0 control" },
        { 0x0007, -1, "BEL" },
        { 0x001F, -1, "last C0 control" },
        { 0x0020, 1, "space" },
        { 0x0041, 1, "A" },
        { 0x007E, 1, "tilde" },
        { 0x007F, -1, "DEL" },
        { 0x0085, -1, "NEL, a C1 control" },
        { 0x009F, -1, "last C1 control" },
        { 0x00A0, 1, "no-break space" },
        { 0x00AD, 1, "soft hyphen, the one format character with a cell" },
        { 0x00B4, 1, "acute accent, a narrow modifier symbol" },
        { 0x00E9, 1, "e acute" },
        { 0x0301, 0, "combining acute (Mn)" },
        { 0x0903, 0, "Devanagari visarga (Mc, spacing mark)" },
        { 0x20DD, 0, "enclosing circle (Me)" },
        { 0x200B, 0, "zero-width space (Cf)" },
        { 0x200D, 0, "zero-width joiner (Cf)" },
        { 0x200E, 0, "left-to-right mark (Cf)" },
        { 0x0600, 0, "Arabic number sign (Cf)" },
        { 0xFEFF, 0, "byte order mark (Cf)" },
        { 0xE0001, 0, "language tag (Cf)" },
        { 0xFE0F, 0, "variation selector 16 (Mn)" },
        { 0xE0100, 0, "variation selector 17 (Mn)" },
        { 0x2028, 0, "line separator (Zl)" },
        { 0x2029, 0, "paragraph separator (Zp)" },
        { 0x1F3FB, 0, "skin tone, an emoji modifier (Sk)" },
        { 0x1F3FF, 0, "last skin tone" },
        { 0xFF3E, 2, "fullwidth circumflex (Sk)" },
        { 0xFF40, 2, "fullwidth grave accent (Sk)" },
        { 0xFFE3, 2, "fullwidth macron (Sk)" },
        { 0x309B, 2, "katakana voiced sound mark (Sk) takes the wide table's answer" },
        { 0x1100, 2, "Hangul choseong kiyeok (leading jamo)" },
        { 0x115F, 2, "Hangul choseong filler" },
        { 0x1160, 0, "Hangul jungseong filler (medial vowel)" },
        { 0x11A8, 0, "Hangul jongseong kiyeok (final consonant)" },
        { 0x11FF, 0, "last final consonant" },
        { 0xD7B0, 0, "Hangul jungseong extended-B" },
        { 0xD7FB, 0, "last extended-B final consonant" },
        { 0xAC00, 2, "Hangul syllable GA" },
        { 0xD7A3, 2, "last Hangul syllable" },
        { 0x4E00, 2, "CJK ideograph" },
        { 0x3000, 2, "ideographic space" },
        { 0x303E, 2, "ideographic variation indicator" },
        { 0x303F, 1, "ideographic half fill space" },
        { 0xFF01, 2, "fullwidth exclamation mark" },
        { 0xFF60, 2, "fullwidth right white parenthesis" },
        { 0xFF61, 1, "halfwidth ideographic full stop" },
        { 0x1F600, 2, "grinning face" },
        { 0x1F1E6, 2, "regional indicator A" },
        { 0x1F1FF, 2, "regional indicator Z" },
        { 0x2764, 1, "heavy black heart, text presentation by default" },
        { 0x231A, 2, "watch, emoji presentation by default" },
        { 0x2630, 2, "trigram for heaven, wide in the table" },
        { 0xE000, 1, "private use" },
        { 0xF0000, 1, "supplementary private use" },
        { 0x10FFFD, 1, "last private use" },
        { 0xD800, 1, "surrogate code point" },
        { 0x0378, 1, "unassigned" },
        { 0x20000, 2, "CJK extension B" },
        { 0x3FFFD, 2, "end of plane 3" },
        { 0x3FFFE, 1, "plane 3 noncharacter" },
        { 0x110000, 1, "beyond Unicode" },
        { 0xFFFFFFFF, 1, "far beyond Unicode" },
    };
    for (const WidthCase& c : cases) {
        EXPECT_EQ(UnicodeUtil::columnWidth(c.scalar), c.width) << std::hex << "U+" << c.scalar << " " << c.what;
        // The same expectation is applied to the rule, so a shared mistake can't hide behind the
        // two versions agreeing.
        EXPECT_EQ(UnicodeUtil::columnWidthByRule(c.scalar), c.width) << std::hex << "U+" << c.scalar << " " << c.what;
    }
}

TEST(UnicodeUtilColumnWidth, LookupTableAgreesWithTheRuleForEveryScalar)
{
    // The table is built range by range from the character database; the rules ask it per scalar.
    int mismatches = 0;
    // Stops after ten mismatches, since one wrong range could otherwise report thousands of
    // scalars.
    for (std::uint32_t c = 0; c <= 0x10FFFF && mismatches < 10; ++c) {
        const int width = UnicodeUtil::columnWidthByRule(c);
        const UnicodeUtil::PrintClass printed = UnicodeUtil::printClass(c);
        // The width test comes first because a control, at -1, must not join whatever the joining
        // rule says of it.
        const bool mayJoin = width >= 0 && UnicodeUtil::mayJoinByRule(c);
        if (UnicodeUtil::columnWidth(c) != width || printed.width != width || printed.mayJoin != mayJoin) {
            // The message shows the width from printClass. If it equals the rule's and the joins
            // agree too, the mismatch came from columnWidth.
            ADD_FAILURE() << std::hex << "U+" << c << std::dec << " width " << printed.width << " (rule " << width
                          << "), joins " << printed.mayJoin << " (rule " << mayJoin << ")";
            ++mismatches;
        }
    }
}

TEST(UnicodeUtilPrintClass, MarksWhatMayJoinThePreviousCell)
{
    struct Case {
        std::uint32_t scalar;
        bool mayJoin;
        const char* what;
    };
    // Joining doesn't follow from width alone. Regional indicators may join although the width
    // cases give 2 for the first and last of them, because two of them form one flag.
    const Case cases[] = {
        { 'a', false, "letter" },
        { 0x4E2D, false, "wide ideograph" },
        { 0x1F600, false, "emoji" },
        { 0x0301, true, "combining acute" },
        { 0x093F, true, "spacing mark of combining class 0 (width 0)" },
        { 0x0E48, true, "Thai tone mark" },
        { 0x1F3FD, true, "skin tone" },
        { 0x200D, true, "zero width joiner" },
        { 0xFE0F, true, "emoji presentation selector" },
        { 0xE0100, true, "ideographic variation selector" },
        { 0x1F1E9, true, "regional indicator" },
        { 0x00AD, false, "soft hyphen, width 1" },
        { 0x0085, false, "C1 control: dropped, never joins" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnicodeUtil::printClass(c.scalar).mayJoin, c.mayJoin) << c.what;
    // 0x110000 is the first value past the code space, so the lookup must answer with a default
    // and not index by it.
    EXPECT_EQ(UnicodeUtil::printClass(0x110000).width, 1);
    EXPECT_FALSE(UnicodeUtil::printClass(0x110000).mayJoin);
}

// The Unicode character database here is ICU's. Scalars assigned after its Unicode version read
// as unassigned: they get width 1 unless the wide table lists them.
TEST(UnicodeUtilColumnWidth, ScalarsNewerThanTheCharacterDatabaseReadAsUnassigned)
{
    // U+0897 ARABIC PEPET is a nonspacing mark from Unicode 16.0 (ICU 76).
    const int pepet = U_ICU_VERSION_MAJOR_NUM >= 76 ? 0 : 1;
    // The expected value follows the ICU headers the test is compiled with: from major version 76
    // the mark is known and takes 0, and before that it reads as unassigned and takes 1.
    EXPECT_EQ(UnicodeUtil::columnWidth(0x0897), pepet);
    // U+1FAE9 (Unicode 16.0) is wide through the table whatever the database says.
    EXPECT_EQ(UnicodeUtil::columnWidth(0x1FAE9), 2);
}

TEST(UnicodeUtilWideTable, IsSortedDisjointAndEndsWhereExpected)
{
    const auto& table = UnicodeUtil::wideTable;
    // Other tests here pass 122 and 121 as the last and next-to-last index, so a change in the
    // table's length must be carried over to them.
    ASSERT_EQ(table.size(), 123u);
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_LE(table[i].lo, table[i].hi) << i;
        if (i > 0) {
            // Ranges that merely touch fail too: after one ending at 20, a range starting at 21
            // gives 21 > 21, which is false. Such neighbours have to be merged into one.
            EXPECT_GT(table[i].lo, table[i - 1].hi + 1) << "ranges " << i - 1 << " and " << i << " overlap or touch";
        }
    }
    EXPECT_EQ(table.front().lo, 0x1100u);
    EXPECT_EQ(table.back().hi, 0x3FFFDu);
}

// East Asian Width from the character database is an independent source: every W or F scalar it
// knows must be in the table, and the table may only go beyond it where a later Unicode version
// widened or assigned scalars.
TEST(UnicodeUtilWideTable, AgreesWithTheEastAsianWidthProperty)
{
    struct Range {
        std::uint32_t lo, hi;
    };
    // Symbols that became wide after Unicode 15.0 (trigrams, digrams, hexagrams, Tai Xuan Jing,
    // counting rods).
    const Range widenedLater[] = {
        { 0x2630, 0x2637 }, { 0x268A, 0x268F }, { 0x4DC0, 0x4DFF }, { 0x1D300, 0x1D356 }, { 0x1D360, 0x1D376 },
    };
    auto widenedLaterHolds = [&](std::uint32_t c) {
        for (const Range& r : widenedLater) {
            if (c >= r.lo && c <= r.hi)
                return true;
        }
        return false;
    };

    std::vector<std::uint32_t> missing, extra;
    for (std::uint32_t c = 0; c <= 0x10FFFF; ++c) {
        const auto eaw = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH);
        const bool wideByProperty = eaw == U_EA_WIDE || eaw == U_EA_FULLWIDTH;
        // The limit is the index of the last of the 123 ranges, not their number.
        const bool wideByTable = UnicodeUtil::bisearch(c, UnicodeUtil::wideTable, 122);
        // This direction allows no exceptions: a scalar ICU calls wide must be in the table.
        if (wideByProperty && !wideByTable)
            missing.push_back(c);
        // An extra wide scalar is excused if this ICU doesn't know it yet or if it is in the list
        // above. So 0x2630 passes even where the database still calls it narrow.
        if (!wideByProperty && wideByTable && u_charType(static_cast<UChar32>(c)) != U_UNASSIGNED && !widenedLaterHolds(c))
            extra.push_back(c);
    }
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty vector.
    EXPECT_TRUE(missing.empty()) << std::hex << "first missing U+" << missing.front() << " of " << std::dec << missing.size();
    EXPECT_TRUE(extra.empty()) << std::hex << "first unexpected U+" << extra.front() << " of " << std::dec << extra.size();
}

TEST(UnicodeUtilBisearch, AgreesWithALinearScanForEveryPrefixOfTheTable)
{
    const auto& table = UnicodeUtil::wideTable;
    // Probe every range edge and its neighbours, for several values of max.
    std::vector<std::uint32_t> probes { 0, 0x10FFFF, 0xFFFFFFFF };
    for (const auto& r : table) {
        // Six probes for each range catch off-by-one errors at both ends. The subtraction can't
        // wrap below zero, because the lowest range starts at 0x1100.
        for (std::uint32_t v : { r.lo - 1, r.lo, r.lo + 1, r.hi - 1, r.hi, r.hi + 1 })
            probes.push_back(v);
    }
    // These limits search the first range alone, the first two, about half the table, all but the
    // last range, and the whole table.
    for (const std::int64_t max : { std::int64_t { 0 }, std::int64_t { 1 }, std::int64_t { 60 }, std::int64_t { 121 }, std::int64_t { 122 } }) {
        for (const std::uint32_t v : probes)
            EXPECT_EQ(UnicodeUtil::bisearch(v, table, max), linearSearch(v, table, max)) << std::hex << "U+" << v << " max " << std::dec << max;
    }
    // max limits the search: U+3FFFD lies in the last range only.
    EXPECT_FALSE(UnicodeUtil::bisearch(0x3FFFD, table, 121));
    // The same scalar is found once the last range is included, so the miss above is due to the
    // limit alone.
    EXPECT_TRUE(inWideTable(0x3FFFD));
}

TEST(UnicodeUtilBisearch, ToleratesOutOfRangeBounds)
{
    const UnicodeUtil::LH ranges[] = { { 10, 20 }, { 30, 40 } };
    // A max of -1 describes an empty search, so even 15, which lies in the first range, is not
    // found.
    EXPECT_FALSE(UnicodeUtil::bisearch(15, ranges, -1));
    // Here max names index 0 of an empty span, so the search must check the size before it reads
    // an entry.
    EXPECT_FALSE(UnicodeUtil::bisearch(15, std::span<const UnicodeUtil::LH> {}, 0));
    EXPECT_TRUE(UnicodeUtil::bisearch(35, ranges, 99)); // clamped to the last entry
    EXPECT_FALSE(UnicodeUtil::bisearch(25, ranges, 1)); // the gap between ranges
    // 9 and 41 lie just outside the outer edges, 10 and 40, so the search has to run out on either
    // side.
    EXPECT_FALSE(UnicodeUtil::bisearch(9, ranges, 1));
    EXPECT_FALSE(UnicodeUtil::bisearch(41, ranges, 1));
}
