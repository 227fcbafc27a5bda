/*
 * Checks the editing commands as value computations: each takes a text and a UTF-16 selection or
 * offset and returns a new text, a ranged replacement or no value, together with the caret or
 * selection to set. Offsets and lengths count UTF-16 units from zero, while `EditorRange` counts
 * lines and columns from one. Ranged results describe an edit without applying it, so a round trip
 * has to splice the replacement in itself. Where a command accepts both a plain string and a
 * document or buffer, the same case table runs through both forms to hold them to one answer. Many
 * cases sit on text edges: a last line without a break, CR LF pairs, surrogates and blank lines.
 */
#include "EditorEngine/EditorAutoPairResolver.h"
#include "EditorEngine/EditorIndentationPolicy.h"
#include "EditorEngine/EditorTextDocument.h"
#include "EditorEngine/TextDiffBuilder.h"
#include "EditorEngine/TextDocument.h"

#include "TextTestSupport.h"

#include <gtest/gtest.h>

using namespace EditorEngine;
using namespace EditorEngineTest;
using EditorDomain::EditorSelection;

// A diff is one contiguous replacement: what remains after the shared start and then the shared
// end are cut off. Equal stretches between two changes are not kept apart, so `xbcdy` to `zbcdw`
// replaces all five units although `bcd` is common to both.
TEST(TextDiffBuilder, TrimsCommonPrefixAndSuffix)
{
    // An empty `expected` means that no edit is needed, which differs from a diff with an empty
    // replacement: that one is a deletion, as in `old` to the empty text.
    struct Case {
        QString from;
        QString to;
        std::optional<TextDiff> expected;
    };
    // In `aaa` to `aaaa` the prefix uses up all three old units, leaving nothing for the suffix to
    // match, so the insertion lands at 3 rather than at 0. The suffix must not reach back into
    // units the prefix has already claimed.
    const Case cases[] = {
        { "", "", std::nullopt },
        { "abc", "abc", std::nullopt },
        { "caf\u00e9", "cafe\u0301", std::nullopt }, // canonically equivalent
        { "", "new", TextDiff { { 0, 0 }, "new" } },
        { "old", "", TextDiff { { 0, 3 }, "" } },
        { "aaa", "aaaa", TextDiff { { 3, 0 }, "a" } }, // the prefix is taken first
        { "xbcdy", "zbcdw", TextDiff { { 0, 5 }, "zbcdw" } },
        { "a\r\nb", "a\rb", TextDiff { { 2, 1 }, "" } }, // units only: between CR and LF
        { "cafe\u0301 x", "cafe\u0301 y", TextDiff { { 6, 1 }, "y" } },
    };
    // The buffer overload reads the old text from the tree instead of a string, yet must give the
    // same result, including for the canonically equivalent pair.
    for (const auto& c : cases) {
        EXPECT_EQ(TextDiffBuilder::diff(c.from, c.to), c.expected) << c.from.toStdString() << " -> " << c.to.toStdString();
        EXPECT_EQ(TextDiffBuilder::diff(TextBuffer(c.from), c.to), c.expected);
    }
    // Across many storage chunks, against a snapshot, without its whole string.
    QString big;
    for (int i = 0; i < 3000; ++i)
        big += QStringLiteral("line %1\n").arg(i);
    QString changed = big;
    // Replacing `lin` with `XY` differs at both ends: `l` against `X` stops the prefix and `n`
    // against `Y` stops the suffix. The expected range is therefore exactly the three units
    // replaced here.
    changed.replace(10000, 3, QStringLiteral("XY"));
    EXPECT_EQ(TextDiffBuilder::diff(TextBuffer(QStringView(big)), changed), (TextDiff { { 10000, 3 }, "XY" }));
    const TextBuffer small(QStringLiteral("ab\ncd"));
    EXPECT_EQ(TextDiffBuilder::edit(small, QStringLiteral("ab\nxd")), (TextEdit { EditorRange(2, 1, 2, 2), "x" }));
}

