#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QUrl>

#include "EditorDomain/EditorComparisonDocument.h"
#include "GitDomain/GitDiffFile.h"
#include "GitDomain/GitDiffScope.h"
#include "GitDomain/GitDiffSnapshot.h"
#include "GitDomain/GitDiffTabReference.h"

namespace GitEditorIntegration::GitDiffComparisonAdapter {

// One comparison document per file of the diff, in its order. Side titles default by scope
// ("Index" | "Working Tree", "HEAD" | "Index", the commits, the base ref | "Working Tree"); a
// given title replaces its side's alone. `rootURL` is the folder the diff's paths are relative to.
std::vector<EditorDomain::EditorComparisonDocument> comparisonDocuments(const GitDomain::GitDiffSnapshot& snapshot,
                                                                        const GitDomain::GitDiffScope& scope,
                                                                        const std::optional<QString>& leftTitle = std::nullopt,
                                                                        const std::optional<QString>& rightTitle = std::nullopt,
                                                                        const std::optional<QUrl>& rootURL = std::nullopt);

// "Base" against "Working Tree", without a folder: the right side shows the file but is not
// editable, since a relative path would resolve against the process's current folder.
std::vector<EditorDomain::EditorComparisonDocument> workingTreeDocuments(const GitDomain::GitDiffSnapshot& snapshot);

// One file's document. The sides hold the lines the diff shows (whole files when the diff was
// made with whole-file context); the left side is never editable, the right one only for a
// working-tree scope with a folder to resolve the file in.
EditorDomain::EditorComparisonDocument comparisonDocument(const GitDomain::GitDiffFile& file,
                                                          const std::optional<GitDomain::GitDiffTabReference>& reference,
                                                          const QString& leftTitle, const QString& rightTitle,
                                                          const std::optional<QUrl>& rootURL);

// The tab identity of a file under a scope.
GitDomain::GitDiffTabReference tabReference(const GitDomain::GitDiffFile& file, const GitDomain::GitDiffScope& scope);

} // namespace GitEditorIntegration::GitDiffComparisonAdapter
