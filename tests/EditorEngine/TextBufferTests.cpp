#include "TextTestSupport.h"

#include <QFile>
#include <QStringDecoder>

#include <random>

#include <gtest/gtest.h>

using namespace EditorEngine;
using namespace EditorEngineTest;
using EditorDomain::EditorSelection;

namespace {

struct IndexCase {
    const char16_t* text;
    QList<qint64> starts;
    QList<qint64> lengths;
};

} // namespace

TEST(TextBuffer, IndexesLinesOfEveryBreakKind)
{
    const IndexCase cases[] = {
        { u"", { 0 }, { 0 } },
        { u"a\n", { 0, 2 }, { 1, 0 } },
        { u"a\r\nb", { 0, 3 }, { 1, 1 } },
        { u"\r\r\n", { 0, 1, 3 }, { 0, 0, 0 } },
        { u"ab\rcd\n\nx", { 0, 3, 6, 7 }, { 2, 2, 0, 1 } },
    };
    for (const auto& c : cases) {
        const TextBuffer buffer(QString::fromUtf16(c.text));
        EXPECT_EQ(buffer.lineStartOffsets().toList(), c.starts) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(buffer.lineContentLengths().toList(), c.lengths);
        EXPECT_EQ(buffer.lineCount(), c.starts.size());
    }
}

TEST(TextBuffer, ConvertsAndClampsOffsetsAndPositions)
{
    const TextBuffer buffer(QStringLiteral("a\r\nb"));
    EXPECT_EQ(buffer.lineColumn(2), EditorPosition(1, 3)); // between CR and LF: the line the pair ends
    EXPECT_EQ(buffer.lineColumn(3), EditorPosition(2, 1));
    EXPECT_EQ(buffer.lineColumn(-5), EditorPosition(1, 1));
    EXPECT_EQ(buffer.lineColumn(99), EditorPosition(2, 2));
    EXPECT_EQ(buffer.offset(1, 9), 1); // never inside or after the break
    EXPECT_EQ(buffer.offset(0, 0), 0);
    EXPECT_EQ(buffer.offset(-3, 2), 1);
    EXPECT_EQ(buffer.offset(7, 1), 3);
    EXPECT_EQ(buffer.range(4, -2), EditorRange(2, 2, 2, 2));
    EXPECT_EQ(buffer.utf16Range(EditorRange(1, 2, 2, 2)), (Utf16Range { 1, 3 }));
    EXPECT_EQ(buffer.text(EditorRange(1, 1, 2, 9)), QStringLiteral("a\r\nb"));

    const LineInfo first = buffer.lineInfo(0);
    EXPECT_EQ(first, LineInfo(1, { 0, 3 }, { 0, 1 }, QStringLiteral("a"), true));
    EXPECT_EQ(buffer.lineInfo(5), LineInfo(2, { 3, 1 }, { 3, 1 }, QStringLiteral("b"), false));
    EXPECT_EQ(buffer.lineInfoContaining(2).number, 1);
    EXPECT_EQ(TextBuffer().lineInfo(1), LineInfo(1, { 0, 0 }, { 0, 0 }, QString(), false));
}

