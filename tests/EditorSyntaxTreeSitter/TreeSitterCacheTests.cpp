/*
 * Checks how an edited text is described to tree-sitter and how parsed trees are cached by grammar
 * and document key. The input tests turn two buffers into an edit in bytes and points, and hold it
 * against fixed strings or slow reference counts. The cache tests share a fixture whose registry
 * hands out grammars; asking a grammar for a tree, directly or through the provider, reuses the
 * key's tree, re-parses from it or parses from scratch. Parse counters and the key list, ordered
 * from least to most recently used, show which of these happened. The last two tests compare
 * cached results with fresh ones, over random edits and then across threads.
 */
#include "TreeSitterTestSupport.h"

#include "EditorSyntaxTreeSitter/TreeSitterTextInput.h"

#include "EditorEngine/Syntax/SyntaxTokenPipeline.h"

#include "../EventLoopTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

using namespace EditorSyntaxTreeSitter;
using EditorEngine::TextBuffer;
using TreeSitterTesting::describe;
using TreeSitterTesting::request;
using Counts = TreeSitterGrammar::ParseCounts;

// Has to sit in the global namespace beside TSPoint: gtest's templates find it by
// argument-dependent lookup, which does not look into the anonymous namespace below. The same
// holds for PrintTo.
inline bool operator==(const TSPoint& a, const TSPoint& b)
{
    return a.row == b.row && a.column == b.column;
}
inline void PrintTo(const TSPoint& point, std::ostream* os)
{
    *os << "(" << point.row << ", " << point.column << ")";
}

namespace {

struct CacheTest : testing::Test {
    // Declared before the registry because its options are used to create it; being destroyed in
    // reverse order, it also outlives the fixture's own hold on the registry.
    TreeSitterTesting::QuietPressure pressure;
    std::shared_ptr<TreeSitterGrammarRegistry> registry = TreeSitterGrammarRegistry::create(pressure.options());
    TreeSitterSyntaxProvider provider { registry };
    int freshKeys = 0;

    // The tokens of a parse from scratch: a key never used before.
    QList<EditorEngine::EditorSyntaxToken> fresh(const QString& language, const TextBuffer& text)
    {
        // The counter goes up before it is used, giving fresh-1, fresh-2 and so on, so there is no
        // earlier tree under the key to start from. Each call also adds a cache entry, which can
        // push out the least recently used key.
        return provider.tokens(text, request(language, std::nullopt, QStringLiteral("fresh-%1").arg(++freshKeys)));
    }
};

// Flattens an edit into one line so that a failed comparison shows all its numbers. The three
// points are the start, the old end and the new end, each as row,column.
std::string describe(const std::optional<TSInputEdit>& edit)
{
    if (!edit)
        return "none";
    return QStringLiteral("bytes %1 %2 %3 points %4,%5 %6,%7 %8,%9")
        .arg(edit->start_byte)
        .arg(edit->old_end_byte)
        .arg(edit->new_end_byte)
        .arg(edit->start_point.row)
        .arg(edit->start_point.column)
        .arg(edit->old_end_point.row)
        .arg(edit->old_end_point.column)
        .arg(edit->new_end_point.row)
        .arg(edit->new_end_point.column)
        .toStdString();
}

std::string editBetween(const QString& before, const QString& after)
{
    return describe(TreeSitterTextInput::edit(TextBuffer(before), false, TextBuffer(after), false));
}

// The common ends counted unit by unit, to check the chunk-skipping walk against.
TreeSitterTextInput::CommonEnds naiveEnds(const QString& a, const QString& b)
{
    // Neither end can be longer than the shorter text, so this one bound keeps both loops inside
    // both strings.
    const qsizetype shorter = std::min(a.size(), b.size());
    qsizetype p = 0;
    while (p < shorter && a[p] == b[p])
        ++p;
    qsizetype s = 0;
    // The suffix may use only what the prefix left over. For "aa" and "aaa" the prefix takes 2, so
    // the suffix stays 0; without the subtraction it would count the same two units again and the
    // ends would overlap.
    while (s < shorter - p && a[a.size() - 1 - s] == b[b.size() - 1 - s])
        ++s;
    return { p, s };
}

// Points as tree-sitter counts them: rows by line feeds only, columns in bytes.
TSPoint naivePoint(const QString& text, qsizetype offset)
{
    // The search starts one unit before the offset, so a feed at the offset itself still belongs
    // to the current row. It is clamped to 0 because Qt reads a negative start as counted from the
    // end of the string.
    const qsizetype lastFeed = text.lastIndexOf(u'\n', offset - 1 < 0 ? 0 : offset - 1);
    const auto rows = text.first(offset).count(u'\n');
    // Offset 0 is tested apart: if the text opens with a line feed, the clamped search finds it at
    // 0 and the line would seem to start at 1, past the offset.
    const qsizetype lineStart = offset == 0 || lastFeed < 0 ? 0 : lastFeed + 1;
    // Columns are doubled because a UTF-16 unit takes two bytes. In "a\rb\nc", offset 5 lies one
    // unit past the line start at 4, which gives row 1, column 2.
    return TSPoint { static_cast<uint32_t>(rows), static_cast<uint32_t>((offset - lineStart) * 2) };
}

} // namespace