// Whole-text edits return the complete new text and a collapsed caret. A line is chosen by any
// offset within it, so offset 3 in the first line opens, above or below, a line that copies its
// two tabs.
TEST(TextDocument, LineEditsReturnTheNewTextAndCaret)
{
    const TextDocument doc(QStringLiteral("\t\tfoo\nbar"));
    EXPECT_EQ(doc.replacing(2, 1, QStringLiteral("XY")), (TextEditResult { "\t\tXYoo\nbar", EditorSelection(4, 0) }));
    // The last argument places the caret relative to the start of the replacement and is clamped
    // to its length: 9 becomes 2, giving 2 + 2 = 4, and -3 becomes 0, giving 2.
    EXPECT_EQ(doc.replacing(2, 0, QStringLiteral("XY"), 9).selection, EditorSelection(4, 0));
    EXPECT_EQ(doc.replacing(2, 0, QStringLiteral("XY"), -3).selection, EditorSelection(2, 0));
    EXPECT_EQ(doc.openingBelow(3), (TextEditResult { "\t\tfoo\n\t\t\nbar", EditorSelection(8, 0) }));
    EXPECT_EQ(doc.openingAbove(3), (TextEditResult { "\t\t\n\t\tfoo\nbar", EditorSelection(2, 0) }));
    // The last line has no break of its own, so one is added before the new empty line and the
    // caret goes to the new end of the text, 10.
    EXPECT_EQ(doc.openingBelow(7), (TextEditResult { "\t\tfoo\nbar\n", EditorSelection(10, 0) }));
    EXPECT_EQ(doc.deletingLine(0), (TextEditResult { "bar", EditorSelection(0, 0) }));
    // The text goes in after the line that holds offset 1, at offset 6, and the caret follows it:
    // 6 + 2 = 8.
    EXPECT_EQ(doc.inserting(QStringLiteral("x\n"), 1), (TextEditResult { "\t\tfoo\nx\nbar", EditorSelection(8, 0) }));
    EXPECT_EQ(TextDocument(QStringLiteral("only")).deletingLine(2), (TextEditResult { "", EditorSelection(0, 0) }));
    EXPECT_EQ(TextDocument(QStringLiteral("   ")).leadingWhitespace(1), QStringLiteral("   "));
    // A new line in a CR LF text takes its break.
    EXPECT_EQ(TextDocument(QStringLiteral("a\r\nb")).openingBelow(0).text, QStringLiteral("a\r\n\r\nb"));
}

