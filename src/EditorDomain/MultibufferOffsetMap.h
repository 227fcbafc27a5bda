#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace EditorDomain {

// Translates between lines of the combined buffer and (file, line within the file).
struct MultibufferOffsetMap {
    struct Entry {
        QString fileID;
        qint64 lineStart = 1; // 1-based combined line of the file's first line
        qint64 lineCount = 0;
        bool operator==(const Entry&) const = default;
    };

    std::vector<Entry> entries; // ascending lineStart

    MultibufferOffsetMap() = default;
    // Sorts by lineStart, entries with equal starts keeping their order.
    explicit MultibufferOffsetMap(std::vector<Entry> entries);

    // The file holding a combined 1-based line and the line within it; collapsed and empty files
    // never answer.
    std::optional<std::pair<QString, qint64>> location(qint64 line) const;
    // The combined line of a file's 1-based line, from the first entry of that file long enough.
    std::optional<qint64> line(const QString& fileID, qint64 localLine) const;

    bool operator==(const MultibufferOffsetMap&) const = default;
};

} // namespace EditorDomain
