/*
 * Pins what is drawn over and beside the text: decorations and their order, how they survive
 * edits, the marks of the gutter contributors, and the view model that turns text, viewport, caret
 * and decorations into lines, labels, glyphs, ruler markers and indent guides. Decorations hold
 * line and column ranges, both counted from 1, while edits and matches are easier to state as
 * UTF-16 offsets counted from 0; the tests go through a TextBuffer to convert. A range therefore
 * only means something together with the buffer it belongs to.
 */
#include "EditorEngine/EditorDecorationEngine.h"
#include "EditorEngine/EditorFindModel.h"
#include "EditorEngine/EditorViewModel.h"
#include "EditorEngine/GutterContributor.h"

#include "TextTestSupport.h"

#include <QUuid>

#include <gtest/gtest.h>

using namespace EditorEngine;
using EditorDomain::EditorGutterGlyphKind;
using EditorDomain::EditorSelection;
using Layer = EditorDecorationLayer;
using Behavior = EditorDecorationRangeBehavior;

namespace {

// Each call draws a new random id, so a test has to keep the object it built if it wants to find
// it again in a result.
EditorDecoration deco(Layer layer, EditorRange range, Behavior behavior = Behavior::closed, std::optional<EditorDecorationSeverity> severity = std::nullopt)
{
    return EditorDecoration { QUuid::createUuid(), range, layer, behavior, severity, std::nullopt, std::nullopt };
}

// The decoration's offsets in a buffer.
Utf16Range offsets(const EditorDecoration& d, const TextBuffer& buffer)
{
    return buffer.utf16Range(d.range);
}

} // namespace

TEST(EditorDecorationEngine, KeepsDecorationOrderAndReplacesLayers)
{
    const auto selection = deco(Layer::selection, EditorRange(1, 1, 1, 2));
    const auto breakpoint = deco(Layer::breakpoint, EditorRange(50, 1, 50, 1));
    const auto longer = deco(Layer::searchMatch, EditorRange(3, 1, 3, 9));
    const auto shorter = deco(Layer::searchMatch, EditorRange(3, 1, 3, 4));
    EditorDecorationEngine engine({ selection, longer, breakpoint, shorter });
    EXPECT_EQ(engine.decorations, (QList { breakpoint, shorter, longer, selection }));

    // An empty replacement clears just the named layer; passing no layer, as below, clears them
    // all.
    engine.replaceDecorations({}, Layer::searchMatch);
    EXPECT_EQ(engine.decorations, (QList { breakpoint, selection }));
    engine.replaceDecorations({}, std::nullopt);
    EXPECT_TRUE(engine.decorations.isEmpty());

    // Lines 10 to 19: one starting on 19 is in, one starting at line 20 column 1 or ending at line 10 column 1 is not.
    const auto in = deco(Layer::reference, EditorRange(19, 4, 19, 6));
    const auto after = deco(Layer::reference, EditorRange(20, 1, 20, 3));
    const auto ending = deco(Layer::reference, EditorRange(8, 1, 10, 1));
    // Starts before the window and ends after it, so a test of the endpoints alone would miss it;
    // what counts is that the range overlaps the lines.
    const auto across = deco(Layer::diagnostic, EditorRange(2, 1, 30, 1));
    EXPECT_EQ(EditorDecorationEngine({ in, after, ending, across }).visibleDecorations(10, 10), (QList { in, across }));
}