TEST(TextBuffer, ApplyKeepsTheEditsRangeAndReindexesAroundBreaks)
{
    TextBuffer buffer(QStringLiteral("ab\rcd"));
    // An LF right after a CR that ends a line joins it into one break: no new line.
    TextChange change = buffer.apply(TextEdit { EditorRange(2, 1, 2, 1), QStringLiteral("\n") });
    EXPECT_EQ(buffer.storage(), QStringLiteral("ab\r\ncd"));
    EXPECT_EQ(buffer.lineStartOffsets().toList(), (QList<qint64> { 0, 4 }));
    EXPECT_EQ(change.replacedText, QString());
    EXPECT_EQ(change.beforeTextLength, 5);
    EXPECT_EQ(change.afterTextLength, 6);

    // A letter between CR and LF splits the pair into two breaks.
    buffer.replace(3, 0, QStringLiteral("x"));
    EXPECT_EQ(buffer.storage(), QStringLiteral("ab\rx\ncd"));
    EXPECT_EQ(buffer.lineStartOffsets().toList(), (QList<qint64> { 0, 3, 5 }));

    // Deleting everything leaves one empty line; the change keeps the out-of-range range given.
    EditorDomain::EditorRange wide;
    wide.start = EditorPosition(1, 1);
    wide.end = EditorPosition(40, 40);
    change = buffer.apply(TextEdit { wide, QString() });
    EXPECT_EQ(change.range, wide);
    EXPECT_EQ(change.replacedText, QStringLiteral("ab\rx\ncd"));
    EXPECT_EQ(buffer.lineCount(), 1);
    EXPECT_EQ(buffer.utf16Length(), 0);

    // An edit whose end precedes its start inserts at its start.
    TextBuffer reversed(QStringLiteral("abc"));
    EditorDomain::EditorRange backwards;
    backwards.start = EditorPosition(1, 3);
    backwards.end = EditorPosition(1, 1);
    reversed.apply(TextEdit { backwards, QStringLiteral("X") });
    EXPECT_EQ(reversed.storage(), QStringLiteral("abXc"));
}

TEST(TextBuffer, SnapshotsAreIndependentValues)
{
    TextBuffer original(QStringLiteral("one\ntwo"));
    const TextBuffer snapshot = original;
    original.apply(TextEdit { EditorRange(2, 1, 2, 1), QStringLiteral("new\n") });
    EXPECT_EQ(snapshot.storage(), QStringLiteral("one\ntwo"));
    EXPECT_EQ(snapshot.lineCount(), 2);
    EXPECT_EQ(original.storage(), QStringLiteral("one\nnew\ntwo"));

    auto [copy, change] = snapshot.applying(TextEdit { EditorRange(1, 1, 1, 4), QStringLiteral("1") });
    EXPECT_EQ(copy.storage(), QStringLiteral("1\ntwo"));
    EXPECT_EQ(change.replacedText, QStringLiteral("one"));
    EXPECT_EQ(snapshot.storage(), QStringLiteral("one\ntwo"));
    EXPECT_EQ(copy, TextBuffer(QStringLiteral("1\ntwo")));
    EXPECT_NE(copy, snapshot);
}

TEST(TextBuffer, FinalBreakRulesGiveDifferentTables)
{
    const TextBuffer plain(QStringLiteral("a\n"));
    const TextBuffer document = plain.withFinalBreak(TextBuffer::FinalBreak::endsLastLine);
    EXPECT_EQ(plain.lineCount(), 2);
    EXPECT_EQ(document.lineCount(), 1);
    EXPECT_EQ(document.lineInfo(1), LineInfo(1, { 0, 2 }, { 0, 1 }, QStringLiteral("a"), true));
    EXPECT_EQ(document.lineColumn(2), EditorPosition(1, 3));
    EXPECT_EQ(document.offset(1, 3), 1);
    EXPECT_NE(plain, document);
    EXPECT_EQ(TextBuffer(QStringLiteral("a")), TextBuffer(QStringLiteral("a")).withFinalBreak(TextBuffer::FinalBreak::endsLastLine));
}