TEST(TextDocument, MovesBySubwordsAndLines)
{
    // `next` and `previous` are subword starts, but `end` is the offset of the last unit in the
    // word, not one past it: from 0 in `fooBar` the next start is 3 and the end is 2.
    struct Case {
        QString text;
        qint64 from;
        qint64 next;
        qint64 previous;
        qint64 end;
    };
    // The motions split differently. An underscore stops `nextSubwordStart` at 3 in `foo_bar`,
    // while `subwordEnd` runs on to 6. A capital after a small letter starts a subword, but a run
    // of capitals stays joined to the small letters after it, so `FOOBar` is one piece. At the end
    // of the text, `next` and `end` stay put.
    const Case cases[] = {
        { "fooBar", 0, 3, 0, 2 },
        { "fooBar", 3, 6, 0, 5 },
        { "fooBar", 6, 6, 3, 6 },
        { "foo_bar", 0, 3, 0, 6 },
        { "foo_bar", 3, 7, 0, 6 },
        { "FOOBar", 0, 6, 0, 5 },
        { "abc123", 0, 3, 0, 2 },
        { " word", 0, 1, 0, 4 },
        { "\u00e9t\u00e9 x", 0, 4, 0, 2 },
        { "a\U0001F600b", 0, 3, 0, 0 }, // an astral letter is not a word unit
    };
    for (const auto& c : cases) {
        const TextDocument doc(c.text);
        const EditorSelection at(c.from, 0);
        EXPECT_EQ(doc.nextSubwordStart(at).location, c.next) << c.text.toStdString() << " @" << c.from;
        EXPECT_EQ(doc.previousSubwordStart(at).location, c.previous) << c.text.toStdString() << " @" << c.from;
        EXPECT_EQ(doc.subwordEnd(at).location, c.end) << c.text.toStdString() << " @" << c.from;
    }
    // A caret already on the last unit of the text stays there.
    EXPECT_EQ(TextDocument(QStringLiteral("ab")).subwordEnd(EditorSelection(1, 0)).location, 1);
    EXPECT_EQ(TextDocument(QStringLiteral("a\U0001F600")).characterClass(1), 5);
    EXPECT_EQ(TextDocument(QStringLiteral("\u01c5")).characterClass(0), 1);

    // The lines start at 0, 11, 15 and 19. Vertical moves keep the column where they can and
    // collapse the selection, but a move with no line to go to returns the selection unchanged,
    // length included.
    const TextDocument lines(QStringLiteral("0123456789\nabc\nxyz\n"));
    EXPECT_EQ(lines.movingVertically(EditorSelection(5, 3), 1), EditorSelection(13, 0)); // onto the last unit
    EXPECT_EQ(lines.movingVertically(EditorSelection(12, 0), -1), EditorSelection(1, 0));
    EXPECT_EQ(lines.movingVertically(EditorSelection(3, 0), -1), EditorSelection(3, 0));
    EXPECT_EQ(lines.movingVertically(EditorSelection(16, 2), 1), EditorSelection(16, 2)); // never onto the final empty line
}

TEST(TextDocument, LineBlockCommandsWorkOnWholeLines)
{
    // The lines start at 0, 4, 8 and 14, and the text is 18 units long with no final break. Its
    // last line is the awkward case for each command below, since a break has to be borrowed or
    // dropped to keep lines apart.
    const TextDocument doc(QStringLiteral("one\ntwo\nthree\nfour"));
    EXPECT_EQ(doc.lineSpan(4, 10), (std::pair<qint64, qint64>(2, 3))); // ends at the start of line 4
    EXPECT_EQ(doc.movingLines(0, 0, true), std::nullopt);
    EXPECT_EQ(doc.movingLines(15, 0, false), std::nullopt);
    // The range covers the moved block and the line it changes places with, so one replacement
    // does the swap. The selection moves up by the length of `one` and its break, from 4 to 0.
    EXPECT_EQ(doc.movingLines(4, 10, true), (TextRangeEdit { { 0, 14 }, "two\nthree\none\n", EditorSelection(0, 10) }));
    EXPECT_EQ(doc.movingLines(4, 10, false), (TextRangeEdit { { 4, 14 }, "four\ntwo\nthree", EditorSelection(9, 10) }));
    // `four` has no break, so it takes the one after `three`, which then ends the text. The caret
    // keeps its column: 15 becomes 9, one unit into the line now starting at 8.
    EXPECT_EQ(doc.movingLines(15, 1, true), (TextRangeEdit { { 8, 10 }, "four\nthree", EditorSelection(9, 1) }));
    // Both directions insert the copy at the same place, before the original; only the selection
    // differs. With `true` it moves on by the copy's length, 5 + 4 = 9, into the lower line, and
    // with `false` it stays at 5 in the upper one.
    EXPECT_EQ(doc.duplicatingLines(5, 0, true), (TextRangeEdit { { 4, 0 }, "two\n", EditorSelection(9, 0) }));
    EXPECT_EQ(doc.duplicatingLines(5, 0, false), (TextRangeEdit { { 4, 0 }, "two\n", EditorSelection(5, 0) }));
    EXPECT_EQ(doc.duplicatingLines(16, 0, true), (TextRangeEdit { { 14, 0 }, "four\n", EditorSelection(21, 0) }));
    EXPECT_EQ(doc.deletingLines(6, 0), (TextRangeEdit { { 4, 4 }, "", EditorSelection(6, 0) }));
    // Deleting the last line takes the break before it, at 13, so no empty line is left behind.
    // The caret keeps column 3 on the line that is now last: 8 + 3 = 11.
    EXPECT_EQ(doc.deletingLines(17, 0), (TextRangeEdit { { 13, 5 }, "", EditorSelection(11, 0) }));
    EXPECT_EQ(TextDocument(QStringLiteral("x")).deletingLines(0, 1), (TextRangeEdit { { 0, 1 }, "", EditorSelection(0, 0) }));

    // CR LF texts keep CR LF: moves and copies take a neighbour's break.
    const TextDocument crlf(QStringLiteral("a\r\nb"));
    EXPECT_EQ(crlf.movingLines(3, 0, true)->replacement, QStringLiteral("b\r\na"));
    EXPECT_EQ(crlf.movingLines(0, 0, false)->replacement, QStringLiteral("b\r\na"));
    EXPECT_EQ(crlf.duplicatingLines(3, 0, true).replacement, QStringLiteral("b\r\n"));
}

