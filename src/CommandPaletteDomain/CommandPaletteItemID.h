#pragma once

#include <QHashFunctions>
#include <QString>

namespace CommandPaletteDomain {

// The identity of a palette entry; the provider that builds the entry chooses the text.
// Stored as a bare JSON string.
struct CommandPaletteItemID {
    QString rawValue;

    bool operator==(const CommandPaletteItemID&) const = default;
};

inline size_t qHash(const CommandPaletteItemID& id, size_t seed = 0) { return ::qHash(id.rawValue, seed); }

} // namespace CommandPaletteDomain
