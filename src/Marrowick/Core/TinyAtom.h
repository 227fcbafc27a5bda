#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Marrowick {

// A 16-bit handle of a cell's payload (a hyperlink target) in the process-wide payload atom
// table, so cells hold only integers. Code 0 means "no payload".
//
// The table is shared by every terminal of the process and is not locked: register, look up
// and release only on the thread that feeds the terminals.
struct TinyAtom {
    std::uint16_t code = 0;

    // Stores the payload under a fresh code (1, 2, ... 65,534 over the life of the process; equal
    // payloads get distinct codes). None once the codes are used up.
    static std::optional<TinyAtom> registerPayload(std::string payload);

    // Removes the atom's entry and returns its payload. Codes are never issued again.
    static std::optional<std::string> release(TinyAtom atom);

    // The last code issued, 0 before the first registration.
    static std::int64_t lastAtomCode();

    // The payload stored under this atom; none for atom 0 or a code the table does not hold.
    std::optional<std::string> payload() const;

    friend constexpr bool operator==(TinyAtom, TinyAtom) = default;
};

} // namespace Marrowick
