#include "EditorEngine/GutterContributor.h"

namespace EditorEngine {

using EditorDomain::EditorGutterLane;

std::optional<GutterLines> clampedGutterLines(const GutterLines& lines, const TextBuffer& buffer)
{
    const qint64 low = std::max<qint64>(lines.first, 1);
    const qint64 high = std::min(lines.second, buffer.lineCount());
    if (low > high)
        return std::nullopt;
    return GutterLines { low, high };
}

QList<GutterItem> BreakpointContributor::gutterItems(const TextBuffer&, const FileEditorState& state, const GutterLines& lines) const
{
    QList<GutterItem> out;
    if (state.breakpoints.isEmpty())
        return out;
    for (qint64 line = lines.first; line <= lines.second; ++line) {
        if (state.breakpoints.contains(line))
            out.append(GutterItem(QStringLiteral("bp-%1").arg(line), line, EditorGutterLane::breakpoints,
                GutterItem::FilledCircle { GutterItem::ColorName::breakpoint }, 10, QStringLiteral("Breakpoint")));
    }
    return out;
}

QList<GutterItem> DiagnosticContributor::gutterItems(const TextBuffer& buffer, const FileEditorState&, const GutterLines& lines) const
{
    QList<GutterItem> out;
    const auto range = clampedGutterLines(lines, buffer);
    if (!range)
        return out;
    for (qint64 line = range->first; line <= range->second; ++line) {
        if (buffer.lineInfo(line).text.contains(QStringLiteral("TODO")))
            out.append(GutterItem(QStringLiteral("diag-%1").arg(line), line, EditorGutterLane::diagnostics,
                GutterItem::FilledCircle { GutterItem::ColorName::warning }, 5, QStringLiteral("TODO")));
    }
    return out;
}

QList<GutterItem> FoldingContributor::gutterItems(const TextBuffer& buffer, const FileEditorState& state, const GutterLines& lines) const
{
    QList<GutterItem> out;
    const auto range = clampedGutterLines(lines, buffer);
    if (!range)
        return out;
    for (const FoldingRange& fold : foldingService_.foldingRanges(buffer)) {
        if (fold.startLine < range->first || fold.startLine > range->second)
            continue;
        const bool folded = state.isFolded(fold.startLine);
        out.append(GutterItem(QStringLiteral("fold-%1").arg(fold.startLine), fold.startLine, EditorGutterLane::folding, GutterItem::FoldIndicator { folded },
            0, folded ? QStringLiteral("Unfold") : QStringLiteral("Fold")));
    }
    return out;
}

} // namespace EditorEngine
