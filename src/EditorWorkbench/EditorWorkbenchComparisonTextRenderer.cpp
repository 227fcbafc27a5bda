/*
 * Flattens a comparison into diff-like text by walking the hunks and their lines in stored order
 * and collecting one entry per header or line. A comparison without hunks gives an empty string.
 */
#include "EditorWorkbench/EditorWorkbenchComparisonTextRenderer.h"

#include <QStringList>

namespace EditorWorkbench::EditorWorkbenchComparisonTextRenderer {

QString text(const EditorDomain::EditorComparisonDocument& document)
{
    using Kind = EditorDomain::EditorComparisonLineKind;
    QStringList lines;
    for (const auto& hunk : document.hunks) {
        lines << hunk.header;
        for (const auto& line : hunk.lines) {
            // A header "@@ -1 +1 @@" with deletion "a" and insertion "b" becomes "@@ -1 +1 @@",
            // "-a", "+b".
            switch (line.kind) {
            case Kind::insertion:
                lines << u'+' + line.text;
                break;
            case Kind::deletion:
                lines << u'-' + line.text;
                break;
            case Kind::context:
                lines << u' ' + line.text;
                break;
            case Kind::metadata:
                lines << line.text;
                break;
            }
        }
    }
    return lines.join(u'\n');
}

} // namespace EditorWorkbench::EditorWorkbenchComparisonTextRenderer
