/*
 * Turns a stored diff into editor annotations. The asynchronous entry point computes its answer at
 * once and wraps it in a finished future, so both entry points give the same result.
 */
#include "GitEditorIntegration/GitChangedLinesAnnotationContributor.h"

#include <algorithm>

namespace GitEditorIntegration {

using namespace EditorDomain;
using namespace GitDomain;

QFuture<std::vector<EditorAnnotation>> GitChangedLinesAnnotationContributor::annotations(EditorAnnotationContext context)
{
    return QtFuture::makeReadyFuture(annotationsFor(context.document.id));
}

std::vector<EditorAnnotation> GitChangedLinesAnnotationContributor::annotationsFor(const EditorDocumentID& document) const
{
    std::vector<EditorAnnotation> result;
    const auto file = std::find_if(snapshot_.files.cbegin(), snapshot_.files.cend(),
                                   [&](const GitDiffFile& candidate) { return candidate.path == document.rawValue; });
    // A document the diff does not mention gets an empty list, not an error.
    if (file == snapshot_.files.cend())
        return result;
    for (const GitDiffHunk& hunk : file->hunks) {
        for (const GitDiffLine& line : hunk.parsedLines) {
            const bool added = line.kind == GitDiffLineKind::addition;
            if (!added && line.kind != GitDiffLineKind::deletion)
                continue;
            // The new number wins where there is one. A deleted line without it falls back to its
            // old number: with oldLine 7 the range is 7 to 7.
            const std::optional<qint64> number = line.newLine ? line.newLine : line.oldLine;
            if (!number)
                continue;
            // Built from the diff line's own id, so repeated calls give the same annotation ids.
            result.push_back(EditorAnnotation{QStringLiteral("git-change:") + line.id, EditorAnnotationKind::gitChange,
                                              EditorLineRange{*number, *number},
                                              added ? QStringLiteral("Added line") : QStringLiteral("Deleted line")});
        }
    }
    return result;
}

} // namespace GitEditorIntegration