TEST(TextDocument, TogglesLineCommentsKeepingEachLinesBreak)
{
    // The smallest indentation among the non-blank lines is 2, so tokens line up there even on the
    // line indented by 4. The blank line gets no token: three lines gain three units each, hence
    // the 9 added to the selection.
    const QString text = QStringLiteral("    a\r\n  b\n\n  c");
    const TextDocument doc(text);
    const auto on = doc.togglingLineComment(0, text.size(), QStringLiteral("//"));
    ASSERT_TRUE(on);
    EXPECT_EQ(on->replacement, QStringLiteral("  //   a\r\n  // b\n\n  // c")); // at the smallest indentation
    EXPECT_EQ(on->range, (Utf16Range { 0, text.size() }));
    EXPECT_EQ(on->selection, EditorSelection(0, text.size() + 9));

    // The returned edit is only a description, so it is applied by hand before toggling again. The
    // second toggle must restore the mixed CR LF and LF breaks as well as the indentation.
    QString commented = text;
    commented.replace(on->range.location, on->range.length, on->replacement);
    const auto off = TextDocument(commented).togglingLineComment(0, commented.size(), QStringLiteral("//"));
    ASSERT_TRUE(off);
    EXPECT_EQ(off->replacement, text);

    // A caret inside a removed token lands where the token started; a token without a space goes alone.
    const TextDocument tight(QStringLiteral("  //x"));
    const auto untight = tight.togglingLineComment(3, 0, QStringLiteral("//"));
    EXPECT_EQ(untight->replacement, QStringLiteral("  x"));
    EXPECT_EQ(untight->selection, EditorSelection(2, 0));
    // With nothing but white space in the covered lines there is no line to comment, so no edit
    // results.
    EXPECT_EQ(TextDocument(QStringLiteral("  \n\t")).togglingLineComment(0, 4, QStringLiteral("#")), std::nullopt);
    EXPECT_EQ(TextDocument::lineCommentToken(EditorDomain::EditorLanguageIdentifier::dockerfile), QStringLiteral("#"));
    EXPECT_EQ(TextDocument::lineCommentToken(EditorDomain::EditorLanguageIdentifier::css), std::nullopt);
}

