#pragma once

#include "EditorDomain/MultibufferExcerpt.h"
#include "EditorDomain/MultibufferOffsetMap.h"

#include <vector>

namespace EditorDomain {

// The all-changes buffer: every shown file's projected lines one after another, with every line
// number, anchor and fold moved to combined numbering, and a header row per file.
struct MultibufferModel {
    std::vector<MultibufferExcerpt> excerpts; // one per document, in order
    QString text; // the lines of all shown files joined with "\n", no separator between files
    std::vector<EditorLineDecoration> decorations;
    std::vector<EditorDeletionBlock> deletionBlocks;
    std::vector<EditorWidgetRow> widgetRows; // per file: its header, then its gap and hunk-header rows
    std::vector<HalfOpenRange> foldRanges;
    MultibufferOffsetMap offsetMap;

    static const MultibufferModel& empty();

    bool operator==(const MultibufferModel&) const = default;
};

// Builds the all-changes buffer. Pure; the all-changes view runs it off the main thread.
struct MultibufferBuilder {
    // With `reversed`, every file shows its left side's projection of the reversed document:
    // the same text, folded by the left side's changes.
    static MultibufferModel build(const std::vector<EditorComparisonDocument>& documents, bool reversed);

    // The right side's document id, else the left side's, else the title.
    static QString displayPath(const EditorComparisonDocument& document);
};

} // namespace EditorDomain
