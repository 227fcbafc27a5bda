/*
 * Checks how an edit between two texts is reduced to one replaced range, and how the domain's
 * small value types compare and convert to JSON. The edit tests go both ways: the operation is
 * applied to the old text, and the table test also undoes it through its inserted range, so a
 * wrong position or length shows up as a wrong text. Fixed cases pin the exact range and a random
 * run then looks for split surrogate pairs. The later tests cover equality, enum raw values and
 * the path and message of decoding errors.
 */
#include "JsonTestSupport.h"

#include "EditorDomain/EditorAnnotation.h"
#include "EditorDomain/EditorCommand.h"
#include "EditorDomain/EditorEditOperation.h"
#include "EditorDomain/EditorHostCommand.h"
#include "EditorDomain/EditorKeyEvent.h"

#include <random>

using namespace EditorDomain;
using namespace EditorDomainTest;
using Kind = DecodingError::Kind;

namespace {

// Fixes the selections, edit kind and timestamp to constants, so a difference between two results
// comes from the texts alone.
EditorEditOperation between(const QString& before, const QString& after)
{
    return EditorEditOperation::between(before, after, EditorSelection(), EditorSelection(), EditorEditKind::typing, QDateTime());
}

} // namespace

TEST(EditorEditOperation, SmallestSingleReplacement)
{
    struct Case {
        const char16_t* before;
        const char16_t* after;
        Utf16Range range;
        const char16_t* replaced;
        const char16_t* inserted;
    };
    // In the first case the common prefix "hello " takes 6 units and the common suffix "world" 5.
    // Nothing of the 11 old units is left to replace, while 17 - 6 - 5 = 6 new units are inserted.
    // Equal texts give an empty range at the end, as "abc" with { 3, 0 } shows, because the prefix
    // consumes the whole text.
    const Case cases[] = {
        { u"hello world", u"hello brave world", { 6, 0 }, u"", u"brave " },
        { u"abc", u"abc", { 3, 0 }, u"", u"" },
        { u"abcdef", u"abXef", { 2, 2 }, u"cd", u"X" },
        { u"", u"x", { 0, 0 }, u"", u"x" },
        { u"x", u"", { 0, 1 }, u"x", u"" },
        { u"aa", u"aaa", { 2, 0 }, u"", u"a" }, // the prefix wins: as far right as it allows
        // The common prefix of U+1F600 and U+1F603 is half a pair: the change takes the whole character.
        { u"a\U0001F600b", u"a\U0001F603b", { 1, 2 }, u"\U0001F600", u"\U0001F603" },
        // U+1F600 (D83D DE00) and U+1F200 (D83C DE00) share their low half: so does the suffix.
        { u"\U0001F600", u"\U0001F200", { 0, 2 }, u"\U0001F600", u"\U0001F200" },
        { u"x\U0001F600", u"x\U0001F600\U0001F600", { 3, 0 }, u"", u"\U0001F600" },
    };
    for (const Case& c : cases) {
        const QString before = QString::fromUtf16(c.before);
        const QString after = QString::fromUtf16(c.after);
        SCOPED_TRACE(before.toStdString() + " -> " + after.toStdString());
        const auto op = between(before, after);
        EXPECT_EQ(op.replacedRange, c.range);
        EXPECT_EQ(op.replacedText, QString::fromUtf16(c.replaced));
        EXPECT_EQ(op.insertedText, QString::fromUtf16(c.inserted));
        // Applying the operation gives the new text; undoing it through the inserted range the old.
        QString applied = before;
        // QString counts positions in UTF-16 units, the same units as the range, so location and
        // length go in without conversion.
        applied.replace(op.replacedRange.location, op.replacedRange.length, op.insertedText);
        EXPECT_EQ(applied, after);
        QString undone = applied;
        // The undo works on the new text, so it needs the inserted range: the location of the
        // replaced range with the length of the inserted text.
        undone.replace(op.insertedRange().location, op.insertedRange().length, op.replacedText);
        EXPECT_EQ(undone, before);
    }

    auto five = between(QStringLiteral("01234"), QStringLiteral("01234ab"));
    EXPECT_EQ(five.insertedRange(), (Utf16Range { 5, 2 }));
    // One character outside the BMP counts as 2, since the range measures UTF-16 units and not
    // characters.
    EXPECT_EQ(between(QStringLiteral("01234"), QStringLiteral("01234\U0001F600")).insertedRange().length, 2);
}

TEST(EditorEditOperation, RandomTextsNeverSplitACharacter)
{
    // The fixed seed makes a failing round repeatable; its number is printed with the failure.
    std::mt19937 random(3);
    // U+1F600 shares its high half with U+1F603 and its low half with U+1F200. Random neighbours
    // therefore often agree on half a character, at the end of a common prefix or at the start of
    // a common suffix.
    const QString alphabet = QStringLiteral("ab\U0001F600\U0001F603\U0001F200");
    std::uniform_int_distribution<int> length(0, 6);
    std::uniform_int_distribution<int> pick(0, 4);
    auto randomText = [&] {
        QString text;
        for (int i = length(random); i > 0; --i) {
            const int p = pick(random);
            // The two letters take one unit each at 0 and 1, the three pairs two units each from 2
            // on. For p = 3 this reads 2 units at 2 + 2 * 1 = 4, which is U+1F603.
            text += p < 2 ? alphabet.mid(p, 1) : alphabet.mid(2 + 2 * (p - 2), 2);
        }
        return text;
    };
    // Both halves must be checked: a high half needs a low one after it, and a low half needs a
    // high one before it. The size and index tests come first so that neither neighbour is read
    // outside the text.
    auto wellFormed = [](const QString& text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && (i + 1 == text.size() || !text[i + 1].isLowSurrogate()))
                return false;
            if (text[i].isLowSurrogate() && (i == 0 || !text[i - 1].isHighSurrogate()))
                return false;
        }
        return true;
    };
    for (int i = 0; i < 2000; ++i) {
        const QString before = randomText();
        const QString after = randomText();
        const auto op = between(before, after);
        // Both pieces are checked because a cut inside a pair can leave a lone half in the removed
        // text, the inserted text or both.
        ASSERT_TRUE(wellFormed(op.replacedText) && wellFormed(op.insertedText)) << i;
        QString applied = before;
        applied.replace(op.replacedRange.location, op.replacedRange.length, op.insertedText);
        ASSERT_EQ(applied, after) << i;
    }
}

