/*
 * Builds the gutter items for a requested span of lines from three sources: stored breakpoints,
 * the text of the lines, and the folding ranges. The text-based sources first clamp the span to
 * the buffer, while breakpoints are matched against the span as given. Each source emits its items
 * in ascending line order, with ids made from a prefix and the line number.
 */
#include "EditorEngine/GutterContributor.h"

#include <algorithm>
#include <charconv>

namespace EditorEngine {

using EditorDomain::EditorGutterLane;

namespace {

// "prefix-N", made in one allocation: an id is made for every marked line in view.
QString itemID(std::string_view prefix, qint64 line)
{
    // The prefix is cut at 24 characters and a 64-bit number needs at most 20 with its sign, so 44
    // of the 48 are used at most and the conversion always fits.
    char text[48];
    const std::size_t length = std::min(prefix.size(), std::size_t(24));
    std::copy_n(prefix.data(), length, text);
    const auto end = std::to_chars(text + length, text + sizeof(text), line).ptr;
    return QString::fromLatin1(text, end - text);
}

} // namespace

std::optional<GutterLines> clampedGutterLines(const GutterLines& lines, const TextBuffer& buffer)
{
    // With four lines in the buffer, a request for -3 to 9 becomes 1 to 4. A reversed request, or
    // one wholly past the end, gives none.
    const qint64 low = std::max<qint64>(lines.first, 1);
    const qint64 high = std::min(lines.second, buffer.lineCount());
    if (low > high)
        return std::nullopt;
    return GutterLines { low, high };
}

QList<GutterItem> BreakpointContributor::gutterItems(const TextBuffer&, const FileEditorState& state, const GutterLines& lines) const
{
    QList<GutterItem> out;
    if (state.breakpoints.isEmpty() || lines.first > lines.second)
        return out;
    // Whichever is fewer is walked: the lines asked for, or the breakpoints.
    QList<qint64> marked;
    if (static_cast<quint64>(state.breakpoints.size()) <= static_cast<quint64>(lines.second) - static_cast<quint64>(lines.first)) {
        for (const qint64 line : state.breakpoints) {
            if (line >= lines.first && line <= lines.second)
                marked.append(line);
        }
        // Sorted so that both branches yield ascending lines; the other branch walks them in order
        // already.
        std::sort(marked.begin(), marked.end());
    } else {
        for (qint64 line = lines.first; line <= lines.second; ++line) {
            if (state.breakpoints.contains(line))
                marked.append(line);
        }
    }
    out.reserve(marked.size());
    for (const qint64 line : marked)
        out.append(GutterItem(itemID("bp-", line), line, EditorGutterLane::breakpoints, GutterItem::FilledCircle { GutterItem::ColorName::breakpoint },
            10, QStringLiteral("Breakpoint")));
    return out;
}

QList<GutterItem> DiagnosticContributor::gutterItems(const TextBuffer& buffer, const FileEditorState&, const GutterLines& lines) const
{
    QList<GutterItem> out;
    const auto range = clampedGutterLines(lines, buffer);
    if (!range)
        return out;
    // The lines' text in one piece, split as the buffer splits lines (LF, CR, CR LF).
    const qint64 start = buffer.lineStartOffset(range->first - 1);
    const qint64 end = range->second < buffer.lineCount() ? buffer.lineStartOffset(range->second) : buffer.utf16Length();
    const QString text = buffer.substring(start, end - start);
    const QStringView view(text);
    // The lines first, so the items are made in a list of their final size.
    QList<qint64> marked;
    qsizetype at = 0;
    for (qint64 line = range->first; line <= range->second; ++line) {
        qsizetype stop = at;
        while (stop < view.size() && view[stop] != u'\n' && view[stop] != u'\r')
            ++stop;
        if (view.sliced(at, stop - at).contains(u"TODO"))
            marked.append(line);
        if (stop < view.size() && view[stop] == u'\r' && stop + 1 < view.size() && view[stop + 1] == u'\n')
            ++stop;
        // The clamp matters on a last line without a break, where `stop` is already at the end and
        // one more would make the next slice invalid.
        at = std::min(stop + 1, view.size());
    }
    out.reserve(marked.size());
    for (const qint64 line : marked)
        out.append(GutterItem(itemID("diag-", line), line, EditorGutterLane::diagnostics, GutterItem::FilledCircle { GutterItem::ColorName::warning }, 5,
            QStringLiteral("TODO")));
    return out;
}

QList<GutterItem> FoldingContributor::gutterItems(const TextBuffer& buffer, const FileEditorState& state, const GutterLines& lines) const
{
    QList<GutterItem> out;
    const auto range = clampedGutterLines(lines, buffer);
    if (!range)
        return out;
    // Folds are computed over the whole buffer, since a fold starting in view may be closed by a
    // line far below it.
    const QList<FoldingRange> folds = foldingService_.foldingRanges(buffer);
    out.reserve(folds.size());
    for (const FoldingRange& fold : folds) {
        // The start line alone decides: a fold that began above the view gets no marker, even if
        // its body reaches into it.
        if (fold.startLine < range->first || fold.startLine > range->second)
            continue;
        const bool folded = state.isFolded(fold.startLine);
        out.append(GutterItem(itemID("fold-", fold.startLine), fold.startLine, EditorGutterLane::folding, GutterItem::FoldIndicator { folded },
            0, folded ? QStringLiteral("Unfold") : QStringLiteral("Fold")));
    }
    return out;
}

} // namespace EditorEngine