// Random edits over texts heavy in CR, LF and surrogates, spread over several storage chunks,
// leave the index equal to a fresh scan, under both final-break rules.
TEST(TextBuffer, RandomEditsKeepTheIndexEqualToAFreshScan)
{
    QRandomGenerator random(2718);
    for (const auto rule : { TextBuffer::FinalBreak::startsLine, TextBuffer::FinalBreak::endsLastLine }) {
        QString model = randomText(random, 8000);
        TextBuffer buffer = TextBuffer(model).withFinalBreak(rule);
        const bool startsLine = rule == TextBuffer::FinalBreak::startsLine;
        for (int step = 0; step < 400; ++step) {
            const int roll = random.bounded(100);
            const qint64 location = random.bounded(int(model.size()) + 3) - 1;
            const qint64 length = roll < 5 ? random.bounded(6000) : random.bounded(8);
            const QString replacement = randomText(random, roll >= 95 ? 1500 : random.bounded(5));
            const qint64 loc = std::clamp<qint64>(location, 0, model.size());
            const qint64 len = std::clamp<qint64>(length, 0, model.size() - loc);
            const TextBuffer before = buffer;
            const QString replaced = buffer.replace(location, length, replacement);
            ASSERT_EQ(replaced, model.mid(loc, len));
            model.replace(loc, len, replacement);
            const ReferenceIndex reference(model, startsLine);
            ASSERT_EQ(buffer.lineStartOffsets().toList(), reference.starts) << "step " << step;
            ASSERT_EQ(buffer.lineContentLengths().toList(), reference.contentLengths) << "step " << step;
            ASSERT_EQ(buffer.utf16Length(), model.size());
            if (step % 25 == 0) {
                ASSERT_EQ(buffer.storage(), model);
                ASSERT_EQ(before.utf16Length() + replacement.size() - len, buffer.utf16Length());
            }
        }
        EXPECT_EQ(buffer.storage(), model);
        EXPECT_EQ(buffer, TextBuffer(model).withFinalBreak(rule));
    }
}

// Equality answers as the texts do whether the two trees share storage or not: an edit changed
// back shares all but its path with the text before it, a text of the same length with one unit
// changed shares all but one chunk, and a text built afresh shares nothing.
TEST(TextBuffer, EqualityFollowsTheTextWhateverTheTreesShare)
{
    QRandomGenerator random(1618);
    const QString model = randomText(random, 60000);
    const TextBuffer base(model);
    for (int round = 0; round < 60; ++round) {
        TextBuffer edited = base;
        QString expected = model;
        // A few edits, then each undone in reverse order, as an undo history would.
        struct Step {
            qint64 at;
            qint64 insertedLength;
            QString replaced;
        };
        std::vector<Step> steps;
        for (int edit = 0, count = 1 + random.bounded(4); edit < count; ++edit) {
            const qint64 at = random.bounded(int(expected.size()));
            const qint64 length = std::min<qint64>(random.bounded(20), expected.size() - at);
            const QString replacement = randomText(random, random.bounded(6));
            steps.push_back({ at, replacement.size(), edited.replace(at, length, replacement) });
            expected.replace(at, length, replacement);
        }
        ASSERT_EQ(edited == base, expected == model) << "round " << round;
        for (auto step = steps.rbegin(); step != steps.rend(); ++step)
            edited.replace(step->at, step->insertedLength, step->replaced);
        ASSERT_EQ(edited.storage(), model) << "round " << round;
        ASSERT_EQ(edited, base) << "round " << round;
        ASSERT_EQ(edited, TextBuffer(model)) << "round " << round;

        // One unit changed for another of the same kind: same length, same breaks, same size.
        TextBuffer changed = base;
        qint64 at = random.bounded(int(model.size()));
        while (model[at] != u'a' && model[at] != u'b')
            at = (at + 1) % model.size();
        changed.replace(at, 1, model[at] == u'a' ? QStringLiteral("b") : QStringLiteral("a"));
        ASSERT_NE(changed, base) << "round " << round << " at " << at;
        ASSERT_NE(TextBuffer(changed.storage()), base) << "round " << round << " at " << at;
    }
}

TEST(TextBuffer, CountsUtf8BytesInTheTree)
{
    const QString text = QStringLiteral("a\u00e9\u20ac") + QString(QChar(0xD83D)) + QChar(0xDE00) + QStringLiteral("\r\n");
    TextBuffer buffer(text);
    EXPECT_EQ(buffer.utf8Length(), text.toUtf8().size());
    // Splitting the pair leaves two lone surrogates of three bytes each.
    buffer.replace(4, 0, QStringLiteral("x"));
    EXPECT_EQ(buffer.utf8Length(), 1 + 2 + 3 + 3 + 1 + 3 + 2);
}

