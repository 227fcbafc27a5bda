/*
 * Covers editing from the undo stack up to the whole session: how typed letters merge into undo
 * steps, how stored text is trimmed to a byte budget, how commands change a text, selection and
 * mode, and how a session ties these to its buffer and version. Operations carry the text removed
 * and inserted and the selections on both sides, so undo can turn one round and hand it back to be
 * applied. Times are passed in by the tests, so merging does not depend on the real clock.
 */
#include "EditorEngine/EditorDocumentSession.h"
#include "EditorEngine/EditorTransactionReducer.h"
#include "EditorEngine/EditorUndoManager.h"

#include "TextTestSupport.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace EditorEngine;
using EditorDomain::EditorSelection;
using Action = EditorCommand::Action;

namespace {

// A fixed start time; the tests use only offsets from it.
const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);

QDateTime at(double seconds)
{
    return t0.addMSecs(qint64(seconds * 1000));
}

// Builds an edit at location that swaps replaced for text. The selection before it is a caret
// behind the replaced text and the one after it a caret behind the new text, so typed(1, "b", 0.2)
// goes from caret 1 to caret 2 and can follow an edit that ended at 1.
EditorEditOperation typed(qint64 location, const QString& text, double seconds, EditorEditKind kind = EditorEditKind::typing, const QString& replaced = QString())
{
    return EditorEditOperation { { location, replaced.size() }, replaced, text, EditorSelection(location + replaced.size(), 0),
        EditorSelection(location + text.size(), 0), kind, at(seconds) };
}

// Applies an operation to a plain string, which checks its range and text without a buffer or
// session.
QString applied(QString text, const EditorEditOperation& operation)
{
    return text.replace(operation.replacedRange.location, operation.replacedRange.length, operation.insertedText);
}

} // namespace

