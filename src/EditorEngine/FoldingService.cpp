/*
 * Turns a buffer's text into foldable line ranges and folded start lines into hidden lines. The
 * text is cut into one view per line, two independent scans propose ranges, and a merge leaves one
 * sorted range per start line. Hiding works from those ranges: folded starts select them, their
 * bodies become runs, and the per-line set is expanded from the runs. No result is cached, so the
 * overloads taking a buffer scan the whole text on each call.
 */
#include "EditorEngine/FoldingService.h"

#include "EditorEngine/TextMeasures.h"
#include "Unicode/CharacterProperties.h"

#include <QHash>

#include <algorithm>

namespace EditorEngine {

// The end is clamped against the already clamped start, so (5, 3) becomes 5 to 5 and (0, -2)
// becomes 1 to 1. Such one-line ranges are legal values that hide nothing.
FoldingRange::FoldingRange(qint64 start, qint64 end, Kind kind)
    : startLine(std::max<qint64>(start, 1)), endLine(std::max(end, std::max<qint64>(start, 1))), kind(kind)
{
}

QString FoldingRange::rawValue(Kind kind)
{
    return kind == Kind::braces ? QStringLiteral("braces") : QStringLiteral("indentation");
}

std::optional<FoldingRange::Kind> FoldingRange::kindFromRawValue(const QString& raw)
{
    if (raw == u"braces")
        return Kind::braces;
    if (raw == u"indentation")
        return Kind::indentation;
    return std::nullopt;
}

QString FoldingRange::id() const
{
    return QStringLiteral("%1-%2-%3").arg(rawValue(kind)).arg(startLine).arg(endLine);
}

std::optional<std::pair<qint64, qint64>> FoldingRange::hiddenLineRange() const
{
    if (startLine >= endLine)
        return std::nullopt;
    return std::pair { startLine + 1, endLine };
}

size_t qHash(const FoldingRange& range, size_t seed)
{
    return qHashMulti(seed, range.startLine, range.endLine, FoldingRange::rawValue(range.kind));
}

namespace {

// The lines' texts in one pass over the snapshot's text (`text`, which the views read), split as
// the buffer splits them.
QList<QStringView> lineTexts(const TextBuffer& buffer, const QString& text)
{
    // The views point into `text`, so the caller must keep that string alive and unmodified while
    // it uses the list.
    QList<QStringView> lines;
    lines.reserve(buffer.lineCount());
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r')
            continue;
        lines.append(QStringView(text).sliced(start, i - start));
        // CR LF is one break: skipping the LF here stops it from producing an extra empty line and
        // shifting the later line numbers.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // The last line: empty after a final break under the snapshot rule, none under the document's.
    if (start < text.size() || buffer.finalBreak() == TextBuffer::FinalBreak::startsLine || lines.isEmpty())
        lines.append(QStringView(text).sliced(start));
    return lines;
}

} // namespace

// A tab adds a flat 4 wherever it stands, not up to a tab stop: one space and one tab give 5.
qint64 FoldingService::indentationWidth(QStringView line)
{
    qint64 width = 0;
    for (QChar c : line) {
        if (c == u' ')
            width += 1;
        else if (c == u'\t')
            width += 4;
        else
            break;
    }
    return width;
}

QList<FoldingRange> FoldingService::braceRanges(const QList<QStringView>& lines)
{
    QList<FoldingRange> out;
    // Holds the line of each brace still open, innermost last. A closing brace with an empty stack
    // is ignored, and openings left at the end yield no range. Braces inside strings and comments
    // count like the others.
    QList<qint64> stack;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qint64 line = i + 1;
        for (QChar c : lines[i]) {
            if (c == u'{') {
                stack.append(line);
            } else if (c == u'}' && !stack.isEmpty()) {
                const qint64 open = stack.takeLast();
                // A pair on one line has nothing to hide, but it must still be popped so that the
                // outer braces match correctly.
                if (open < line)
                    out.append(FoldingRange(open, line, FoldingRange::Kind::braces));
            }
        }
    }
    return out;
}