TEST(EditorAutoPairResolver, PairsWrapsAndSkipsOver)
{
    using R = EditorAutoPairResolver::Resolution;
    // The two numbers in an editing result are the start and end of the new selection as offsets
    // in the text, not in the inserted string. Wrapping `abc` at 4 gives 5 and 8, which keeps the
    // word selected inside its brackets.
    struct Case {
        QString typed;
        QString text;
        EditorSelection selection;
        R expected;
    };
    const QString emoji = QString(QChar(0xD83D)) + QChar(0xDE00);
    // What stands beside the caret decides. A letter after it blocks an opening bracket, while a
    // space, a closing bracket or the end of the text allows the pair; a quote is also blocked by
    // a letter before it. Typing a closer that is already next just steps over it, and input
    // longer than one unit is left alone.
    const Case cases[] = {
        { "(", "", { 0, 0 }, R::editing({ "()", 1, 1 }) },
        { "(", "x", { 0, 0 }, R::none() },
        { "(", " x", { 0, 0 }, R::editing({ "()", 1, 1 }) },
        { "(", "]", { 0, 0 }, R::editing({ "()", 1, 1 }) },
        { "\"", "a", { 1, 0 }, R::none() },
        { "\"", " ", { 1, 0 }, R::editing({ "\"\"", 2, 2 }) },
        { "\"", "", { 0, 0 }, R::editing({ "\"\"", 1, 1 }) },
        { ")", "a)", { 1, 0 }, R::skipOver() },
        { ")", "a", { 1, 0 }, R::none() },
        { "\"", "a\"", { 1, 0 }, R::skipOver() },
        { "[", "let abc", { 4, 3 }, R::editing({ "[abc]", 5, 8 }) },
        { "((", "", { 0, 0 }, R::none() },
        { "(", emoji, { 0, 0 }, R::editing({ "()", 1, 1 }) },
    };
    const EditorAutoPairResolver resolver;
    for (const auto& c : cases) {
        EXPECT_EQ(resolver.resolve(c.typed, c.text, c.selection), c.expected) << c.typed.toStdString() << " in " << c.text.toStdString();
        EXPECT_EQ(resolver.resolve(c.typed, EditorTextDocument(c.text), c.selection), c.expected);
    }
    // Backspace removes both halves only when the caret stands between a matching opener and
    // closer; at either edge, or between mismatched brackets, it yields no range.
    EXPECT_EQ(resolver.backspaceRange(QStringLiteral("{}"), 1), (Utf16Range { 0, 2 }));
    EXPECT_EQ(resolver.backspaceRange(QStringLiteral("(]"), 1), std::nullopt);
    EXPECT_EQ(resolver.backspaceRange(QStringLiteral("()"), 0), std::nullopt);
    EXPECT_EQ(resolver.backspaceRange(QStringLiteral("()"), 2), std::nullopt);
    EXPECT_EQ(resolver.backspaceRange(EditorTextDocument(QStringLiteral("x''")), 2), (Utf16Range { 1, 2 }));
}