TEST(EditorUndoManager, MergesRunsOfTyping)
{
    struct Case {
        const char* name;
        QList<EditorEditOperation> operations;
        qsizetype entries;
    };
    // Text position and time would still allow a merge; only the caret, 0 instead of the 1 where
    // the first letter ended, prevents it.
    EditorEditOperation moved = typed(1, "b", 0.2);
    moved.beforeSelection = EditorSelection(0, 0); // the caret was moved in between
    // The last number in each row is how many undo steps remain. A gap of 0.7 s still merges and
    // 0.8 s does not, while a line feed stands alone, joining neither the letter before nor the
    // one after it.
    const Case cases[] = {
        { "three letters 0.2 s apart", { typed(0, "a", 0), typed(1, "b", 0.2), typed(2, "c", 0.4) }, 1 },
        { "a pause of exactly the interval", { typed(0, "a", 0), typed(1, "b", 0.7) }, 1 },
        { "0.8 s apart", { typed(0, "a", 0), typed(1, "b", 0.8), typed(2, "c", 1.6) }, 3 },
        { "a line feed between", { typed(0, "a", 0), typed(1, "\n", 0.1), typed(2, "b", 0.2) }, 3 },
        { "a paragraph separator", { typed(0, "a", 0), typed(1, "\u2029", 0.1) }, 2 },
        // A letter typed over a selection starts a step of its own, which the letters after it join.
        { "typing over a selection", { typed(0, "a", 0), typed(1, "b", 0.1, EditorEditKind::typing, "x"), typed(2, "c", 0.2) }, 2 },
        { "a selection typed over twice", { typed(1, "b", 0, EditorEditKind::typing, "x"), typed(2, "c", 0.1, EditorEditKind::typing, "y") }, 2 },
        { "semantic never merges", { typed(0, "a", 0), typed(1, "b", 0.1, EditorEditKind::semantic), typed(2, "c", 0.2) }, 3 },
        { "selections do not chain", { typed(0, "a", 0), moved }, 2 },
        { "not contiguous", { typed(0, "a", 0), typed(5, "b", 0.1) }, 2 },
        { "silent and empty ignored", { typed(0, "a", 0), typed(1, "b", 0.1, EditorEditKind::silent), typed(1, "", 0.1) }, 1 },
    };
    for (const auto& c : cases) {
        EditorUndoManager manager;
        for (const auto& operation : c.operations)
            manager.record(operation);
        EXPECT_EQ(manager.undoStack.size(), c.entries) << c.name;
    }

    EditorUndoManager manager;
    for (const auto& operation : { typed(0, "a", 0), typed(1, "b", 0.2), typed(2, "c", 0.4) })
        manager.record(operation);
    EXPECT_EQ(manager.undoStack.last().insertedText, QStringLiteral("abc"));
    // The result is the inverse edit, for the caller to apply: range and texts are turned round
    // and the selections swapped. It is marked silent so that recording it would not make a new
    // step.
    const auto undo = manager.undo(at(5));
    ASSERT_TRUE(undo);
    EXPECT_EQ(*undo, (EditorEditOperation { { 0, 3 }, "abc", "", EditorSelection(3, 0), EditorSelection(0, 0), EditorEditKind::silent, at(5) }));
    EXPECT_EQ(manager.redoStack.size(), 1);
    // The entry moves over with its own kind but with the time of the undo; redo stamps it again
    // in the same way.
    EXPECT_EQ(manager.redoStack.last().timestamp, at(5));
    EXPECT_EQ(manager.redoStack.last().kind, EditorEditKind::typing);
    const auto redo = manager.redo(at(6));
    ASSERT_TRUE(redo);
    EXPECT_EQ(applied(QString(), *redo), QStringLiteral("abc"));
    EXPECT_EQ(redo->kind, EditorEditKind::silent);
    EXPECT_EQ(manager.undoStack.last().timestamp, at(6));
    EXPECT_EQ(manager.redo(at(7)), std::nullopt);

    // Typing over a selection is undone in one step: the selected text and the selection return.
    EditorUndoManager over;
    // typed() puts the caret at 5, behind "old"; the selection from 2 to 5 has to be set by hand.
    EditorEditOperation first = typed(2, "n", 0, EditorEditKind::typing, "old");
    first.beforeSelection = EditorSelection(2, 3);
    for (const auto& operation : { first, typed(3, "e", 0.1), typed(4, "w", 0.2) })
        over.record(operation);
    // The three edits have merged into one that swaps "old" for "new" at 2, so a single undo
    // brings the text back.
    const auto back = over.undo(at(1));
    ASSERT_TRUE(back);
    EXPECT_EQ(applied(QStringLiteral("a new b"), *back), QStringLiteral("a old b"));
    EXPECT_EQ(back->afterSelection, EditorSelection(2, 3));
    EXPECT_FALSE(over.canUndo());

    // Recording empties the redo stack, also when it merges; silent records do not.
    manager.undo(at(8));
    // The undo just before this put "abc" on the redo stack, so there is something for the two
    // records to keep or clear.
    manager.record(typed(0, "x", 8, EditorEditKind::silent));
    EXPECT_EQ(manager.redoStack.size(), 1);
    manager.record(typed(0, "x", 8));
    EXPECT_TRUE(manager.redoStack.isEmpty());
}

TEST(EditorUndoManager, TrimsToAByteBudget)
{
    // Text is counted in UTF-8 bytes: two é and one emoji take 4 bytes each. Semantic edits do not
    // merge, so there are three entries, and the undo moves the last one over without copying it,
    // which keeps the sum at 12.
    const auto filled = [] {
        EditorUndoManager manager;
        manager.record(typed(0, "aaaa", 0, EditorEditKind::semantic));         // 4 bytes
        manager.record(typed(4, "\u00e9\u00e9", 1, EditorEditKind::semantic)); // 4 bytes
        manager.record(typed(6, "\U0001F600", 2, EditorEditKind::semantic));   // 4 bytes
        manager.undo(at(3));                                                   // 4 bytes on the redo stack
        return manager;
    };
    EXPECT_EQ(filled().storedTextByteCount(), 12);

    EditorUndoManager keep = filled();
    keep.trim(12);
    EXPECT_EQ(keep.redoStack.size(), 1);
    EditorUndoManager redoOnly = filled();
    // 12 bytes exceed 9, and dropping the redo entry leaves 8, so both undo steps stay.
    redoOnly.trim(9);
    EXPECT_EQ(redoOnly.redoStack.size(), 0);
    EXPECT_EQ(redoOnly.undoStack.size(), 2);
    EditorUndoManager oldest = filled();
    // After the redo entry 8 bytes are still too many, so the oldest undo step goes next and the
    // second one remains with 4.
    oldest.trim(5);
    ASSERT_EQ(oldest.undoStack.size(), 1);
    EXPECT_EQ(oldest.undoStack.first().insertedText, QStringLiteral("\u00e9\u00e9"));
    EditorUndoManager none = filled();
    none.trim(0);
    EXPECT_FALSE(none.canUndo() || none.canRedo());
}

