#include "EditorEngine/EditorTextDocument.h"
#include "EditorEngine/MultibufferTextStore.h"

#include "TextTestSupport.h"

#include <gtest/gtest.h>

using namespace EditorEngine;
using namespace EditorEngineTest;

namespace {

QList<qint64> revisions(const EditableTextModel& model)
{
    QList<qint64> out;
    for (qint64 line = 1; line <= model.lineCount(); ++line)
        out.append(model.lineRevision(line));
    return out;
}

QString tenLines()
{
    QString text;
    for (int i = 1; i <= 10; ++i)
        text += QStringLiteral("line%1\n").arg(i);
    return text;
}

// Every line of a model as text plus full range length, to tell which lines changed.
QList<std::pair<QString, qint64>> lineShapes(const EditableTextModel& model)
{
    QList<std::pair<QString, qint64>> out;
    for (qint64 line = 1; line <= model.lineCount(); ++line)
        out.append({ model.lineText(line), model.lineInfo(line).range.length });
    return out;
}

} // namespace

TEST(EditorTextDocument, AFinalBreakEndsTheLastLine)
{
    EditorTextDocument empty;
    EXPECT_EQ(empty.lineCount(), 1);
    EXPECT_EQ(empty.lineInfo(1), LineInfo(1, { 0, 0 }, { 0, 0 }, QString(), false));
    EXPECT_EQ(empty.character(0), std::nullopt);

    EditorTextDocument document(QStringLiteral("a\n"));
    EXPECT_EQ(document.lineCount(), 1);
    EXPECT_EQ(document.lineInfo(1), LineInfo(1, { 0, 2 }, { 0, 1 }, QStringLiteral("a"), true));
    EXPECT_EQ(document.position(2), EditorPosition(1, 3));
    EXPECT_EQ(document.offset(1, 3), 1);
    EXPECT_EQ(document.character(2), std::nullopt);
    EXPECT_EQ(document.character(1), u'\n');

    // Typing after the final break makes a second line and re-stamps both.
    const TextChange change = document.replaceCharacters(2, 0, QStringLiteral("b"));
    EXPECT_EQ(document.lineCount(), 2);
    EXPECT_EQ(revisions(document), (QList<qint64> { 1, 1 }));
    EXPECT_EQ(change.range, EditorRange(1, 3, 1, 3));
    EXPECT_EQ(change.beforeTextLength, 2);
    EXPECT_EQ(change.afterTextLength, 3);
    EXPECT_EQ(document.makeTextBuffer().lineCount(), 2);
}

TEST(EditorTextDocument, StampsOnlyTheLinesAnEditMayHaveChanged)
{
    EditorTextDocument document(tenLines() + QStringLiteral("end"));
    // Typing inside line 3: that line alone; later starts shift.
    document.replaceCharacters(document.offset(3, 2), 0, QStringLiteral("x"));
    EXPECT_EQ(revisions(document), (QList<qint64> { 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0 }));
    EXPECT_EQ(document.lineInfo(4).range.location, 19);
    EXPECT_EQ(document.version(), 1);

    // An empty replacement still counts and stamps its line.
    document.replaceCharacters(document.offset(5, 1), 0, QString());
    EXPECT_EQ(document.version(), 2);
    EXPECT_EQ(document.lineRevision(5), 2);

    // Deleting the break between lines 6 and 7 stamps every line from line 6 on (the line of the
    // unit before the edit), superseding older stamps there.
    document.replaceCharacters(document.offset(7, 1) - 1, 1, QString());
    EXPECT_EQ(revisions(document), (QList<qint64> { 0, 0, 1, 0, 2, 3, 3, 3, 3, 3 }));

    // Clamping: line 0 reads line 1, a location past the end appends, a negative length removes nothing.
    EXPECT_EQ(document.lineText(0), QStringLiteral("line1"));
    document.replaceCharacters(999, -4, QStringLiteral("!"));
    EXPECT_TRUE(document.text().endsWith(QStringLiteral("end!")));
}

TEST(EditorTextDocument, ReStampsEditsThatRePairACarriageReturn)
{
    struct Case {
        QString text;
        qint64 location;
        qint64 length;
        QString replacement;
    };
    const Case cases[] = {
        { QStringLiteral("ab\rcd\ref"), 3, 0, QStringLiteral("\n") }, // LF after a CR: joins into one break
        { QStringLiteral("ab\r\ncd\nef"), 3, 0, QStringLiteral("x") }, // a letter between CR and LF: splits
        { QStringLiteral("ab\rx\ncd\nef"), 3, 1, QString() },          // removing it: joins
    };
    for (const auto& c : cases) {
        EditorTextDocument document(c.text);
        const auto before = lineShapes(document);
        document.replaceCharacters(c.location, c.length, c.replacement);
        QString expected = c.text;
        expected.replace(c.location, c.length, c.replacement);
        const ReferenceIndex reference(expected, false);
        EXPECT_EQ(document.lineStarts().toList(), reference.starts);
        EXPECT_EQ(document.lineContentLengths().toList(), reference.contentLengths);
        const auto after = lineShapes(document);
        for (qsizetype i = 0; i < after.size(); ++i) {
            if (i >= before.size() || before[i] != after[i]) {
                EXPECT_EQ(document.lineRevision(i + 1), document.version()) << "line " << i + 1;
            }
        }
    }
}

