#pragma once

#include "GitDomain/GitDiffFile.h"
#include "GitEditorIntegration/GitUnifiedDiff.h"

namespace GitEditorIntegration::GitUnifiedDiffBuilder {

// One file's unified diff: context and added lines make the text, each added line a decoration,
// each run of deleted lines a block before the next new-side line (or one past the last).
GitUnifiedDiff build(const GitDomain::GitDiffFile& file);

} // namespace GitEditorIntegration::GitUnifiedDiffBuilder