TEST(EditorTransactionReducer, CarriesOutLineCommands)
{
    struct Case {
        const char* name;
        EditorState state;
        std::vector<EditorCommand> commands;
        std::optional<QString> paste;
        EditorState expected;
    };
    using M = EditorMode;
    const auto S = [](qint64 l, qint64 n = 0) { return EditorSelection(l, n); };
    // A pasted line goes behind the line of the caret and gets one line break, whether or not the
    // text brought its own: "x" at 2 in "a\nb" takes two units and leaves the caret at 4. Opening
    // a line copies the indent: below the six units of "\t  foo" come a break and three units of
    // indent, so the caret is at 10. Selections are clamped to the new text, so location 10
    // becomes 3 in "xyz", and a negative location becomes 0.
    const Case cases[] = {
        { "normal then delete line", { "a\nb\nc", S(2), M::insert }, { EditorCommand::SetMode { M::normal }, Action::deleteLine }, {}, { "a\nc", S(2), M::normal } },
        { "delete the last line", { "a\nb", S(2), M::normal }, { Action::deleteLine }, {}, { "a\n", S(2), M::normal } },
        { "delete the empty last line", { "a\n", S(2), M::normal }, { Action::deleteLine }, {}, { "a\n", S(2), M::normal } },
        { "delete an empty selection", { "abc", S(1), M::normal }, { Action::deleteSelection }, {}, { "abc", S(1), M::normal } },
        { "delete a selection", { "abc", S(1, 2), M::visual }, { Action::deleteSelection }, {}, { "a", S(1), M::visual } },
        { "paste after", { "a\nb", S(0), M::normal }, { Action::pasteAfter }, "x", { "a\nx\nb", S(4), M::normal } },
        { "paste with its break", { "a\nb", S(0), M::normal }, { Action::pasteAfter }, "x\n", { "a\nx\nb", S(4), M::normal } },
        { "paste nothing", { "a\nb", S(0), M::normal }, { Action::pasteAfter }, {}, { "a\nb", S(0), M::normal } },
        { "paste after the last line", { "a", S(0), M::normal }, { Action::pasteAfter }, "x", { "ax\n", S(3), M::normal } },
        { "open below", { "\t  foo", S(5), M::normal }, { Action::openLineBelow }, {}, { "\t  foo\n\t  ", S(10), M::normal } },
        { "open above", { "\t  foo", S(5), M::normal }, { Action::openLineAbove }, {}, { "\t  \n\t  foo", S(3), M::normal } },
        { "replace text", { "0123456789abcdef", S(0), M::normal }, { EditorCommand::ReplaceText { "xyz", S(10, 5) } }, {}, { "xyz", S(3), M::normal } },
        { "move clamped", { "abc", S(0), M::normal }, { EditorCommand::MoveSelection { EditorSelection { -4, 2 } } }, {}, { "abc", S(0, 2), M::normal } },
        { "yank changes nothing", { "abc", S(1), M::normal }, { Action::yankLine, Action::yankSelection, Action::undo }, {}, { "abc", S(1), M::normal } },
    };
    // The reducer works on the given state and returns a new one. It has no history to draw on,
    // which is why the undo among the cases changes nothing.
    for (const auto& c : cases)
        EXPECT_EQ(EditorTransactionReducer().reduce(c.state, EditorTransaction { c.commands }, c.paste), c.expected) << c.name;
}

namespace {

EditorDocumentSession session(const QString& text)
{
    return EditorDocumentSession(EditorDomain::EditorDocumentDescriptor { EditorDomain::EditorDocumentID { QStringLiteral("doc") }, QStringLiteral("doc"),
                                     EditorDomain::EditorLanguageIdentifier::plaintext },
        text);
}

} // namespace