TEST(TreeSitterTextInput, EditsSpanTheChangedMiddleInBytesAndPoints)
{
    // "let a = 1" becoming "let ab = 1".
    EXPECT_EQ(editBetween("let a = 1", "let ab = 1"), "bytes 10 10 12 points 0,10 0,10 0,12");
    // With no common ends the edit covers everything: three old units are bytes 0 to 6, four new
    // ones bytes 0 to 8.
    EXPECT_EQ(editBetween("abc", "xyzw"), "bytes 0 6 8 points 0,0 0,6 0,8");
    // The changed digit is unit 8, so bytes 16 to 18. Its row starts at unit 4, which puts the
    // column at (8 - 4) * 2 = 8.
    EXPECT_EQ(editBetween("a\nb\nc = 1\nd", "a\nb\nc = 2\nd"), "bytes 16 18 18 points 2,8 2,10 2,10");
    // CR LF is one break and one row; a final line feed starts a row.
    EXPECT_EQ(editBetween("a\r\nb", "a\r\nbc"), "bytes 8 8 10 points 1,2 1,2 1,4");
    EXPECT_EQ(editBetween("a\n", "a\nb"), "bytes 4 4 6 points 1,0 1,0 1,2");
    EXPECT_EQ(editBetween("same", "same"), "none");
    // A lone CR is no row for tree-sitter.
    const TextBuffer lone(QStringLiteral("a\rb\nc"));
    EXPECT_TRUE(TreeSitterTextInput::hasLoneCarriageReturn(lone, 0, 5));
    // The range matters: units 0 to 3 hold "a" and a CR LF pair, while the lone CR at unit 4 lies
    // outside it.
    EXPECT_FALSE(TreeSitterTextInput::hasLoneCarriageReturn(TextBuffer(QStringLiteral("a\r\nb\r")), 0, 3));
    EXPECT_EQ(TreeSitterTextInput::point(lone, 4, true), (TSPoint { 1, 0 }));
    EXPECT_EQ(TreeSitterTextInput::point(lone, 5, true), (TSPoint { 1, 2 }));
    // Three units precede this offset and the CR among them starts no row, so the point is still
    // on row 0, at byte column 6.
    EXPECT_EQ(TreeSitterTextInput::point(lone, 3, true), (TSPoint { 0, 6 }));
}

