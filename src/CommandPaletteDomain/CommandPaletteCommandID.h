#pragma once

#include <QHashFunctions>
#include <QString>

namespace CommandPaletteDomain {

// The identifier of an application command a palette entry runs ("kavrello.terminal.new").
// Stored as a bare JSON string.
struct CommandPaletteCommandID {
    QString rawValue;

    bool operator==(const CommandPaletteCommandID&) const = default;
};

inline size_t qHash(const CommandPaletteCommandID& id, size_t seed = 0) { return ::qHash(id.rawValue, seed); }

} // namespace CommandPaletteDomain