TEST(EditorDecorationEngine, CarriesDecorationsThroughChanges)
{
    const TextBuffer before(QStringLiteral("0123456789abcdefghijklmn"));
    // Gives back both the edited buffer and the TextChange. The edit is always made on the
    // untouched buffer, so the cases do not build on each other.
    const auto change = [&](qint64 location, qint64 length, const QString& insert) {
        return before.applying(TextEdit { before.range(location, length), insert });
    };
    // Covers offsets 5 to 20. Only the behavior differs between the cases that use it, apart from
    // where the edit falls.
    const auto around = [&](Behavior behavior) { return deco(Layer::reference, before.range(5, 15), behavior); };
    struct Case {
        const char* name;
        EditorDecoration decoration;
        qint64 location, length;
        QString inserted;
        std::optional<Utf16Range> expected; // none: dropped
    };
    // The open one ends where the inserted text ends: an X at 10 gives 5 to 11, length 6, and the
    // old tail up to 20 is no longer covered. Insertions exactly at an edge do not count as
    // inside: at 5 the whole range moves by the two units to 7, at 20 nothing changes. Deleting 3
    // units from 1 shifts the start from 5 to 2.
    const Case cases[] = {
        { "typing inside an open one stretches to the inserted end", around(Behavior::open), 10, 0, "X", Utf16Range { 5, 6 } },
        { "typing inside a closed one drops it", around(Behavior::closed), 10, 0, "X", std::nullopt },
        { "typing at its start moves it", around(Behavior::closed), 5, 0, "XY", Utf16Range { 7, 15 } },
        { "typing at its end leaves it", around(Behavior::closed), 20, 0, "XY", Utf16Range { 5, 15 } },
        { "an empty one at the insertion point stays", deco(Layer::reference, before.range(7, 0)), 7, 0, "X", Utf16Range { 7, 0 } },
        { "deleting before moves it back", around(Behavior::closed), 1, 3, "", Utf16Range { 2, 15 } },
        { "never before offset 0", deco(Layer::reference, before.range(2, 2)), 0, 2, "", Utf16Range { 0, 2 } },
    };
    for (const auto& c : cases) {
        const auto [after, textChange] = change(c.location, c.length, c.inserted);
        const auto carried = EditorDecorationEngine({ c.decoration }).decorationsApplying(textChange, before, after);
        // An expectation of none means the engine drops the decoration altogether, not that it
        // leaves an empty range behind.
        if (!c.expected) {
            EXPECT_TRUE(carried.isEmpty()) << c.name;
            continue;
        }
        // Stops here on a wrong size, as the lines below read the first element.
        ASSERT_EQ(carried.size(), 1) << c.name;
        // The carried range must be read against the new buffer; with the old one the same line
        // and column could name a different offset.
        EXPECT_EQ(offsets(carried[0], after), *c.expected) << c.name;
        // The id survives the edit, so whoever stored it can still recognise the decoration.
        EXPECT_EQ(carried[0].id, c.decoration.id) << c.name;
    }
}

TEST(EditorDecorationEngine, BuildsStandardDecorations)
{
    const TextBuffer brackets(QStringLiteral("f(a(b))"));
    struct Case {
        qint64 offset;
        QList<Utf16Range> pair;
    };
    // The brackets sit at 1, 3, 5 and 6. A caret at 7, the end of the text, still finds the pair
    // because the unit before the caret is looked at too. The opening bracket comes first in the
    // result, whichever one the caret touches.
    const Case cases[] = { { 1, { { 1, 1 }, { 6, 1 } } }, { 7, { { 1, 1 }, { 6, 1 } } }, { 3, { { 3, 1 }, { 5, 1 } } }, { 0, {} } };
    for (const auto& c : cases) {
        QList<Utf16Range> found;
        for (const auto& d : EditorDecorationEngine::bracketMatchDecorations(c.offset, brackets)) {
            found.append(offsets(d, brackets));
            EXPECT_EQ(d.layer, Layer::bracketMatch);
        }
        EXPECT_EQ(found, c.pair) << c.offset;
    }
    // A bracket without a partner gives nothing, not a single highlighted one.
    EXPECT_TRUE(EditorDecorationEngine::bracketMatchDecorations(0, TextBuffer(QStringLiteral("(("))).isEmpty());
    EXPECT_TRUE(EditorDecorationEngine::bracketMatchDecorations(0, TextBuffer()).isEmpty());

    const TextBuffer lines(QStringLiteral("one\r\ntwo"));
    const auto current = EditorDecorationEngine::currentLineDecoration(1, lines);
    // Column 4 is just after "one", so the line break is left out of the range.
    EXPECT_EQ(current.range, EditorRange(1, 1, 1, 4));
    // Has to be open: as the cases above show, a closed decoration would vanish as soon as
    // something was typed inside the line.
    EXPECT_EQ(current.behavior, Behavior::open);

    // "aaa" holds "AA" at 0 and, overlapping it, at 1; only one match is reported. The payload is
    // the query as it was typed, not the text that was found.
    const auto search = EditorDecorationEngine::searchDecorations(QStringLiteral("AA"), TextBuffer(QStringLiteral("aaa")), false);
    ASSERT_EQ(search.size(), 1);
    EXPECT_EQ(search[0].payload, QStringLiteral("AA"));
    EXPECT_TRUE(EditorDecorationEngine::searchDecorations(QStringLiteral("AA"), TextBuffer(QStringLiteral("aaa")), true).isEmpty());
    // An empty query matches nothing, where a plain substring search would find it at every
    // offset.
    EXPECT_TRUE(EditorDecorationEngine::searchDecorations(QString(), TextBuffer(QStringLiteral("aaa")), false).isEmpty());
    // Searching again makes new ids, so a match cannot be tracked by id from one search to the
    // next.
    EXPECT_NE(search[0].id, EditorDecorationEngine::searchDecorations(QStringLiteral("AA"), TextBuffer(QStringLiteral("aaa")), false)[0].id);

    const auto diagnostics = EditorDecorationEngine::diagnosticDecorations(
        { { EditorRange(3, 1, 3, 2), EditorDecorationSeverity::error, "bad" }, { EditorRange(1, 1, 1, 2), EditorDecorationSeverity::info, "note" } });
    ASSERT_EQ(diagnostics.size(), 2);
    EXPECT_EQ(diagnostics[0].message, QStringLiteral("bad")); // entry order, not sorted
    EXPECT_EQ(diagnostics[1].severity, EditorDecorationSeverity::info);

    // The find model's matches become decorations one for one, here one on each line, with the
    // query as their payload.
    const auto model = EditorFindModel::searching(QStringLiteral("x"), TextBuffer(QStringLiteral("x\nx")), false, 0);
    const auto found = model.decorations();
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[1].range, EditorRange(2, 1, 2, 2));
    EXPECT_EQ(found[1].payload, QStringLiteral("x"));
}