TEST(EditorDocumentSession, AppliesEditsThroughOneCore)
{
    auto s = session(QStringLiteral("0123456789"));
    const auto typing = EditorDocumentChangeSource::typing();

    // Inserting three letters at 5 without a requested selection leaves the caret at 8.
    auto change = s.replaceCharacters({ 5, 0 }, QStringLiteral("abc"), std::nullopt, typing, at(0));
    ASSERT_TRUE(change);
    EXPECT_EQ(s.selection(), EditorSelection(8, 0));
    EXPECT_EQ(change->beforeVersion, 0);
    EXPECT_EQ(change->afterVersion, 1);
    EXPECT_EQ(change->textChange.insertedText, QStringLiteral("abc"));

    // Replacing text by itself records nothing but moves the selection.
    EXPECT_EQ(s.replaceCharacters({ 0, 2 }, QStringLiteral("01"), EditorSelection(99, 0), typing, at(1)), std::nullopt);
    EXPECT_EQ(s.version(), 1);
    EXPECT_EQ(s.undoManager().undoStack.size(), 1);
    // The requested 99 is clamped to the length, ten digits plus three letters.
    EXPECT_EQ(s.selection(), EditorSelection(13, 0));

    // A whole new text is recorded as the one letter that differs.
    EXPECT_EQ(s.replaceText(s.buffer().storage(), std::nullopt, typing, at(2)), std::nullopt);
    // The text was "01234abc56789", so the common start and end leave just the 6 at offset 9,
    // which is column 10 because columns count from 1.
    change = s.replaceText(QStringLiteral("01234abc5X789"), std::nullopt, EditorDocumentChangeSource::external(), at(3));
    ASSERT_TRUE(change);
    EXPECT_EQ(change->edit, (TextEdit { EditorRange(1, 10, 1, 11), "X" }));
    // An external change becomes a semantic step, so typing before or after it does not merge with
    // it.
    EXPECT_EQ(s.undoManager().undoStack.last().kind, EditorEditKind::semantic);

    // Line and column edits go to the buffer as given.
    change = s.apply(TextEdit { EditorRange(1, 3, 1, 3), QStringLiteral("-") }, std::nullopt, typing, at(4));
    // Column 3 is offset 2, so the dash lands between 1 and 2.
    ASSERT_TRUE(change);
    EXPECT_EQ(s.buffer().storage(), QStringLiteral("01-234abc5X789"));

    // Silent changes never become undo steps and keep the redo stack.
    s.undo(at(5));
    const auto redoBefore = s.undoManager().redoStack.size();
    // Were this insertion recorded, it would empty the redo stack that the undo above has just
    // filled.
    s.replaceCharacters({ 0, 0 }, QStringLiteral("s"), std::nullopt, EditorDocumentChangeSource::silent(), at(6));
    EXPECT_EQ(s.undoManager().redoStack.size(), redoBefore);

    // A negative starting version is raised to 0.
    EXPECT_EQ(EditorDocumentSession(s.document(), QStringLiteral("x"), -4).version(), 0);

    // A CR typed before an LF is undone exactly, though no line and column lies between them.
    auto crlf = session(QStringLiteral("a\nb"));
    // The CR joins the LF into one break, so the undo has to remove it by its offset, 1, and not
    // by line and column.
    crlf.replaceCharacters({ 1, 0 }, QStringLiteral("\r"), std::nullopt, typing, at(0));
    EXPECT_EQ(crlf.buffer().storage(), QStringLiteral("a\r\nb"));
    crlf.undo(at(1));
    EXPECT_EQ(crlf.buffer().storage(), QStringLiteral("a\nb"));
}

