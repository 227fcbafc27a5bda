#pragma once

#include "EditorEngine/TextBuffer.h"

#include <optional>

namespace EditorEngine {

// Whether a document is too large for the editor's full treatment.
struct EditorLargeFilePolicy {
    qint64 byteThreshold = 1'048'576;
    qint64 lineThreshold = 20'000;
    // Carried for callers; the policy itself does not read it.
    qint64 visibleContextLines = 80;

    EditorLargeFilePolicy() = default;
    // Thresholds at least 1, context lines at least 0.
    EditorLargeFilePolicy(qint64 byteThreshold, qint64 lineThreshold, qint64 visibleContextLines);

    bool exceedsLimits(qint64 byteCount, qint64 lineCount) const { return byteCount > byteThreshold || lineCount > lineThreshold; }
    // Counts the text's UTF-8 bytes and takes the lines from the buffer when one is given.
    bool exceedsLimits(const QString& text, const std::optional<TextBuffer>& buffer = std::nullopt) const;

    bool operator==(const EditorLargeFilePolicy&) const = default;
};

} // namespace EditorEngine