TEST(TreeSitterTextInput, CommonEndsSkipSharedChunksAndMatchAUnitByUnitCount)
{
    // A fixed seed makes the sequence of edits the same on each run, so a failing round can be
    // reproduced.
    std::mt19937 random(7);
    // Picks are made by UTF-16 unit, so the emoji counts as two entries and its halves can land
    // apart. The texts therefore hold unpaired surrogates and lone CRs as well as CR LF pairs.
    const QString alphabet = QStringLiteral("ab\n\r{}\" \U0001F600");
    QString base;
    for (int i = 0; i < 30'000; ++i)
        base += alphabet[int(random() % alphabet.size())];
    TextBuffer before(base);
    for (int round = 0; round < 200; ++round) {
        TextBuffer after = before;
        // The extra 1 lets an edit start at the very end, which makes it an append; the length is
        // then cut to what remains.
        const qint64 at = random() % (after.utf16Length() + 1);
        const qint64 length = std::min<qint64>(random() % 40, after.utf16Length() - at);
        QString insert;
        for (int i = 0, n = int(random() % 8); i < n; ++i)
            insert += alphabet[int(random() % alphabet.size())];
        after.replace(at, length, insert);
        const QString a = before.storage();
        const QString b = after.storage();
        const auto ends = TreeSitterTextInput::commonEnds(before, after);
        const auto expected = naiveEnds(a, b);
        ASSERT_EQ(ends.prefix, expected.prefix) << round;
        ASSERT_EQ(ends.suffix, expected.suffix) << round;
        // These are the two places in the new text that an edit needs as points: where the change
        // starts and where it ends.
        for (qint64 offset : { ends.prefix, b.size() - ends.suffix })
            ASSERT_EQ(TreeSitterTextInput::point(after, offset, TreeSitterTextInput::hasLoneCarriageReturn(after, 0, b.size())),
                naivePoint(b, offset))
                << round << " at " << offset;
        // Edits pile up on the same text, so later rounds compare buffers that have already been
        // changed many times.
        before = after;
    }
}

TEST_F(CacheTest, ReusesTheTreeOfAnUnchangedTextAndReparsesEditsIncrementally)
{
    const auto grammar = registry->grammar("typescript");
    const TextBuffer text(QStringLiteral("let a = 1;\n"));
    ASSERT_NE(grammar->tree(text, QStringLiteral("doc")), nullptr);
    // A separate buffer with equal contents still counts as unchanged: the counters stay at one
    // parse from scratch and none incremental.
    ASSERT_NE(grammar->tree(TextBuffer(QStringLiteral("let a = 1;\n")), QStringLiteral("doc")), nullptr);
    EXPECT_EQ(grammar->parseCounts(), (Counts { 1, 0 }));

    grammar->tree(TextBuffer(QStringLiteral("let ab = 1;\n")), QStringLiteral("doc"));
    EXPECT_EQ(grammar->parseCounts(), (Counts { 1, 1 }));

    // Texts without a document share the empty key: each re-parses as an edit of the other.
    grammar->tree(TextBuffer(QStringLiteral("x;")), std::nullopt);
    grammar->tree(TextBuffer(QStringLiteral("y;")), std::nullopt);
    grammar->tree(TextBuffer(QStringLiteral("x;")), std::nullopt);
    // The first "x;" is the second parse from scratch. "y;" and the returning "x;" are both
    // incremental, because a key holds just its latest text and not the earlier ones.
    EXPECT_EQ(grammar->parseCounts(), (Counts { 2, 3 }));
    EXPECT_EQ(grammar->cachedKeys(), (QStringList { "doc", "" }));
}

TEST_F(CacheTest, KeepsTheSixteenMostRecentlyUsedTreesAndTrimsOnRequest)
{
    const auto grammar = registry->grammar("json");
    const TextBuffer text(QStringLiteral("[1]"));
    for (int key = 0; key < 17; ++key)
        grammar->tree(text, QString::number(key));
    QStringList keys = grammar->cachedKeys();
    EXPECT_EQ(keys.size(), 16);
    EXPECT_FALSE(keys.contains("0"));
    EXPECT_EQ(keys.last(), "16");
    // Using a key moves it to the back; the first key is gone and parses from scratch again.
    grammar->tree(text, QStringLiteral("1"));
    EXPECT_EQ(grammar->cachedKeys().last(), "1");
    const Counts before = grammar->parseCounts();
    // Parsing "0" again fills the cache past sixteen once more and drops "2", by now the oldest.
    // The order then ends in "1", "0", which the trims below rely on.
    grammar->tree(text, QStringLiteral("0"));
    EXPECT_EQ(grammar->parseCounts().fromScratch, before.fromScratch + 1);

    registry->grammar("swift")->tree(TextBuffer(QStringLiteral("let a = 1")), QStringLiteral("s"));
    registry->trimAllCaches(8);
    EXPECT_EQ(grammar->cachedKeys().size(), 8);
    EXPECT_EQ(grammar->cachedKeys().last(), "0");
    registry->trimAllCaches(2);
    EXPECT_EQ(grammar->cachedKeys(), (QStringList { "1", "0" }));
    // The limit applies to each grammar's cache on its own, so the single swift tree survives a
    // trim to 2 although the json cache holds two as well.
    EXPECT_EQ(registry->grammar("swift")->cachedKeys(), QStringList { "s" });
}

TEST_F(CacheTest, MemoryPressureTrimsEveryCacheOnAWorker)
{
    const auto grammar = registry->grammar("json");
    // Twelve trees stay below the cache's own limit of sixteen and above the eight left by a
    // warning, so the drop can come only from the trim.
    for (int key = 0; key < 12; ++key)
        grammar->tree(TextBuffer(QStringLiteral("[%1]").arg(key)), QString::number(key));
    ASSERT_NE(registry->pressureMonitor(), nullptr);
    ASSERT_TRUE(registry->pressureMonitor()->isRunning());
    registry->pressureMonitor()->source()->report(Platform::MemoryPressureLevel::Warning);
    // The trim does not have to be finished when report() returns, so the test runs the event loop
    // until it shows. Waiting here before reporting the critical level keeps the two steps apart.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return grammar->cachedKeys().size() == 8; }));
    registry->pressureMonitor()->source()->report(Platform::MemoryPressureLevel::Critical);
    ASSERT_TRUE(Testing::processEventsUntil([&] { return grammar->cachedKeys().size() == 2; }));
}

TEST_F(CacheTest, TextsBeyondTheParseLimitGetNoTreeAndDropTheirEntry)
{
    const auto grammar = registry->grammar("json");
    ASSERT_NE(grammar->tree(TextBuffer(QStringLiteral("[1]")), QStringLiteral("big")), nullptr);
    // One unit over the limit is enough to be refused. The small tree stored under the same key
    // must go too, or it would stay cached for a text it no longer matches.
    const TextBuffer huge(QString(TreeSitterGrammar::maxParsedLength + 1, u' '));
    EXPECT_EQ(grammar->tree(huge, QStringLiteral("big")), nullptr);
    EXPECT_TRUE(grammar->cachedKeys().isEmpty());
    EXPECT_TRUE(provider.tokens(huge, request("json")).isEmpty());
}

// A closed document's tree leaves every grammar's cache at once; other documents' trees stay.
TEST_F(CacheTest, ReleasingADocumentDropsItsTreesAndKeepsTheOthers)
{
    ASSERT_FALSE(provider.tokens(TextBuffer(QStringLiteral("[1]")), request("json", std::nullopt, QStringLiteral("a.json"))).isEmpty());
    ASSERT_FALSE(provider.tokens(TextBuffer(QStringLiteral("[2]")), request("json", std::nullopt, QStringLiteral("b.json"))).isEmpty());
    // The same document key is used in a second grammar, so that the release has to reach more
    // than one cache.
    ASSERT_FALSE(provider.tokens(TextBuffer(QStringLiteral("let a = 1")), request("typescript", std::nullopt, QStringLiteral("a.json"))).isEmpty());

    // This pipeline has a provider object of its own, yet the release reaches the trees made above
    // because both providers share one registry.
    const EditorEngine::SyntaxTokenPipeline pipeline { EditorEngine::SyntaxTokenPipeline::Providers { std::make_shared<TreeSitterSyntaxProvider>(registry) } };
    pipeline.releaseDocument(QStringLiteral("a.json"));
    EXPECT_EQ(registry->grammar("json")->cachedKeys(), QStringList { QStringLiteral("b.json") });
    EXPECT_TRUE(registry->grammar("typescript")->cachedKeys().isEmpty());
}

// A 5 MB minified script would cost its tree hundreds of megabytes: tree-sitter leaves a file the
// editor counts as large (over a mebibyte) to the regex grammars, and keeps no tree of it.
TEST_F(CacheTest, AFileTheEditorCountsAsLargeIsNotParsed)
{
    const QString statement = QStringLiteral("function f(a,b){return [a,b].map(function(x){return x*2})};");
    const TextBuffer minified(statement.repeated(5 * 1024 * 1024 / statement.size()));
    EXPECT_FALSE(provider.accepts(minified, request("javascript")));
    // Asks the grammar directly, past the provider's accepts(), to show that the length limit
    // holds there too.
    EXPECT_EQ(registry->grammar("javascript")->tree(minified, QStringLiteral("bundle.min.js")), nullptr);
    EXPECT_TRUE(registry->grammar("javascript")->cachedKeys().isEmpty());
    const TextBuffer script(statement.repeated(200));
    EXPECT_TRUE(provider.accepts(script, request("javascript")));
}

TEST_F(CacheTest, RandomEditsReparsedIncrementallyGiveAFreshParsesTokens)
{
    struct Language {
        const char* id;
        QString seed;
        // Many pieces open or close a string, comment or bracket without its partner, so a small
        // edit can change how the text far behind it is read.
        QStringList pieces;
    };
    const Language languages[] = {
        { "json", R"({"a": [1, 2.5, true], "b": {"c": null, "d": "x\"y"}})",
            { "\"k\": ", "1", ",", "{", "}", "[", "]", "\"", "\n", "\r\n", "\r", "null", " ", "\U0001F600" } },
        { "typescript", "function f(a: number) {\n  return a.b(a) /* c */;\n}\nconst s = `t${x}`;\n",
            { "let ", "x", "(", ")", "{", "}", "/*", "*/", "//", "\n", "\r", "\"", "`", "${", ": string", "\U0001F600", " " } },
        { "swift", "struct S {\n  var a = \"x\\(y)z\"\n  func f(_ b: Int) -> Int { return b + 1 }\n}\n",
            { "let ", "x", "(", ")", "{", "}", "/*", "*/", "\"", "\\(", "\n", "\r\n", "\U0001F600", " ", "func " } },
    };
    std::mt19937 random(11);
    for (const Language& language : languages) {
        TextBuffer text(language.seed);
        const auto grammar = registry->grammar(language.id);
        const Counts start = grammar->parseCounts();
        for (int round = 0; round < 60; ++round) {
            const qint64 at = random() % (text.utf16Length() + 1);
            const qint64 length = std::min<qint64>(random() % 6, text.utf16Length() - at);
            // Never split a surrogate pair: the editor's texts do not.
            const QString before = text.storage();
            // The first test catches a start between the halves of a pair, the second an end
            // there. With an emoji at units 5 and 6, a start at 6 is skipped, and so is a start at
            // 4 with length 2.
            if ((at > 0 && QChar::isHighSurrogate(before[at - 1].unicode()))
                || (at + length < before.size() && QChar::isLowSurrogate(before[at + length].unicode())))
                continue;
            text.replace(at, length, language.pieces[int(random() % language.pieces.size())]);
            const auto incremental = provider.tokens(text, request(language.id, std::nullopt, QStringLiteral("doc")));
            ASSERT_EQ(describe(incremental), describe(fresh(language.id, text)))
                << language.id << " round " << round << ":\n" << text.storage().toStdString();
        }
        // Equal tokens alone would also pass if each round parsed from scratch. The fresh parses
        // do not raise this counter, so more than 30 steps show that the edited "doc" tree was
        // really reused.
        EXPECT_GT(grammar->parseCounts().incremental, start.incremental + 30) << language.id;
    }
}

