/*
 * Builds the new side's text, the insertion marks and the deletion blocks in one pass over a
 * file's hunks. Deleted lines wait in a list until the next new-side line tells where their block
 * stands.
 */
#include "GitEditorIntegration/GitUnifiedDiffBuilder.h"

#include <QStringList>

namespace GitEditorIntegration {

using namespace EditorDomain;
using namespace GitDomain;

const GitUnifiedDiff& GitUnifiedDiff::empty()
{
    static const GitUnifiedDiff value;
    return value;
}

GitUnifiedDiff GitUnifiedDiffBuilder::build(const GitDiffFile& file)
{
    GitUnifiedDiff diff;
    qint64 current = 0;
    QStringList texts;
    QStringList pending;
    for (const GitDiffHunk& hunk : file.hunks) {
        for (const GitDiffLine& line : hunk.parsedLines) {
            switch (line.kind) {
            case GitDiffLineKind::context:
            case GitDiffLineKind::addition:
                // A line without a number counts on from the one before it.
                current = line.newLine.value_or(current + 1);
                if (!pending.isEmpty()) {
                    diff.deletionBlocks.push_back(EditorDeletionBlock{current, pending});
                    pending.clear();
                }
                texts << line.content;
                if (line.kind == GitDiffLineKind::addition)
                    diff.decorations.push_back(EditorLineDecoration{current, EditorDiffDecorationKind::insertion, {}});
                break;
            case GitDiffLineKind::deletion:
                pending << line.content;
                break;
            case GitDiffLineKind::metadata:
                break;
            }
        }
    }
    if (!pending.isEmpty())
        diff.deletionBlocks.push_back(EditorDeletionBlock{current + 1, pending});
    diff.newText = texts.join(u'\n');
    return diff;
}

} // namespace GitEditorIntegration
