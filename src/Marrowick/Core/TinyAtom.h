#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Marrowick {

// A 16-bit handle of a cell's payload (a hyperlink target) in the process-wide payload atom
// table, so cells hold only integers. Code 0 means "no payload".
//
// Payloads are interned: while a payload is in the table, registering an equal one gives the
// same atom back, so a link printed many times costs one code. Codes no cell uses any more are
// reclaimed by a sweep over every live terminal (Terminal::releaseUnusedPayloadAtoms), which
// hands its proof of disuse to `releaseUnused`.
//
// The table is shared by every terminal of the process and is not locked: register, look up,
// release and sweep only on the thread that feeds the terminals.
struct TinyAtom {
    std::uint16_t code = 0;

    // Highest code ever issued; 0 and 0xFFFF are never issued.
    static constexpr std::int64_t maximumCode = 0xFFFE;

    // The atom of an equal payload already in the table, else a new code: fresh codes 1, 2, ...
    // 65,534 first, then codes a sweep freed (lowest first). None when every code is taken.
    static std::optional<TinyAtom> registerPayload(std::string payload);

    // Removes the atom's entry and returns its payload. The engine never calls it; the code is
    // issued again only after a sweep has found no cell that still holds it.
    static std::optional<std::string> release(TinyAtom atom);

    // Frees every issued code that `used` (indexed by code) does not mark: its entry, if any,
    // leaves the table and the code becomes available to registration again. The caller vouches
    // that `used` covers every cell in the process. Returns the number of entries dropped.
    static std::int64_t releaseUnused(const std::vector<bool>& used);

    // The last fresh code issued, 0 before the first registration.
    static std::int64_t lastAtomCode();

    // Payloads held in the table.
    static std::int64_t liveCount();

    // The payload stored under this atom; none for atom 0 or a code the table does not hold.
    std::optional<std::string> payload() const;

    friend constexpr bool operator==(TinyAtom, TinyAtom) = default;
};

} // namespace Marrowick
