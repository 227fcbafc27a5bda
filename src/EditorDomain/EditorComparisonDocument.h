#pragma once

#include "EditorDomain/EditorComparisonHunk.h"
#include "EditorDomain/EditorComparisonSide.h"

#include <optional>
#include <vector>

namespace EditorDomain {

struct EditorAlignedComparison;

// One file compared between two versions: the left side is the old one, the right side the new.
// Producers put as much unchanged context into the hunks as they can; the builders fold it.
struct EditorComparisonDocument {
    struct ChangeCounts {
        qint64 added = 0;
        qint64 removed = 0;
        bool operator==(const ChangeCounts&) const = default;
    };

    QString id;
    QString title;
    EditorComparisonSide left;
    EditorComparisonSide right;
    std::vector<EditorComparisonHunk> hunks;
    bool isBinary = false;
    // Present when the producer gives only the counts instead of the lines; shown collapsed.
    std::optional<ChangeCounts> collapsedChangeCounts;

    // The same comparison seen from the other side: sides, line kinds, line numbers, hunk ranges
    // and counts swap; ids and texts stay. Reversing twice gives the value back.
    EditorComparisonDocument reversed() const;

    // The right side's document, else the left side's.
    std::optional<EditorDocumentID> preferredDocumentID() const;

    // Both sides row for row, and the number of those rows without building them.
    EditorAlignedComparison aligned() const;
    qint64 alignedRowCount() const;

    bool operator==(const EditorComparisonDocument&) const = default;
};

QJsonValue toJson(const EditorComparisonDocument::ChangeCounts& counts);
EditorComparisonDocument::ChangeCounts fromJson(const JsonNode& node, std::type_identity<EditorComparisonDocument::ChangeCounts>);
QJsonValue toJson(const EditorComparisonDocument& document);
EditorComparisonDocument fromJson(const JsonNode& node, std::type_identity<EditorComparisonDocument>);

} // namespace EditorDomain
