#pragma once

#include "EditorUI/Views/BasicEditorGutterSnapshot.h"

#include "EditorDomain/EditorDocumentID.h"
#include "EditorEngine/FileEditorState.h"

#include <optional>

namespace EditorUI {

class EditorCoordinator;

// One cached gutter snapshot, rebuilt only when the document, its line count, the coordinator's
// render revision or its fold and breakpoint state changed: never on scrolling.
class BasicEditorGutterSnapshotCache {
public:
    struct Key {
        EditorDomain::EditorDocumentID documentID;
        qint64 lineCount = 0;
        qint64 renderRevision = 0;
        EditorEngine::FileEditorState state;
        bool operator==(const Key&) const = default;
    };

    // Which documents get fold chevrons: the coordinator's switch decides (an editor's content), or
    // every document within the large-file limits (the compact embedded editor).
    enum class FoldMarks { followCoordinator, unlessLarge };

    explicit BasicEditorGutterSnapshotCache(FoldMarks foldMarks = FoldMarks::followCoordinator) : foldMarks_(foldMarks) { }

    const BasicEditorGutterSnapshot& snapshot(const EditorCoordinator& coordinator);
    static BasicEditorGutterSnapshot build(const EditorCoordinator& coordinator, FoldMarks foldMarks = FoldMarks::followCoordinator);
    // How many snapshots were built: what a caller checks to know the cache held.
    qint64 buildCount() const { return buildCount_; }

private:
    FoldMarks foldMarks_;
    std::optional<Key> cachedKey_;
    std::optional<BasicEditorGutterSnapshot> cached_;
    qint64 buildCount_ = 0;
};

} // namespace EditorUI
