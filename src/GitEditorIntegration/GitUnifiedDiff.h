#pragma once

#include <vector>

#include <QString>

#include "EditorDomain/EditorDeletionBlock.h"
#include "EditorDomain/EditorLineDecoration.h"

namespace GitEditorIntegration {

// What a unified diff view draws over an editor: the new side's text as the diff shows it, its
// added lines, and the deleted lines gathered into blocks drawn before a line. Line numbers are
// the new file's, as the diff gives them, not positions within `newText`.
struct GitUnifiedDiff {
    QString newText;
    std::vector<EditorDomain::EditorLineDecoration> decorations;
    std::vector<EditorDomain::EditorDeletionBlock> deletionBlocks;

    static const GitUnifiedDiff& empty();

    bool operator==(const GitUnifiedDiff&) const = default;
};

} // namespace GitEditorIntegration