TEST(GutterContributors, MarkBreakpointsTodosAndFolds)
{
    const TextBuffer text(QStringLiteral("a {\nTODO: x\nxTODOx\ntodo\n}"));
    FileEditorState state { { 3, 9, 40 }, {} };
    const auto bp = BreakpointContributor().gutterItems(text, state, { 1, 5 });
    ASSERT_EQ(bp.size(), 1);
    EXPECT_EQ(bp[0], GutterItem("bp-3", 3, EditorGutterLane::breakpoints, GutterItem::FilledCircle { GutterItem::ColorName::breakpoint }, 10, "Breakpoint"));
    EXPECT_EQ(BreakpointContributor().gutterItems(text, state, { 35, 45 }).size(), 1); // beyond the text still marked

    QStringList todo;
    for (const auto& item : DiagnosticContributor().gutterItems(text, state, { 0, 9 }))
        todo.append(item.id);
    EXPECT_EQ(todo, (QStringList { "diag-2", "diag-3" }));
    // A range wholly past the end gives nothing; it is not pulled back onto the last line,
    // although that line has a mark.
    EXPECT_TRUE(DiagnosticContributor().gutterItems(TextBuffer(QStringLiteral("TODO\nTODO")), state, { 5, 9 }).isEmpty());
    EXPECT_EQ(clampedGutterLines({ 0, 3 }, TextBuffer(QStringLiteral("a\nb"))), (GutterLines { 1, 2 }));

    const auto folds = FoldingContributor().gutterItems(text, state, { 1, 3 });
    ASSERT_EQ(folds.size(), 1);
    EXPECT_EQ(folds[0], GutterItem("fold-1", 1, EditorGutterLane::folding, GutterItem::FoldIndicator { false }, 0, "Fold"));
    // Toggling returns a new state and the old one is replaced by it; the item then offers the
    // opposite action.
    state = state.togglingFoldedLineStart(1);
    EXPECT_EQ(FoldingContributor().gutterItems(text, state, { 1, 3 })[0].tooltip, QStringLiteral("Unfold"));
    EXPECT_TRUE(FoldingContributor().gutterItems(text, state, { 2, 5 }).isEmpty());
    EXPECT_TRUE(FoldingContributor().gutterItems(TextBuffer(QStringLiteral("plain\ntext")), state, { 1, 2 }).isEmpty());
}