TEST(EditorCommands, EqualityFollowsCaseAndPayload)
{
    // The two commands differ in the selection alone, so equality has to look past the text.
    const EditorCommand a = EditorCommand::ReplaceText { QStringLiteral("t"), EditorSelection(1, 0) };
    const EditorCommand b = EditorCommand::ReplaceText { QStringLiteral("t"), EditorSelection(2, 0) };
    EXPECT_NE(a, b);
    EXPECT_NE(EditorCommand(EditorCommand::SetMode { EditorMode::insert }), EditorCommand(EditorCommand::SetMode { EditorMode::normal }));
    EXPECT_EQ(EditorCommand(EditorCommand::Action::undo), EditorCommand(EditorCommand::Action::undo));
    EXPECT_NE(EditorCommand(EditorCommand::Action::undo), EditorCommand(EditorCommand::Action::redo));

    // The same two commands in a different order make a different transaction, since the order is
    // part of what it does.
    const EditorTransaction forward { { EditorCommand::Action::undo, EditorCommand::ToggleFold { 3 } } };
    const EditorTransaction backward { { EditorCommand::ToggleFold { 3 }, EditorCommand::Action::undo } };
    EXPECT_NE(forward, backward);
    EXPECT_TRUE(EditorTransaction::empty().commands.empty());
    // Comparing addresses shows that empty() hands out a reference to one shared object instead of
    // a new value per call.
    EXPECT_EQ(&EditorTransaction::empty(), &EditorTransaction::empty());

    // The modifiers compare as a set: the order in which they are listed does not matter.
    EXPECT_EQ((EditorKeyEvent { QStringLiteral("k"), { QStringLiteral("ctrl"), QStringLiteral("shift") } }),
        (EditorKeyEvent { QStringLiteral("k"), { QStringLiteral("shift"), QStringLiteral("ctrl") } }));

    auto op = between(QStringLiteral("a"), QStringLiteral("b"));
    op.timestamp = QDateTime::fromMSecsSinceEpoch(1000, Qt::UTC);
    // A copy with another timestamp is unequal, so two otherwise identical edits made at different
    // times stay distinct.
    auto later = op;
    later.timestamp = QDateTime::fromMSecsSinceEpoch(2000, Qt::UTC);
    EXPECT_NE(op, later);

    const EditorComparisonRequest request { QStringLiteral("c"), QStringLiteral("t"), QStringLiteral("L"), QStringLiteral("R") };
    EXPECT_EQ(EditorHostCommand { request }, EditorHostCommand { request });

    expectRoundTrip(EditorMode::visual, R"("visual")");
    // Raw values are case-sensitive, and the error message quotes the rejected value.
    expectDecodingFails<EditorMode>({ R"("Visual")", Kind::dataCorrupted, "", "Cannot initialize EditorMode from invalid String value Visual" });
    expectRoundTrip(EditorLineLayoutPreference::fullLineWidth, R"("fullLineWidth")");
    EXPECT_EQ(fromRawValue<EditorLineLayoutPreference>(u"HorizontalScroll"), std::nullopt);
    EXPECT_EQ(allCases<EditorLineLayoutPreference>().front(), EditorLineLayoutPreference::horizontalScroll);
}

TEST(EditorAnnotations, JsonAndKinds)
{
    expectRoundTrip(EditorAnnotation { QStringLiteral("a1"), EditorAnnotationKind::gitBlame, { 3, 5 }, QStringLiteral("who") },
        R"({"id":"a1","kind":"gitBlame","lineRange":{"start":3,"end":5},"message":"who"})");
    expectDecodingFails<EditorAnnotation>({ R"({"id":"a1","kind":"warning","lineRange":{"start":3,"end":5},"message":"m"})", Kind::dataCorrupted,
        "kind", "warning" });
    // The missing key sits in a nested object, so the expected path names both levels.
    expectDecodingFails<EditorAnnotation>({ R"({"id":"a1","kind":"review","lineRange":{"start":3},"message":"m"})", Kind::keyNotFound, "lineRange.end",
        "\"end\"" });
    EXPECT_NE((EditorAnnotation { QStringLiteral("a"), EditorAnnotationKind::review, { 1, 1 }, QStringLiteral("x") }),
        (EditorAnnotation { QStringLiteral("a"), EditorAnnotationKind::review, { 1, 1 }, QStringLiteral("y") }));
    const auto kinds = allCases<EditorAnnotationKind>();
    // The size is asserted before front() and back(), which must not be called on an empty vector.
    ASSERT_EQ(kinds.size(), 7u);
    EXPECT_EQ(kinds.front(), EditorAnnotationKind::diagnostic);
    EXPECT_EQ(kinds.back(), EditorAnnotationKind::custom);
}
