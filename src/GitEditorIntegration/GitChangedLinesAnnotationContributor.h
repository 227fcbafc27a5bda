#pragma once

#include "EditorDomain/EditorAnnotationContributor.h"
#include "GitDomain/GitDiffSnapshot.h"

namespace GitEditorIntegration {

// Marks the lines one diff shows as added or deleted in the document whose id equals a file's
// path in the diff (exactly, no normalisation): "Added line" at its new number, "Deleted line"
// at its old one. Immutable; reads nothing but its diff.
class GitChangedLinesAnnotationContributor final : public EditorDomain::EditorAnnotationContributor {
public:
    explicit GitChangedLinesAnnotationContributor(GitDomain::GitDiffSnapshot snapshot) : snapshot_(std::move(snapshot)) { }

    const GitDomain::GitDiffSnapshot& snapshot() const { return snapshot_; }

    QFuture<std::vector<EditorDomain::EditorAnnotation>> annotations(EditorDomain::EditorAnnotationContext context) override;

    // The same, answered at once.
    std::vector<EditorDomain::EditorAnnotation> annotationsFor(const EditorDomain::EditorDocumentID& document) const;

private:
    GitDomain::GitDiffSnapshot snapshot_;
};

} // namespace GitEditorIntegration