TEST(TextBuffer, DecodesUtf8StraightIntoTheTree)
{
    // Several decoding slices, with multi-byte characters across their boundaries.
    QString text;
    for (int i = 0; text.size() < 1'500'000; ++i)
        text += QStringLiteral("l\u00ednea %1 \u20ac\U0001F600\r\n").arg(i);
    text.prepend(QChar(0xFEFF));
    const QByteArray bytes = text.toUtf8() + QByteArray("\xC3", 1);
    const TextBuffer decoded = TextBuffer::fromUtf8(bytes);
    // Unlike QString::fromUtf8, the byte-order mark stays, for the file's reader to take out.
    const QString expected = text + QChar(0xFFFD);
    EXPECT_EQ(decoded.utf16Length(), expected.size());
    EXPECT_TRUE(decoded.storage() == expected);
    EXPECT_TRUE(decoded == TextBuffer(expected));
}

// A file's byte-order mark taken out of its text is kept beside it, through edits and copies,
// and counts in no offset or column; only a leading U+FEFF is a mark.
TEST(TextBuffer, AByteOrderMarkTakenOutOfTheTextStaysWithIt)
{
    TextBuffer text = TextBuffer::fromUtf8("\xEF\xBB\xBFint x;\r\n\xEF\xBB\xBFy\n");
    text.takeByteOrderMark();
    EXPECT_TRUE(text.hasByteOrderMark());
    EXPECT_EQ(text.storage(), QStringLiteral("int x;\r\n\uFEFFy\n"));
    EXPECT_EQ(text.lineColumn(4), EditorPosition(1, 5));
    text.replace(0, 3, u"long");
    EXPECT_TRUE(text.hasByteOrderMark());
    EXPECT_TRUE(text.withFinalBreak(TextBuffer::FinalBreak::endsLastLine).hasByteOrderMark());
    // Texts compare as texts; as a file's content the mark counts too.
    const TextBuffer plain(text.storage());
    EXPECT_TRUE(text == plain);
    EXPECT_FALSE(text.isSameFileContent(plain));
    TextBuffer again = plain;
    again.takeByteOrderMark();
    EXPECT_FALSE(again.hasByteOrderMark());
}

