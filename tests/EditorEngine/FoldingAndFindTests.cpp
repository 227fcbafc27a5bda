/*
 * Covers folding ranges and the lines they hide, text search with its selection, and the
 * completion route through the text processor. Folding runs from text to ranges, then from folded
 * start lines plus those ranges to hidden lines. Search produces a model of matches, which
 * selection moves turn into further models. An echoing provider makes visible which text the
 * processor hands to its completion source.
 */
#include "EditorEngine/EditorFindModel.h"
#include "EditorEngine/FileEditorState.h"
#include "EditorEngine/FoldingService.h"
#include "EditorEngine/LSPCompletionProvider.h"
#include "EditorEngine/TextProcessor.h"

#include "TextTestSupport.h"

#include <gtest/gtest.h>

using namespace EditorEngine;
using FoldKind = FoldingRange::Kind;

namespace {

QStringList ids(const QList<FoldingRange>& ranges)
{
    QStringList out;
    for (const auto& r : ranges)
        out.append(r.id());
    return out;
}

// Goes through the full service, so the expected ids also fix the order of the ranges and which
// one survives when two share a start line.
QStringList foldIds(const QString& text)
{
    return ids(FoldingService().foldingRanges(TextBuffer(text)));
}

} // namespace

TEST(Folding, FindsBraceAndIndentationRanges)
{
    struct Case {
        const char* name;
        QString text;
        QStringList ranges;
    };
    const Case cases[] = {
        { "one-line pair", "a { b }\nc", {} },
        { "pair over lines 2 to 5", "x\n{\n\n\n}", { "braces-2-5" } },
        { "nested, sorted by start", "{\n{\n}\n}", { "braces-1-4", "braces-2-3" } },
        { "stray close ignored, unclosed open ignored", "}\n{\n}\n{", { "braces-2-3" } },
        { "brace in a string counts", "s = \"{\"\n}", { "braces-1-2" } },
        { "header keeps the blank line", "if x:\n    a\n\nb", { "indentation-1-3" } },
        { "tab is deeper than three spaces", "   h:\n\tx\ny", { "indentation-1-2" } },
        { "header at the end", "a\nh:", {} },
        { "header with only blank lines", "h:\n\n  \n", {} },
        { "nested headers", "a:\n  b:\n    c\n  d\ne", { "indentation-1-4", "indentation-2-3" } },
        { "longer range wins on a start line", "{ h:\n  b }\n  c\nd", { "indentation-1-3" } },
        { "equal ends: braces win", "{ h:\n  b }\nc", { "braces-1-2" } },
        { "one empty line", "", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(foldIds(c.text), c.ranges) << c.name;

    // The start is raised to 1 and the end to at least the start, so 0 and -2 become 1 and 1. Such
    // a range hides nothing. Kind names are matched with case.
    EXPECT_EQ(FoldingRange(0, -2, FoldKind::braces), FoldingRange(1, 1, FoldKind::braces));
    EXPECT_EQ(FoldingRange(0, -2, FoldKind::braces).hiddenLineRange(), std::nullopt);
    EXPECT_EQ(FoldingRange::kindFromRawValue(QStringLiteral("Braces")), std::nullopt);
    EXPECT_EQ(FoldingService().foldingRange(2, TextBuffer(QStringLiteral("{\n{\n}\n}")))->endLine, 3);
}

TEST(Folding, HidesTheLinesOfFoldedRanges)
{
    const QList<FoldingRange> ranges { FoldingRange(2, 5, FoldKind::braces), FoldingRange(3, 4, FoldKind::braces) };
    EXPECT_EQ(FoldingService::hiddenLines({ 2, 3 }, ranges), (QSet<qint64> { 3, 4, 5 }));
    EXPECT_EQ(FoldingService::hiddenLines({ 3 }, ranges), (QSet<qint64> { 4 }));
    EXPECT_EQ(FoldingService::hiddenLines({ 7 }, ranges), QSet<qint64>());

    // As runs: sorted, nested and overlapping folds merged, touching ones joined, others apart.
    using Run = FoldingService::HiddenRun;
    const QList<FoldingRange> many { FoldingRange(20, 30, FoldKind::braces), FoldingRange(2, 5, FoldKind::braces), FoldingRange(3, 4, FoldKind::braces),
        FoldingRange(4, 8, FoldKind::braces), FoldingRange(8, 10, FoldKind::braces), FoldingRange(12, 12, FoldKind::braces) };
    const struct {
        QSet<qint64> folded;
        QList<Run> runs;
    } cases[] = {
        { {}, {} },
        { { 2, 3 }, { { 3, 5 } } },
        { { 2, 4, 8 }, { { 3, 10 } } },
        { { 20, 2 }, { { 3, 5 }, { 21, 30 } } },
        { { 12 }, {} },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FoldingService::hiddenLineRuns(c.folded, many), c.runs) << c.folded.size();
        // Expanding the runs line by line must give the same set as the per-line answer, which
        // keeps the two forms in agreement.
        QSet<qint64> lines;
        for (const Run& run : c.runs) {
            for (qint64 line = run.first; line <= run.last; ++line)
                lines.insert(line);
        }
        EXPECT_EQ(FoldingService::hiddenLines(c.folded, many), lines);
    }

    // The first set holds breakpoints, the second folded start lines. Toggling returns a new state
    // and leaves this one unchanged, so every check below can start from it.
    const FileEditorState start { { 4 }, { 2, 9 } };
    EXPECT_EQ(start.togglingBreakpoint(3).togglingBreakpoint(3), start);
    EXPECT_EQ(start.togglingBreakpoint(4).foldedLineStarts, start.foldedLineStarts);
    EXPECT_EQ(start.togglingFoldedLineStart(2).breakpoints, start.breakpoints);
    EXPECT_EQ(start.hiddenLines(ranges), (QSet<qint64> { 3, 4, 5 }));
    EXPECT_EQ(FileEditorState().hiddenLines(ranges), QSet<qint64>());
    // Pruning drops folds whose start line no longer begins a range and keeps the breakpoints.
    // With the ranges above, 2 stays and 9 goes.
    EXPECT_EQ(start.pruningFolds({}), (FileEditorState { { 4 }, {} }));
    EXPECT_EQ(start.pruningFolds(ranges), (FileEditorState { { 4 }, { 2 } }));
    // The result follows the order of the ranges passed in, not of their line numbers; the range
    // starting at 1 is not folded and drops out.
    const QList<FoldingRange> unsorted { FoldingRange(9, 12, FoldKind::braces), FoldingRange(1, 3, FoldKind::braces), FoldingRange(2, 5, FoldKind::braces) };
    EXPECT_EQ(ids(start.foldedRanges(unsorted)), (QStringList { "braces-9-12", "braces-2-5" }));
}

TEST(EditorFindModel, FindsOccurrencesAndSelectsFromTheCursor)
{
    // Matches do not overlap: after the one at offset 0 the search resumes at 2, so four letters
    // hold two matches, not three.
    const TextBuffer four(QStringLiteral("aaaa"));
    const auto twoOfFour = EditorFindModel::searching(QStringLiteral("aa"), four, true, 0);
    ASSERT_EQ(twoOfFour.matches.size(), 2);
    EXPECT_EQ(twoOfFour.matches[1].range, EditorRange(1, 3, 1, 5));
    EXPECT_EQ(EditorFindModel::searching(QString(), four, false, 0), (EditorFindModel(QString(), false, {}, std::nullopt)));
    EXPECT_EQ(EditorFindModel::searching(QStringLiteral("b"), four, false, 0).selectedIndex, std::nullopt);

    // Matches at offsets 5 and 20.
    const TextBuffer text(QStringLiteral("12345Match\n123456789Match"));
    // The selected match is the first that starts at or after the cursor. From 6 that is the one
    // at 20; from 21 none is left, so it wraps to the first.
    for (const auto& [cursor, selected] : { std::pair { 0, 0 }, { 5, 0 }, { 6, 1 }, { 21, 0 } })
        EXPECT_EQ(EditorFindModel::searching(QStringLiteral("match"), text, false, cursor).selectedIndex, selected) << cursor;
    EXPECT_EQ(EditorFindModel::searching(QStringLiteral("match"), text, true, 0).matches.size(), 0);

    // Canonically equivalent forms match; case is ignored unless asked, diacritics never are.
    const TextBuffer accents(QStringLiteral("Caf\u00e9 cafe\u0301 cafe"));
    // The second hit is five units long because its accent is a separate combining character. The
    // plain word at the end lacks the accent and is never found.
    EXPECT_EQ(EditorFindModel::occurrences(accents, QStringLiteral("caf\u00e9"), false),
        (QList<Utf16Range> { { 0, 4 }, { 5, 5 } }));
    EXPECT_EQ(EditorFindModel::occurrences(accents, QStringLiteral("caf\u00e9"), true), (QList<Utf16Range> { { 5, 5 } }));

    EXPECT_EQ(EditorFindMatch(EditorRange(2, 5, 2, 8), 1).id, QStringLiteral("1-2-5-2-8"));
    // A negative index is raised to 0 before the id is built, so the id starts with the corrected
    // index.
    EXPECT_EQ(EditorFindMatch(EditorRange(2, 5, 2, 8), -3).index, 0);
    EXPECT_TRUE(EditorFindMatch(EditorRange(2, 5, 2, 8), -3).id.startsWith(u'0'));
}

TEST(EditorFindModel, MovesTheSelectionWithWrapping)
{
    EditorFindModel model = EditorFindModel::searching(QStringLiteral("x"), TextBuffer(QStringLiteral("x x x")), false, 0);
    // With nothing selected, a step forward lands on the first match and a step back on the last.
    model.selectedIndex.reset();
    EXPECT_EQ(model.movingSelection(1).selectedIndex, 0);
    EXPECT_EQ(model.movingSelection(-1).selectedIndex, 2);
    model.selectedIndex = 2;
    EXPECT_EQ(model.movingSelection(1).selectedIndex, 0);
    // Steps larger than one wrap as well: 2 minus 3 is -1, which comes round to 2 among three
    // matches.
    EXPECT_EQ(model.movingSelection(-3).selectedIndex, 2);
    const EditorFindModel none;
    EXPECT_EQ(none.movingSelection(1), none);
}

namespace {

// Answers with the text it was handed, so a test sees which snapshot a request carried.
class EchoProvider final : public CompletionProvider {
public:
    QFuture<QList<CompletionItem>> completions(const CompletionRequest& request, const TextBuffer& buffer) override
    {
        CompletionItem item;
        item.label = buffer.storage();
        item.id = QString::number(request.position.line);
        lastKind = request.triggerKind;
        return QtFuture::makeReadyFuture(QList<CompletionItem> { item });
    }
    QFuture<CompletionItem> resolve(const CompletionItem& item) override { return QtFuture::makeReadyFuture(item); }
    // Starts at a value other than the expected one, so the later check for an invoked request
    // passes only if the processor really sent that kind.
    CompletionTriggerKind lastKind = CompletionTriggerKind::triggerCharacter;
};

} // namespace

TEST(DefaultTextProcessor, AsksItsSourceWithTheCurrentSnapshot)
{
    DefaultTextProcessor processor(QStringLiteral("a\nb"));
    // Without a provider the processor still returns a finished future, holding an empty list.
    EXPECT_TRUE(processor.completions(EditorPosition(1, 1)).result().isEmpty());

    // The test keeps its own shared pointer to the provider so that it can read the recorded kind
    // after the request.
    auto provider = std::make_shared<EchoProvider>();
    processor.setCompletionProvider(provider);
    const auto first = processor.completions(EditorPosition(2, 1)).result();
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0].label, QStringLiteral("a\nb"));
    EXPECT_EQ(provider->lastKind, CompletionTriggerKind::invoked);

    // Edits leave breakpoints and folds on their line numbers.
    processor.apply(TextEdit { EditorRange(1, 1, 1, 1), QStringLiteral("new\n") });
    EXPECT_EQ(processor.completions(EditorPosition(1, 1)).result()[0].label, QStringLiteral("new\na\nb"));
    EXPECT_EQ(processor.state(), FileEditorState());

    // A snapshot with the document rule keeps its tables.
    const TextBuffer documentRule = TextBuffer(QStringLiteral("x\n")).withFinalBreak(TextBuffer::FinalBreak::endsLastLine);
    EXPECT_EQ(DefaultTextProcessor(documentRule).buffer().lineCount(), 1);

    LSPCompletionProvider placeholder;
    EXPECT_TRUE(placeholder.completions(CompletionRequest {}, TextBuffer()).result().isEmpty());
    CompletionItem item;
    item.id = QStringLiteral("k");
    EXPECT_EQ(placeholder.resolve(item).result(), item);
}
