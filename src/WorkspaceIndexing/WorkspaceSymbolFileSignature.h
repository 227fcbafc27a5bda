#pragma once

#include <QtGlobal>

#include <optional>

namespace WorkspaceIndexing {

// What a file looked like when it was scanned: unchanged size and modification time (and language)
// let its symbols come from the cache.
struct WorkspaceSymbolFileSignature {
    qint64 byteCount = 0;
    // Nanoseconds since the epoch, compared exactly; absent when the system gave none.
    std::optional<qint64> modificationDate;

    bool operator==(const WorkspaceSymbolFileSignature&) const = default;
};

} // namespace WorkspaceIndexing