// A large text's units go to a chunk store: the text reads, edits and indexes as one on the heap
// would, whether decoded in one piece or in several, and the store goes with its last snapshot.
TEST(TextBuffer, ALargeDecodedTextKeepsItsUnitsInAStoreUntilItsLastSnapshotGoes)
{
    // The stores' mappings, as the process's memory map shows them.
    const auto mappedStores = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) ? maps.readAll().count("tolva-text") : qsizetype(-1);
    };
    TextChunkStore::waitForReleases();
    const qsizetype mappedBefore = mappedStores();
    const qint64 before = TextChunkStore::liveBytes();
    QString model;
    for (int i = 0; model.size() < 1'200'000; ++i)
        model += QStringLiteral("l\u00ednea %1 \u20ac\U0001F600%2").arg(i).arg(i % 3 ? QStringLiteral("\n") : QStringLiteral("\r\n"));
    const QByteArray bytes = model.toUtf8();
    {
        TextBuffer edited = TextBuffer::fromUtf8(bytes);
        EXPECT_EQ(TextChunkStore::liveBytes() - before, model.size() * 2);
        // Small pieces, a large one between them: the same text.
        TextBuffer::Utf8Decoder pieces;
        const qsizetype cut = bytes.indexOf('\n', 100) + 1;
        const qsizetype cut2 = bytes.indexOf('\n', bytes.size() - 100) + 1;
        pieces.decode(QByteArrayView(bytes).first(cut));
        pieces.decode(QByteArrayView(bytes).sliced(cut, cut2 - cut));
        pieces.decode(QByteArrayView(bytes).sliced(cut2));
        EXPECT_TRUE(pieces.finish() == edited);

        QRandomGenerator random(31);
        for (int step = 0; step < 40; ++step) {
            const qint64 at = random.bounded(int(model.size()));
            const qint64 length = std::min<qint64>(random.bounded(9000), model.size() - at);
            const QString replacement = randomText(random, random.bounded(6));
            edited.replace(at, length, replacement);
            model.replace(at, length, replacement);
        }
        const ReferenceIndex reference(model, true);
        EXPECT_EQ(edited.lineStartOffsets().toList(), reference.starts);
        EXPECT_EQ(edited.lineContentLengths().toList(), reference.contentLengths);
        EXPECT_TRUE(edited.storage() == model);
        // The edited text still shares the decoded chunks it did not touch.
        EXPECT_GT(TextChunkStore::liveBytes(), before);
        EXPECT_GT(mappedStores(), mappedBefore);
    }
    EXPECT_EQ(TextChunkStore::liveBytes(), before);
    // Unmapped on a thread of its own (a large text's pages take milliseconds to free), but
    // unmapped all the same.
    TextChunkStore::waitForReleases();
    EXPECT_EQ(mappedStores(), mappedBefore);
}

TEST(TextBuffer, DecodesDamagedUtf8AsOneWholeDecodingWould)
{
    // Random runs of ASCII, line breaks and characters of every length, well-formed or cut,
    // stray or overlong, crossing the many slice boundaries of a large text at random places.
    const char* const pieces[] = { "abc", "x", "\r", "\n", "\r\n", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xc3", "\xe2\x82",
        "\xf0\x9f\x98", "\x80", "\xbf\xbf\xbf\xbf\xbf", "\xc0\xaf", "\xed\xa0\x80", "\xef\xbb\xbf", "\xff" };
    std::mt19937 random(17);
    for (int round = 0; round < 3; ++round) {
        QByteArray bytes;
        while (bytes.size() < 200'000) {
            const char* piece = pieces[random() % std::size(pieces)];
            // Long ASCII stretches too, so whole slices take the ASCII path.
            bytes += random() % 8 == 0 ? QByteArray(int(random() % 5000), 'a') : QByteArray(piece);
        }
        const QString expected = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom).decode(bytes);
        const TextBuffer decoded = TextBuffer::fromUtf8(bytes);
        ASSERT_TRUE(decoded.storage() == expected) << "round " << round;
        ASSERT_TRUE(decoded == TextBuffer(expected));
        EXPECT_EQ(decoded.lineCount(), TextBuffer(expected).lineCount());
        EXPECT_EQ(decoded.utf8Length(), expected.toUtf8().size());
    }
}

TEST(TextBuffer, FindsLiteralOccurrencesIgnoringCaseAndDiacritics)
{
    const TextBuffer buffer(QStringLiteral("Caf\u00e9 cafe\nCAFE\u0301 aaa"));
    EXPECT_EQ(buffer.ranges(QStringLiteral("cafe"), false),
        (QList<EditorRange> { EditorRange(1, 1, 1, 5), EditorRange(1, 6, 1, 10), EditorRange(2, 1, 2, 6) }));
    EXPECT_EQ(buffer.ranges(QStringLiteral("cafe"), true), (QList<EditorRange> { EditorRange(1, 6, 1, 10) }));
    EXPECT_EQ(buffer.ranges(QStringLiteral("aa"), true), (QList<EditorRange> { EditorRange(2, 7, 2, 9) }));
    EXPECT_TRUE(buffer.ranges(QString(), false).isEmpty());
    EXPECT_TRUE(TextBuffer().ranges(QStringLiteral("a"), false).isEmpty());
}
