/*
 * Builds short excerpts around reference locations and switches the references state between
 * loading and showing results.
 */
#include "EditorEngine/EditorReferencesState.h"

namespace EditorEngine {

EditorReferencePreview EditorReferencePreview::build(const EditorDomain::EditorReferenceLocation& location, const TextBuffer& buffer)
{
    EditorReferencePreview preview { location.id(), location.document, {} };
    const qint64 first = location.range.start.line;
    // An end before the start is treated as a one-line reference.
    const qint64 last = std::max(location.range.end.line, first);
    const qint64 from = std::max<qint64>(first - 3, 1);
    const qint64 to = std::min(last + 3, buffer.lineCount());
    for (qint64 line = from; line <= to; ++line)
        preview.lines.append({ line, buffer.lineInfo(line).text, first <= line && line <= last });
    return preview;
}

QString EditorReferencePreview::summaryText() const
{
    if (lines.isEmpty())
        return QString();
    for (const auto& line : lines) {
        if (line.isReferenceLine)
            return line.text.trimmed();
    }
    // With no line flagged, the first one stands in.
    return lines.first().text.trimmed();
}

void EditorReferencesState::beginLoading(const QString& newTitle)
{
    isOpen = true;
    isLoading = true;
    title = newTitle;
    // Old results go at once, so they never appear under the new title.
    locations.clear();
    previews.clear();
}

void EditorReferencesState::present(const QString& newTitle, const QList<EditorDomain::EditorReferenceLocation>& newLocations,
    const QHash<QString, EditorReferencePreview>& newPreviews)
{
    isOpen = true;
    isLoading = false;
    title = newTitle;
    locations = newLocations;
    previews = newPreviews;
}

} // namespace EditorEngine
