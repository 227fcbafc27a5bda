/*
 * Checks how palette items are prepared, scored, filtered by mode and ordered, and how the
 * selection moves over the result. Items are first folded into CommandPalettePreparedItems, whose
 * entries are already in title order and point back to their source by index; ranking then scores
 * the prepared texts against a needle. Several tests compare a fast path with a plain one: folded
 * text with the general folding, pieces with a single preparation, title order with a stable sort
 * by collator keys. The navigation test feeds one state through each transition and compares what
 * was kept and what was reset.
 */
#include "CommandPaletteDomain/CommandPaletteNavigationService.h"
#include "CommandPaletteDomain/CommandPaletteRankingService.h"
#include "FileSystemDomain/NaturalOrder.h"
#include "Unicode/Graphemes.h"

#include <gtest/gtest.h>

#include <numeric>

namespace CommandPaletteDomain {
namespace {

using namespace Qt::StringLiterals;

// The id joins title and kind number, so "main" as a file and "main" as a command get different
// ids, while two items of equal title and kind share one.
CommandPaletteItem item(const QString& title, CommandPaletteItemKind kind = CommandPaletteItemKind::file, QStringList keywords = {},
    std::optional<QString> subtitle = std::nullopt)
{
    CommandPaletteItem made;
    made.id = { title + u'#' + QString::number(int(kind)) };
    made.title = title;
    made.subtitle = std::move(subtitle);
    made.kind = kind;
    made.action = CommandPaletteAction::openFile(u'/' + title);
    made.keywords = std::move(keywords);
    return made;
}

QStringList titles(const CommandPaletteItemList& items)
{
    QStringList out;
    for (const CommandPaletteItem& each : items)
        out.append(each.title);
    return out;
}

// Scores one candidate without going through rank, by preparing a list of one item. That item has
// neither subtitle nor keywords, and the title is the first text of an entry, so firstText is the
// candidate itself.
std::optional<qint32> scoreOf(const QString& needle, const QString& candidate)
{
    const CommandPalettePreparedItems prepared(QList<CommandPaletteItem> { item(candidate) });
    const auto& entry = prepared.entries().front();
    return CommandPaletteRankingService::score(prepared.batch(entry.batch), prepared.batch(entry.batch).texts[size_t(entry.firstText)],
        CommandPaletteRankingService::Needle(needle));
}

// An absent score means no match, which differs from a score of 0: an item that scores 0 stays in
// the ranking.
struct ScoreCase {
    const char16_t* needle;
    const char16_t* candidate;
    std::optional<qint32> score;
};

TEST(CommandPaletteRanking, ScoresEachTestInTurnCountingGraphemeClusters)
{
    // The rows fit four tiers. Equal texts give 1000. A prefix gives 800 less the candidate's
    // length: "main.c" has 6 clusters, so 794. A match further in gives 600 less its position:
    // "new file" starts at 7 in "create new file", so 593. Letters scattered in order give 314 for
    // the 6 clusters of "main.c" and 312 for the 8 of "new file", which is 320 less the length in
    // both.
    const ScoreCase cases[] = {
        // The worked examples.
        { u"main", u"main", 1000 },
        { u"main", u"main.c", 794 },
        { u"ain", u"main.c", 599 },
        { u"mc", u"main.c", 314 },
        { u"xyz", u"main.c", std::nullopt },
        // The needle is trimmed and lower-cased, the candidate lower-cased but not trimmed.
        { u"  Main \n", u"MAIN", 1000 },
        { u"main", u" main", 599 },
        { u"new file", u"create new file", 593 },
        { u"new file", u"new_file", std::nullopt },
        { u"nf", u"new file", 312 },
        // Canonically equivalent spellings are equal: composed against decomposed, either side.
        { u"cafe\u0301", u"caf\u00e9", 1000 },
        { u"caf\u00e9", u"CAFE\u0301.txt", 792 },
        // Lengths and positions in clusters: an emoji family and a flag are one cluster each.
        { u"x", u"\U0001F468\u200D\U0001F469\u200D\U0001F467x", 599 },
        { u"a", u"\U0001F1EB\U0001F1F7\U0001F1EB\U0001F1F7ab", 598 },
        { u"ab", u"ab\U0001F1EB\U0001F1F7", 797 },
        // A letter inside a cluster is not a match of that letter alone.
        { u"e", u"e\u0332", std::nullopt },
        { u"q", u"q\u0307x", std::nullopt },
        { u"qx", u"q\u0307x", std::nullopt },
        // CR LF is one cluster; the lone CR is not part of it.
        { u"a\rz", u"a\r\nz", std::nullopt },
        // Full lower-casing: İ lower-cases to i + combining dot, a cluster of its own.
        { u"i\u0307", u"\u0130stanbul", 792 },
        { u"stra\u00dfe", u"STRASSE", std::nullopt },
    };
    // The message prints needle and candidate, since a failed comparison of two scores would not
    // tell which row it came from.
    for (const ScoreCase& c : cases) {
        EXPECT_EQ(scoreOf(QString::fromUtf16(c.needle), QString::fromUtf16(c.candidate)), c.score)
            << QString::fromUtf16(c.needle).toStdString() << " in " << QString::fromUtf16(c.candidate).toStdString();
    }
}

TEST(CommandPaletteRanking, OrdersByScoreThenTitleLikeAFileBrowserThenInputOrder)
{
    const CommandPaletteRankingService ranking;
    // The title has 906 characters, so 800 less its length would be -106; the score stops at 0
    // instead of going negative or dropping the item.
    const QString longTitle = QStringLiteral("readme") + QString(900, u'x');
    // The shared keyword equals the needle, so each of these items scores 1000 whatever its title
    // and only the tie-breaking rules decide the order.
    const auto keyed = [](const char* title) { return item(title, CommandPaletteItemKind::file, { "key" }); };
    // Equal scores (the keyword): alpha before Beta whatever the case, file2 before file10, and
    // titles equal but for case in input order.
    const QList<CommandPaletteItem> tied { keyed("file10"), keyed("file2"), keyed("Beta"), keyed("alpha"), keyed("File2"), item("other") };
    // "file2" stands before "File2" because it comes first in the input, at index 1 against 4.
    // "other" lacks the keyword and does not match, so it drops out.
    EXPECT_EQ(titles(ranking.rank(tied, { "key", CommandPaletteMode::files })), QStringList({ "alpha", "Beta", "file2", "File2", "file10" }));
    // A keyword equal to the needle scores 1000; the 900-character prefix match scores 0 and
    // stays, last.
    const QList<CommandPaletteItem> items { item(longTitle), item("zeta", CommandPaletteItemKind::file, { "readme" }), item("readme.md"),
        item("other") };
    // The scores behind this order are 1000 for the keyword of "zeta", 791 for "readme.md" with
    // its 9 characters, and 0 for the long title.
    EXPECT_EQ(titles(ranking.rank(items, { "readme", CommandPaletteMode::files })), QStringList({ "zeta", "readme.md", longTitle }));
}

TEST(CommandPaletteRanking, ModeFiltersKindsAndAnEmptyNeedleKeepsInputOrder)
{
    const CommandPaletteRankingService ranking;
    using K = CommandPaletteItemKind;
    // "session b" stands before "session a" so that any sorting under an empty needle would show,
    // and "main" appears as file and as command so that a filter on the wrong kind would show.
    const QList<CommandPaletteItem> items { item("main", K::file), item("session b", K::session), item("agent", K::agent),
        item("main", K::command), item("sym", K::symbol), item("session a", K::session) };
    struct Case {
        CommandPaletteMode mode;
        QStringList expected;
    };
    // The all mode lists sessions and agents here; files, commands and symbols come up only in
    // their own modes.
    const Case cases[] = {
        { CommandPaletteMode::all, { "session b", "agent", "session a" } },
        { CommandPaletteMode::agents, { "agent" } },
        { CommandPaletteMode::history, { "session b", "session a" } },
        { CommandPaletteMode::files, { "main" } },
        { CommandPaletteMode::symbols, { "sym" } },
        { CommandPaletteMode::commands, { "main" } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(titles(ranking.rank(items, { QString(), c.mode })), c.expected) << rawValue(c.mode).toStdString();
        // Only spaces is no needle at all: provider order, no sorting.
        EXPECT_EQ(titles(ranking.rank(items, { "  \t\u3000", c.mode })), c.expected);
    }
    // An exact match of a kind the mode does not show stays out.
    EXPECT_TRUE(ranking.rank(items, { "main", CommandPaletteMode::all }).isEmpty());
}

TEST(CommandPaletteRanking, PreparingInPiecesGivesTheSameOrderAsAtOnce)
{
    const CommandPaletteRankingService ranking;
    QList<CommandPaletteItem> first, second;
    // Since 7 and 40 share no factor, (i * 7) % 40 gives each number from 0 to 39 once, in
    // scrambled order. Every third item goes to the second list, so the title orders of the two
    // pieces interleave and appending must merge them.
    for (int i = 0; i < 40; ++i)
        (i % 3 ? first : second).append(item(QStringLiteral("file%1").arg((i * 7) % 40), CommandPaletteItemKind::file));
    // "file3" is already in the first list, from i = 29 (203 % 40 = 3), so this makes a tie that
    // spans both pieces.
    second.append(item("file3"));
    const CommandPalettePreparedItems pieces = CommandPalettePreparedItems(first).appending(second);
    // The flag stays false, so rank has no reason to give up and its optional result can be
    // dereferenced below.
    const std::atomic<bool> never { false };
    for (const char* needle : { "file", "1", "e3", "" }) {
        const CommandPaletteQuery query { needle, CommandPaletteMode::files };
        // The expected side prepares first + second in one go, which also fixes the input order
        // that the empty needle has to give back across the piece boundary.
        EXPECT_EQ(titles(*ranking.rank(pieces, query, never)), titles(ranking.rank(first + second, query))) << needle;
    }
}

// Texts every fast path meets: ASCII, Latin-1 with every case pair, CR LF, combining marks, emoji,
// CJK, full lower-casing, lone surrogates.
const char16_t* const mixedTexts[] = { u"", u"Main.CPP", u"a\r\nb\rc\n", u"\u00c0\u00de\u00d7\u00df\u00ff\u00b5 \u00c9T\u00c9",
    u"\u00a0\u00ad\t\u007f", u"cafe\u0301", u"Cafe\u0301 CAF\u00c9", u"\u0130stanbul", u"\u1e9e\u03a3\u039f\u03a3",
    u"\U0001F468\u200D\U0001F469\u200D\U0001F467x", u"\U0001F1EB\U0001F1F7ab", u"\u6570\u636e_\u30c7\u30fc\u30bf.txt",
    u"\u043f\u0440\u0418\u041c\u0435\u0440", u"\u1100\u1161\u11a8", u"\xd800x\xdc00", u"e\u0332\u0301" };

TEST(CommandPaletteRanking, PreparedTextsMatchTheGeneralFolding)
{
    QList<CommandPaletteItem> items;
    // Each text is used three ways, as title, behind an ASCII prefix as subtitle and upper-cased
    // as keyword, so folding meets it in different surroundings and from either case.
    for (const char16_t* text : mixedTexts)
        items.append(item(QString::fromUtf16(text), CommandPaletteItemKind::file, { QString::fromUtf16(text).toUpper() }, u"src/"_s + QString::fromUtf16(text)));
    const CommandPalettePreparedItems prepared(items);
    ASSERT_EQ(prepared.entries().size(), items.size());
    for (const CommandPalettePreparedItems::Entry& entry : prepared.entries()) {
        // Entries are in title order, not input order, so the source item has to be found through
        // entry.item.
        const CommandPaletteItem& source = items[entry.item];
        // This is the order in which an entry's texts lie in its batch: title, subtitle, then
        // keywords. The index t below relies on it.
        const QStringList texts { source.title, *source.subtitle, source.keywords.front() };
        ASSERT_EQ(entry.textCount, texts.size());
        const CommandPalettePreparedItems::Batch& batch = prepared.batch(entry.batch);
        for (qsizetype t = 0; t < texts.size(); ++t) {
            // An entry's texts are consecutive in batch.texts from firstText on, and each one is a
            // begin and length within the batch's shared text.
            const CommandPalettePreparedItems::Text& text = batch.texts[size_t(entry.firstText + t)];
            const std::u16string folded = CommandPalettePreparedItems::foldedText(texts[t]);
            const std::u16string_view got = std::u16string_view(batch.text).substr(size_t(text.begin), size_t(text.length));
            const std::string label = texts[t].toStdString();
            EXPECT_EQ(got, folded) << label;
            EXPECT_EQ(text.mask, CommandPalettePreparedItems::maskOf(folded)) << label;
            const std::vector<std::int32_t> clusters = Unicode::Graphemes::boundaries(folded);
            // The boundaries include both the start and the end, so there is one more of them than
            // clusters. "a\r\nb\rc\n" has the boundaries 0, 1, 3, 4, 5, 6 and 7, seven in all for
            // six clusters.
            EXPECT_EQ(text.clusters, qint32(clusters.size()) - 1) << label;
            // A negative index means that no boundary list was stored. That is allowed only when
            // every code unit is a cluster of its own, as in "Main.CPP" with 8 units and 9
            // boundaries; otherwise positions counted in clusters would be wrong.
            if (text.boundaries >= 0)
                EXPECT_TRUE(std::equal(clusters.begin(), clusters.end(), batch.boundaries.begin() + text.boundaries)) << label;
            else
                EXPECT_EQ(qsizetype(clusters.size()), qsizetype(folded.size()) + 1) << label;
        }
    }
}

TEST(CommandPaletteRanking, TitleOrderIsTheCollatorsOverPiecesPreparedSideBySide)
{
    // Enough entries for several pieces and an odd one out in the merges; titles mixing the fast
    // paths with names the collator alone can order, equal titles, and titles equal but for case
    // or leading zeros, and names of other scripts beside Latin ones of the same start.
    const QStringList stems { "file", "File", "f\u00efle", "fi\u0301le", "\u6587\u4ef6", "file_", "file-", "FILE.", "r\u00e9sum\u00e9", "resume",
        "\U0001F600", "a", "", "zz", "\u0444\u0430\u0439\u043b", "file_\u0444", "File_\u0424", "file_\u00df" };
    QList<CommandPaletteItem> items;
    for (int i = 0; i < 13000; ++i) {
        const QString& stem = stems[i % stems.size()];
        const int number = (i * 37) % 600;
        // Every third number is padded to four digits, so i = 3 gives "0111" where others have
        // plain numbers; the order must treat such digits by value as the collator does.
        const QString digits = i % 3 ? QString::number(number) : QStringLiteral("%1").arg(number, 4, 10, QChar(u'0'));
        // Every fifth title ends in "0" instead of ".txt", which lengthens its run of digits: i =
        // 5 gives "file_1850" from the number 185.
        items.append(item(stem + digits + (i % 5 ? u".txt"_s : u"0"_s), CommandPaletteItemKind::file));
    }
    std::vector<QCollatorSortKey> keys;
    for (const CommandPaletteItem& each : items)
        keys.push_back(FileSystemDomain::NaturalOrder::sortKey(each.title));
    std::vector<qint32> expected(size_t(items.size()));
    std::iota(expected.begin(), expected.end(), 0);
    // The reference order sorts indices by collator key. It has to be a stable sort, because
    // titles with equal keys must stay in input order.
    std::stable_sort(expected.begin(), expected.end(), [&](qint32 a, qint32 b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });

    // Runs the jobs on the calling thread from last to first, so a preparation that relied on the
    // jobs finishing in index order would give a different result here.
    const auto inTurn = [](qsizetype count, const std::function<void(qsizetype)>& job) {
        for (qsizetype index = count - 1; index >= 0; --index)
            job(index);
    };
    const CommandPalettePreparedItems alone(items);
    // The pieces hold 5000 and 8000 items. Item numbers have to run on across the append, since
    // expected numbers all 13000 items in one sequence.
    const CommandPalettePreparedItems inPieces = CommandPalettePreparedItems().appending(items.mid(0, 5000), inTurn).appending(items.mid(5000), inTurn);
    for (const CommandPalettePreparedItems* prepared : { &alone, &inPieces }) {
        std::vector<qint32> order;
        for (const CommandPalettePreparedItems::Entry& entry : prepared->entries())
            order.push_back(entry.item);
        EXPECT_EQ(order, expected);
    }
}

TEST(CommandPaletteRanking, CancelledRankingGivesNothingUnlessTheNeedleIsEmpty)
{
    const CommandPaletteRankingService ranking;
    const CommandPalettePreparedItems prepared(QList<CommandPaletteItem> { item("main"), item("maine") });
    // Set before ranking starts, so cancellation does not depend on timing.
    const std::atomic<bool> cancelled { true };
    EXPECT_EQ(ranking.rank(prepared, { "main", CommandPaletteMode::files }, cancelled), std::nullopt);
    // A blank needle needs no scoring or sorting, so the items come back in input order even with
    // the flag set.
    const auto unfiltered = ranking.rank(prepared, { " ", CommandPaletteMode::files }, cancelled);
    ASSERT_TRUE(unfiltered);
    EXPECT_EQ(titles(*unfiltered), QStringList({ "main", "maine" }));
}

TEST(CommandPaletteNavigation, TransitionsKeepTheSelectionWithinTheItems)
{
    const CommandPaletteNavigationService navigation;
    QList<CommandPaletteItem> five;
    for (int i = 0; i < 5; ++i)
        five.append(item(QString::number(i)));
    // Index 2, a query text, a status and a true last flag all differ from the defaults, so each
    // transition below shows which of them it keeps and which it resets.
    const CommandPaletteState state(true, { "x", CommandPaletteMode::agents }, five, 2, QStringLiteral("status"), true);

    EXPECT_EQ(navigation.moveSelection(state, -10).selectedIndex, 0);
    EXPECT_EQ(navigation.moveSelection(state, 10).selectedIndex, 4);
    // Adding the largest qint64 to index 2 would overflow, so the limit has to be applied without
    // computing the plain sum.
    EXPECT_EQ(navigation.moveSelection(state, std::numeric_limits<qint64>::max()).selectedIndex, 4);
    EXPECT_EQ(navigation.moveSelection(state, std::numeric_limits<qint64>::min()).selectedIndex, 0);
    const CommandPaletteState empty(true, {}, {}, 0, std::nullopt, false);
    // With no items there is no last index to clamp to; the state comes back unchanged instead of
    // selecting -1.
    EXPECT_EQ(navigation.moveSelection(empty, 3), empty);

    // Index 7 lies beyond the five items. The state itself accepts that, and setItems is what
    // brings it back into range.
    const CommandPaletteState far(true, {}, five, 7, std::nullopt, false);
    // Three items leave 2 as the last index, and an empty list gives 0.
    EXPECT_EQ(navigation.setItems(five.mid(0, 3), far).selectedIndex, 2);
    EXPECT_EQ(navigation.setItems({}, far).selectedIndex, 0);

    const CommandPaletteState presented = navigation.present(state, CommandPaletteMode::files);
    // Presenting clears the query text and the status and selects the first item, but keeps the
    // items already held.
    EXPECT_EQ(presented, CommandPaletteState(true, { "", CommandPaletteMode::files }, five, 0, std::nullopt, true));
    // Dismissing also drops the items, yet the mode stays as it was.
    EXPECT_EQ(navigation.dismiss(state), CommandPaletteState(false, { "", CommandPaletteMode::agents }, {}, 0, std::nullopt, false));
    // A new text sends the selection from 2 back to 0, while mode, items and status remain.
    EXPECT_EQ(navigation.updateQuery(state, "new"), CommandPaletteState(true, { "new", CommandPaletteMode::agents }, five, 0, QStringLiteral("status"), true));
}

} // namespace
} // namespace CommandPaletteDomain