// Random edits leave the index equal to a fresh scan, and every line whose text or extent
// changed carries the new version.
TEST(EditorTextDocument, RandomEditsKeepIndexAndRevisionsRight)
{
    QRandomGenerator random(31337);
    QString model = randomText(random, 6000);
    EditorTextDocument document(model);
    for (int step = 0; step < 300; ++step) {
        const auto before = lineShapes(document);
        const qint64 location = random.bounded(int(model.size()) + 1);
        const qint64 length = random.bounded(100) < 5 ? random.bounded(3000) : random.bounded(4);
        const QString replacement = randomText(random, random.bounded(100) < 3 ? 1200 : random.bounded(4));
        document.replaceCharacters(location, length, replacement);
        model.replace(location, std::min<qint64>(length, model.size() - location), replacement);
        const ReferenceIndex reference(model, false);
        ASSERT_EQ(document.lineStarts().toList(), reference.starts) << step;
        ASSERT_EQ(document.lineContentLengths().toList(), reference.contentLengths) << step;
        const auto after = lineShapes(document);
        for (qsizetype i = 0; i < after.size(); ++i) {
            if (i >= before.size() || before[i] != after[i]) {
                ASSERT_EQ(document.lineRevision(i + 1), document.version()) << "step " << step << " line " << i + 1;
            }
        }
    }
    EXPECT_EQ(document.text(), model);
}

TEST(MultibufferTextStore, JoinsNonEmptyExcerptsWithOneLineFeed)
{
    const MultibufferTextStore none;
    EXPECT_EQ(none.length(), 0);
    EXPECT_EQ(none.lineCount(), 1);
    EXPECT_EQ(none.position(5), EditorPosition(1, 1));

    MultibufferTextStore store(QList<std::pair<QString, QString>> { { "a", "A" }, { "e", "" }, { "b", "B" } });
    EXPECT_EQ(store.composedText(), QStringLiteral("A\nB"));
    EXPECT_EQ((QList<qint64> { store.charStart(0), store.charStart(1), store.charStart(2) }), (QList<qint64> { 0, 1, 2 }));
    EXPECT_EQ((QList<qint64> { store.lineStart(0), store.lineStart(1), store.lineStart(2) }), (QList<qint64> { 1, 2, 2 }));
    EXPECT_EQ(store.lineCount(), 2);
    EXPECT_EQ(store.offset(9, 1), 0);
    EXPECT_EQ(store.character(1), std::nullopt); // the separator belongs to no excerpt

    // Typing at a separator appends to the excerpt before it.
    TextChange change = store.replaceCharacters(1, 0, QStringLiteral("x"));
    EXPECT_EQ(store.excerptText(0), QStringLiteral("Ax"));
    EXPECT_EQ(change.range, EditorRange(1, 2, 1, 3));
    EXPECT_EQ(store.lineRevision(2), 1);
    EXPECT_EQ(store.charsRewrittenLastEdit(), 2);

    // A deletion running into the next excerpt stops at the end of the first.
    change = store.replaceCharacters(1, 5, QString());
    EXPECT_EQ(store.composedText(), QStringLiteral("A\nB"));
    EXPECT_EQ(change.replacedText, QStringLiteral("x"));

    MultibufferTextStore empty(QList<std::pair<QString, QString>> { { "e", "" } });
    change = empty.replaceCharacters(0, 0, QStringLiteral("x"));
    EXPECT_EQ(empty.editVersion(), 0);
    EXPECT_EQ(change.insertedText, QString());
}

// The store's lines, positions and offsets describe the joined text exactly as a fresh index of
// it does, through random edits and excerpts ending with every kind of break.
TEST(MultibufferTextStore, DescribesTheJoinedTextLikeAFreshIndex)
{
    QRandomGenerator random(99);
    QList<std::pair<QString, QString>> excerpts;
    for (int i = 0; i < 6; ++i)
        excerpts.append({ QString::number(i), i == 2 ? QString() : randomText(random, 40) });
    excerpts.append({ "cr", QStringLiteral("x\r") });
    excerpts.append({ "lf", QStringLiteral("y\n") });
    excerpts.append({ "last", QStringLiteral("z\r") });
    MultibufferTextStore store(excerpts);
    for (int step = 0; step < 60; ++step) {
        const QString joined = store.composedText();
        const TextBuffer fresh(joined);
        ASSERT_EQ(store.lineCount(), fresh.lineCount()) << step;
        ASSERT_TRUE(store.makeTextBuffer() == fresh);
        for (qint64 line = 1; line <= fresh.lineCount(); ++line) {
            ASSERT_EQ(store.lineInfo(line), fresh.lineInfo(line)) << "step " << step << " line " << line;
            ASSERT_EQ(store.offset(line, 2), fresh.offset(line, 2));
        }
        for (qint64 offset = 0; offset <= joined.size(); ++offset)
            ASSERT_EQ(store.position(offset), fresh.lineColumn(offset)) << "step " << step << " offset " << offset;
        store.replaceCharacters(random.bounded(int(joined.size()) + 1), random.bounded(3), randomText(random, random.bounded(3)));
    }
}