QList<FoldingRange> FoldingService::indentationRanges(const QList<QStringView>& lines)
{
    QList<FoldingRange> out;
    for (qsizetype h = 0; h < lines.size(); ++h) {
        const QStringView header = trimmedBlanks(lines[h]);
        if (header.isEmpty() || !header.endsWith(u':'))
            continue;
        const qint64 width = indentationWidth(lines[h]);
        bool deeper = false;
        std::optional<qint64> end;
        for (qsizetype j = h + 1; j < lines.size(); ++j) {
            // Blank lines never end a body, whatever their indentation. They extend it once a
            // deeper line has been seen, so the lines "a:", "  b", "", "c" give 1 to 3, trailing
            // blank included.
            if (trimmedBlanks(lines[j]).isEmpty()) {
                if (deeper)
                    end = j + 1;
                continue;
            }
            if (indentationWidth(lines[j]) <= width)
                break;
            deeper = true;
            end = j + 1;
        }
        if (deeper && end && *end > h + 1)
            out.append(FoldingRange(h + 1, *end, FoldingRange::Kind::indentation));
    }
    return out;
}

// The longest range wins for each start line, and on equal ends the earlier one in the input
// stays. Braces 3-10 and indentation 3-12 give indentation 3-12.
QList<FoldingRange> FoldingService::mergedRanges(const QList<FoldingRange>& ranges)
{
    QHash<qint64, qsizetype> byStart;
    QList<FoldingRange> out;
    for (const FoldingRange& range : ranges) {
        if (range.startLine >= range.endLine)
            continue;
        const auto found = byStart.constFind(range.startLine);
        if (found == byStart.constEnd()) {
            // The index is taken before the append, so it is the slot the range is about to fill.
            // Replacing a slot later keeps its start line, so the index stays right until the
            // sort.
            byStart.insert(range.startLine, out.size());
            out.append(range);
        } else if (range.endLine > out[*found].endLine) {
            out[*found] = range;
        }
    }
    std::sort(out.begin(), out.end(), [](const FoldingRange& a, const FoldingRange& b) {
        return a.startLine != b.startLine ? a.startLine < b.startLine : a.endLine > b.endLine;
    });
    return out;
}

QList<FoldingRange> FoldingService::foldingRanges(const TextBuffer& buffer) const
{
    const QString text = buffer.storage();
    const QList<QStringView> lines = lineTexts(buffer, text);
    // Brace ranges go first, which makes them win over indentation ranges of the same extent.
    return mergedRanges(braceRanges(lines) + indentationRanges(lines));
}

std::optional<FoldingRange> FoldingService::foldingRange(qint64 startingAt, const TextBuffer& buffer) const
{
    for (const FoldingRange& range : foldingRanges(buffer)) {
        if (range.startLine == startingAt)
            return range;
    }
    return std::nullopt;
}

QSet<qint64> FoldingService::hiddenLines(const QSet<qint64>& foldedLineStarts, const QList<FoldingRange>& ranges)
{
    QSet<qint64> hidden;
    for (const HiddenRun& run : hiddenLineRuns(foldedLineStarts, ranges)) {
        for (qint64 line = run.first; line <= run.last; ++line)
            hidden.insert(line);
    }
    return hidden;
}

// Folded starts with no matching range are ignored. The ranges may come in any order, because the
// runs are sorted before merging.
QList<FoldingService::HiddenRun> FoldingService::hiddenLineRuns(const QSet<qint64>& foldedLineStarts, const QList<FoldingRange>& ranges)
{
    QList<HiddenRun> runs;
    if (foldedLineStarts.isEmpty())
        return runs;
    for (const FoldingRange& range : ranges) {
        if (foldedLineStarts.contains(range.startLine) && range.startLine < range.endLine)
            runs.append(HiddenRun { range.startLine + 1, range.endLine });
    }
    std::sort(runs.begin(), runs.end(), [](const HiddenRun& a, const HiddenRun& b) { return a.first < b.first; });
    QList<HiddenRun> merged;
    for (const HiddenRun& run : std::as_const(runs)) {
        // The + 1 joins runs that merely touch: 2-5 and 6-8 become 2-8. The maximum matters for
        // nested folds, where 4-6 inside 2-10 must not shorten the outer run.
        if (!merged.isEmpty() && run.first <= merged.last().last + 1)
            merged.last().last = std::max(merged.last().last, run.last);
        else
            merged.append(run);
    }
    return merged;
}

QSet<qint64> FoldingService::hiddenLines(const QSet<qint64>& foldedLineStarts, const TextBuffer& buffer) const
{
    return hiddenLines(foldedLineStarts, foldingRanges(buffer));
}

} // namespace EditorEngine