TEST_F(CacheTest, ThreadsTokenizeOneLanguageWhileTrimsRun)
{
    QString source;
    for (int i = 0; i < 300; ++i)
        source += QStringLiteral("let v%1: number = f(%1); // c%1\n").arg(i);
    const TextBuffer text(source);
    const QStringList expected = describe(fresh("typescript", text));
    std::atomic<bool> done = false;
    std::atomic<int> mismatches = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            TextBuffer mine = text;
            for (int round = 0; round < 25; ++round) {
                // Each thread edits and restores its own document, so parses are incremental.
                mine.replace(0, 0, QStringLiteral("x;"));
                // The key is the thread's own here, d0 to d3, but the request below uses t % 2, so
                // d0 and d1 are worked on by several threads at once.
                provider.tokens(mine, request("typescript", std::pair(1, 20), QStringLiteral("d%1").arg(t)));
                mine.replace(0, 2, QString());
                // The text is back to its first form, so the tokens must equal the expected ones
                // whether the tree was reused, re-parsed or just trimmed away. The sum is atomic
                // as all four threads add to it.
                mismatches += describe(provider.tokens(mine, request("typescript", std::nullopt, QStringLiteral("d%1").arg(t % 2)))) != expected;
            }
        });
    }
    std::thread trimmer([&] {
        for (int round = 0; !done; ++round)
            registry->trimAllCaches(round % 3);
    });
    for (auto& thread : threads)
        thread.join();
    // Must be set after the workers are joined, so that trims run during all their work, and
    // before the trimmer is joined, as its loop ends on nothing else.
    done = true;
    trimmer.join();
    EXPECT_EQ(mismatches, 0);
}