TEST(EditorDocumentSession, UndoesAndRedoesTypingAndTransactions)
{
    auto s = session(QStringLiteral("ab"));
    s.replaceCharacters({ 2, 0 }, QStringLiteral("c"), std::nullopt, EditorDocumentChangeSource::typing(), at(0));
    const EditorSelection afterTyping = s.selection();
    const auto undo = s.undo(at(1));
    ASSERT_TRUE(undo);
    EXPECT_EQ(undo->source, EditorDocumentChangeSource::silent());
    EXPECT_EQ(s.buffer().storage(), QStringLiteral("ab"));
    EXPECT_EQ(s.selection(), EditorSelection(0, 0)); // the selection before the typing
    const auto redo = s.redo(at(2));
    ASSERT_TRUE(redo);
    EXPECT_EQ(s.buffer().storage(), QStringLiteral("abc"));
    EXPECT_EQ(s.selection(), afterTyping);
    // The typing, the undo and the redo each raised the version by one; it does not go back on
    // undo.
    EXPECT_EQ(s.version(), 3);
    EXPECT_EQ(s.redo(at(3)), std::nullopt);

    // Inside a transaction, an undo with nothing to undo records nothing and later commands run.
    auto fresh = session(QStringLiteral("a\nb\nc"));
    const auto changes = fresh.apply(EditorTransaction { { Action::undo, EditorCommand::MoveSelection { EditorSelection(2, 0) },
                                         EditorCommand::SetMode { EditorMode::normal }, Action::deleteLine } },
        std::nullopt, at(4));
    // Four commands give one record, since only deleteLine changed the text: the caret at 2 is on
    // the line "b", which goes together with its break.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(fresh.buffer().storage(), QStringLiteral("a\nc"));
    EXPECT_EQ(fresh.mode(), EditorMode::normal);
    // A change made by a command names that command as its source.
    EXPECT_EQ(changes[0].source, EditorDocumentChangeSource::fromCommand(Action::deleteLine));
    EXPECT_EQ(changes[0].afterSelection, EditorSelection(2, 0));
    const auto back = fresh.apply(EditorTransaction { { Action::undo } }, std::nullopt, at(5));
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(fresh.buffer().storage(), QStringLiteral("a\nb\nc"));

    // Mode and selection moves produce no record.
    EXPECT_TRUE(fresh.apply(EditorTransaction { { EditorCommand::SetMode { EditorMode::visual }, EditorCommand::MoveSelection { EditorSelection(1, 3) } } },
                         std::nullopt, at(6))
                    .isEmpty());
    EXPECT_EQ(fresh.mode(), EditorMode::visual);
    EXPECT_EQ(fresh.selection(), EditorSelection(1, 3));
}

// A random history over break- and surrogate-heavy text undoes to its start and redoes to its end.
TEST(EditorDocumentSession, RandomHistoryUndoesToItsStartAndRedoesToItsEnd)
{
    // The fixed seed repeats the same history on each run, so a failure can be reproduced.
    QRandomGenerator random(2024);
    const QString start = EditorEngineTest::randomText(random, 200);
    auto s = session(start);
    double clock = 0;
    for (int step = 0; step < 300; ++step) {
        // About 70 in 100 steps come 0.1 s after the last, close enough to merge; a whole second
        // exceeds the interval and starts a new undo step.
        clock += random.bounded(100) < 70 ? 0.1 : 1.0;
        const qint64 length = s.buffer().utf16Length();
        // The location counts UTF-16 units, so an edit can fall inside a surrogate pair or between
        // CR and LF. The + 1 lets it reach the end of the text, because bounded excludes its upper
        // limit.
        const qint64 location = random.bounded(int(length) + 1);
        // About 60 in 100 steps remove nothing; the others remove at most 8 units and stop at the
        // end of the text.
        const qint64 removed = random.bounded(100) < 60 ? 0 : random.bounded(int(std::min<qint64>(length - location, 8)) + 1);
        // Zero tokens are possible too, so deletions and edits that change nothing occur as well.
        const QString inserted = EditorEngineTest::randomText(random, random.bounded(3));
        const auto source = random.bounded(100) < 80 ? EditorDocumentChangeSource::typing() : EditorDocumentChangeSource::external();
        if (random.bounded(100) < 10)
            s.undo(at(clock));
        else
            s.replaceCharacters({ location, removed }, inserted, std::nullopt, source, at(clock));
        // The scan from scratch after each step catches a wrong line index at the edit that caused
        // it, not hundreds of steps later.
        const EditorEngineTest::ReferenceIndex fresh(s.buffer().storage(), true);
        ASSERT_EQ(s.buffer().lineStartOffsets().toList(), fresh.starts);
    }
    const QString end = s.buffer().storage();
    while (s.canRedo())
        s.redo(at(clock));
    // If the run ended on undos, redoing goes past the text at the end of the loop, so this is the
    // furthest state and the one to return to.
    const QString redone = s.buffer().storage();
    while (s.canUndo())
        s.undo(at(clock));
    // Reaching the start again needs each step still on the stack and each inverse exact, merged
    // ones included.
    EXPECT_EQ(s.buffer().storage(), start);
    while (s.canRedo())
        s.redo(at(clock));
    EXPECT_EQ(s.buffer().storage(), redone);
    EXPECT_FALSE(end.isNull());
}