TEST(GutterContributors, AgreeWithReadingLineByLineForEveryBreakAndRange)
{
    // Every kind of line break, a final line with or without one, and ranges reaching past both ends.
    const QString text = QStringLiteral("TODO a\r\nb\rTODO\r\n\nx TODO\rTO\nDO\r\nTODO");
    for (const TextBuffer& buffer : { TextBuffer(text), TextBuffer(text + u'\n').withFinalBreak(TextBuffer::FinalBreak::endsLastLine) }) {
        for (qint64 first = -1; first <= 10; ++first) {
            // Starts at first - 1, so ranges that end before they begin are tried too and must
            // give nothing.
            for (qint64 last = first - 1; last <= 11; ++last) {
                QList<qint64> expected;
                if (const auto range = clampedGutterLines({ first, last }, buffer)) {
                    for (qint64 line = range->first; line <= range->second; ++line) {
                        // The slow but plain way, one line at a time, serves as the measure for
                        // what the contributor returns.
                        if (buffer.lineInfo(line).text.contains(QStringLiteral("TODO")))
                            expected.append(line);
                    }
                }
                QList<qint64> marked;
                for (const auto& item : DiagnosticContributor().gutterItems(buffer, {}, { first, last })) {
                    EXPECT_EQ(item.id, QStringLiteral("diag-%1").arg(item.line));
                    marked.append(item.line);
                }
                // Ends the test at the first range that differs, as one error would otherwise
                // repeat across many of the ranges.
                ASSERT_EQ(marked, expected) << first << ".." << last;
            }
        }
    }

    // Few breakpoints in a long range and many in a short one come out the same way: in line order.
    FileEditorState state;
    // Lines such as -2 and 100 are far outside the one-line text used below; the contributor goes
    // by the asked range alone.
    for (const qint64 line : { 100, -2, 3, 1, 4, 7 })
        state.breakpoints.insert(line);
    const TextBuffer small(QStringLiteral("x"));
    // The reversed range 5 to 3 must come out empty. The last one spans all of qint64, so
    // computing its length as last minus first would overflow, and walking it line by line would
    // never finish.
    for (const GutterLines& range : { GutterLines { 1, 4 }, GutterLines { -5, 1000 }, GutterLines { 2, 2 }, GutterLines { 5, 3 },
             GutterLines { std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max() } }) {
        QStringList expected;
        // Written in rising order, unlike the insertions above, because the items must come back
        // sorted by line.
        for (const qint64 line : { -2, 1, 3, 4, 7, 100 }) {
            if (line >= range.first && line <= range.second)
                expected.append(QStringLiteral("bp-%1").arg(line));
        }
        QStringList marked;
        for (const auto& item : BreakpointContributor().gutterItems(small, state, range))
            marked.append(item.id);
        EXPECT_EQ(marked, expected) << range.first << ".." << range.second;
    }
}

namespace {

// The tab size comes last here but first in the constructor. Callers that give only the line
// number mode get glyphs, guides and a tab size of 4, which the indent expectations below rely on.
EditorConfiguration configuration(EditorLineNumberMode lines, bool glyphs = true, bool guides = true, qint64 tabSize = 4)
{
    return EditorConfiguration(tabSize, true, 1.0, EditorDomain::EditorWordWrap::off, 80, lines, EditorDomain::EditorCursorStyle::line,
        EditorDomain::EditorRenderLineHighlight::line, false, glyphs, guides);
}

EditorViewModel view(const QString& text, EditorViewport viewport, qint64 caret = 0, EditorLineNumberMode lines = EditorLineNumberMode::absolute,
    QList<EditorDecoration> decorations = {})
{
    return EditorViewModel { TextBuffer(text), configuration(lines), viewport, EditorSelection(caret, 0), std::move(decorations) };
}

QList<qint64> numbers(const QList<EditorVisualLine>& lines)
{
    QList<qint64> out;
    for (const auto& l : lines)
        out.append(l.lineNumber);
    return out;
}

} // namespace

