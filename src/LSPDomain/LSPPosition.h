#pragma once

#include <QtGlobal>

namespace LSPDomain {

// A protocol position: zero-based line and UTF-16 offset within the line.
struct LSPPosition {
    qint64 line = 0;
    qint64 character = 0;
    bool operator==(const LSPPosition&) const = default;
};

} // namespace LSPDomain