TEST(EditorIndentationPolicy, ReturnIndentsAndKeepsTheTextsLineBreaks)
{
    const EditorIndentationPolicy policy;
    // The new line copies the indentation of 4 and adds one step of 4 after the open brace, so the
    // caret ends at 10 + 1 + 8 = 19.
    const TextBuffer block(QStringLiteral("    if x {"));
    EXPECT_EQ(policy.newline(block, EditorSelection(10, 0)), (TextEditResult { "    if x {\n        ", EditorSelection(19, 0) }));
    // Between the braces two breaks go in: the caret's line is indented by 2 + 4 and the closer
    // returns to 2. The caret stops on the middle line, at 3 + 1 + 6 = 10.
    const TextBuffer pair(QStringLiteral("  {}"));
    EXPECT_EQ(policy.newline(pair, EditorSelection(3, 0)), (TextEditResult { "  {\n      \n  }", EditorSelection(10, 0) }));
    // A selection is replaced; the pair rule needs an empty selection.
    EXPECT_EQ(policy.newline(TextBuffer(QStringLiteral("(ab)")), EditorSelection(1, 2)).text, QStringLiteral("(\n    )"));
    // In the leading white space the new line still gets all of it.
    EXPECT_EQ(policy.newline(TextBuffer(QStringLiteral("    x")), EditorSelection(2, 0)).text, QStringLiteral("  \n      x"));
    // The caret line's break, else the line before's: CR LF texts stay CR LF.
    EXPECT_EQ(policy.newline(TextBuffer(QStringLiteral("a\r\nb")), EditorSelection(1, 0)).text, QStringLiteral("a\r\n\r\nb"));
    EXPECT_EQ(policy.newline(TextBuffer(QStringLiteral("a\r\nb")), EditorSelection(4, 0)).text, QStringLiteral("a\r\nb\r\n"));
    EXPECT_EQ(policy.newline(TextBuffer(QStringLiteral("{}")), EditorSelection(1, 0)).text, QStringLiteral("{\n    \n}"));

    // The cheap form on a document.
    EditorTextDocument document(QStringLiteral("x\r\n  f(){}\r\ny"));
    // This form returns just the replacement and the caret instead of the whole text. The caret
    // counts both units of the CR LF: 9 + 2 + 6 = 17.
    const auto change = policy.smartEditChange(EditorSmartEditCommand::newline, document, document.lineInfo(2), EditorSelection(9, 0));
    EXPECT_EQ(change, (EditorSmartEditChange { { 9, 0 }, "\r\n      \r\n  ", 17 }));
    // No value comes back when there is nothing to remove, and also, in the next check, when an
    // indent has a selection that is not empty.
    EXPECT_EQ(policy.smartEditChange(EditorSmartEditCommand::outdent, document, document.lineInfo(1), EditorSelection(0, 0)), std::nullopt);
    EXPECT_EQ(policy.smartEditChange(EditorSmartEditCommand::indent, document, document.lineInfo(1), EditorSelection(0, 1)), std::nullopt);
    EXPECT_EQ(policy.smartEditChange(EditorSmartEditCommand::indent, document, document.lineInfo(1), EditorSelection(1, 0)),
        (EditorSmartEditChange { { 1, 0 }, "    ", 5 }));
}

TEST(EditorIndentationPolicy, TabAndShiftTabIndentCoveredLines)
{
    const EditorIndentationPolicy policy;
    const TextBuffer three(QStringLiteral("a\nb\nc\nd"));
    // The selection ends at the start of `d`, so that line is not covered. Its start moves by 4
    // and its end by 12, from 6 to 18, which leaves a length of 14.
    EXPECT_EQ(policy.indent(three, EditorSelection(0, 6)), (TextEditResult { "    a\n    b\n    c\nd", EditorSelection(4, 14) }));
    // With an empty selection, indenting inserts the spaces at the caret, not at the start of the
    // line.
    EXPECT_EQ(policy.indent(TextBuffer(QStringLiteral("ab")), EditorSelection(1, 0)), (TextEditResult { "a    b", EditorSelection(5, 0) }));
    EXPECT_EQ(policy.indent(TextBuffer(), EditorSelection(0, 0)), (TextEditResult { "    ", EditorSelection(4, 0) }));
    // One step is a single tab or up to four spaces, never both, so the spaces after the tab stay.
    EXPECT_EQ(policy.outdent(TextBuffer(QStringLiteral("\t    x")), EditorSelection(0, 0)).text, QStringLiteral("    x"));
    EXPECT_EQ(policy.outdent(TextBuffer(QStringLiteral("  x")), EditorSelection(0, 0)).text, QStringLiteral("x"));
    EXPECT_EQ(policy.outdent(TextBuffer(QStringLiteral("x")), EditorSelection(0, 0)).text, QStringLiteral("x"));
    EXPECT_EQ(policy.outdent(TextBuffer(QStringLiteral("    abc")), EditorSelection(6, 0)), (TextEditResult { "abc", EditorSelection(2, 0) }));
    EXPECT_EQ(policy.outdent(TextBuffer(QStringLiteral("x\n")), EditorSelection(2, 0)).text, QStringLiteral("x\n"));
    // The start cannot move before its line and stays at 0, while the end loses the two units
    // removed from each line: 7 - 4 = 3.
    EXPECT_EQ(policy.outdent(TextBuffer(QStringLiteral("  a\n  b")), EditorSelection(0, 7)), (TextEditResult { "a\nb", EditorSelection(0, 3) }));
}