TEST(EditorViewModel, ShowsLinesGutterGuidesAndRuler)
{
    EXPECT_EQ(numbers(view("a\nb", { 0, 3 }).visibleLines()), (QList<qint64> { 1, 2 }));
    EXPECT_EQ(numbers(view("a\nb", { 10, 5 }).visibleLines()), (QList<qint64> { 2 }));
    EXPECT_TRUE(view("a\nb", { 1, 0 }).visibleLines().isEmpty());

    QString twelve;
    for (int i = 1; i <= 12; ++i)
        twelve += QStringLiteral("line %1\n").arg(i);
    const qint64 lineTen = TextBuffer(twelve).offset(10, 1);
    const auto relative = view(twelve, { 8, 5 }, lineTen, EditorLineNumberMode::relative).gutterModel();
    QStringList labels;
    for (const auto& l : relative.lines)
        labels.append(l.label + (l.isCurrentLine ? "*" : ""));
    // The caret's line shows its own number, 10, and the others their distance from it, the same
    // above and below.
    EXPECT_EQ(labels, (QStringList { "2", "1", "10*", "1", "2" }));
    EXPECT_EQ(relative.digitCount, 2);
    // Hiding the numbers empties the labels but keeps one entry for each visible line, since the
    // remaining lanes still need rows to draw in.
    const auto hidden = view(twelve, { 1, 2 }, 0, EditorLineNumberMode::hidden).gutterModel();
    EXPECT_EQ(hidden.lines.size(), 2);
    EXPECT_TRUE(hidden.lines[0].label.isEmpty());
    EXPECT_EQ(hidden.lanes, (QList { EditorGutterLane::glyphMargin, EditorGutterLane::breakpoints, EditorGutterLane::diagnostics, EditorGutterLane::folding }));
    // Even a single line reserves two digits.
    EXPECT_EQ(view("x", { 1, 1 }).gutterModel().digitCount, 2);

    // Glyphs come from decorations starting on visible lines; markers from four layers.
    const QList<EditorDecoration> decorations { deco(Layer::diagnostic, EditorRange(1, 1, 9, 1), Behavior::closed, EditorDecorationSeverity::error),
        deco(Layer::breakpoint, EditorRange(9, 1, 9, 1)), deco(Layer::selection, EditorRange(9, 1, 9, 2)), deco(Layer::gitChange, EditorRange(9, 1, 9, 1)),
        deco(Layer::searchMatch, EditorRange(9, 2, 9, 3)) };
    const auto withDecorations = view(twelve, { 8, 5 }, 0, EditorLineNumberMode::absolute, decorations);
    QStringList glyphs;
    for (const auto& g : withDecorations.gutterGlyphs())
        glyphs.append(g.id);
    EXPECT_EQ(glyphs, (QStringList { "breakpoints-9", "glyphMargin-9" }));
    const auto ruler = withDecorations.overviewRulerModel();
    QStringList markers;
    for (const auto& m : ruler.markers)
        markers.append(m.id);
    EXPECT_EQ(markers, (QStringList { "80-1-error", "40-9-none", "70-9-none" }));
    EXPECT_DOUBLE_EQ(ruler.position(ruler.markers[0]), 0.0);
    EXPECT_DOUBLE_EQ(ruler.position(ruler.markers[1]), 8.0 / 12.0);
    EXPECT_DOUBLE_EQ(EditorOverviewRulerModel(ruler.markers, 1).position(ruler.markers[1]), 0.0);

    // Guides: level 1 is active from a caret line indented by four spaces.
    const auto guides = view(QStringLiteral("    a\n        b\n\t  c"), { 1, 3 }, 0).indentGuides();
    QStringList ids;
    for (const auto& g : guides)
        ids.append(g.id);
    // Each id reads line, level, active. The second line's 8 spaces hold two levels of 4. On the
    // third, a tab reaches column 4 and two spaces make 6, enough for one level only.
    EXPECT_EQ(ids, (QStringList { "1-1-true", "2-1-true", "2-2-false", "3-1-true" }));
    const EditorViewModel model = view(QString(), { 1, 1 });
    // Only full steps of 4 count: 7 spaces give one level, 3 give none.
    EXPECT_EQ(model.indentLevels(u"       "), QList<qint64> { 1 });
    EXPECT_TRUE(model.indentLevels(u"   ").isEmpty());
    EXPECT_EQ(model.indentLevels(u"\t  "), QList<qint64> { 1 });

    const auto rows = view(QStringLiteral("abc\nde"), { 1, 2 });
    // The row counts from 0 at the top of the viewport, the column from 1. Both are clamped: row
    // -3 is the first line, row 7 the last, and column 9 on "de" becomes 3, just after its last
    // character.
    EXPECT_EQ(rows.position(-3, 0), EditorPosition(1, 1));
    EXPECT_EQ(rows.position(1, 9), EditorPosition(2, 3));
    EXPECT_EQ(rows.position(7, 2), EditorPosition(2, 2));
}
