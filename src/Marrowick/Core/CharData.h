#pragma once

#include "Marrowick/Core/Attribute.h"
#include "Marrowick/Core/TinyAtom.h"

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

namespace Marrowick {

// One cell of a screen or scrollback row. Only integers, so lines copy and fill cells as raw
// memory. Build cells with designated initializers:
//   CharData{.code = 'A', .width = 1, .attribute = attribute}
//
// code: 0 = empty; up to 0x10FFFF a Unicode scalar; from 0x400001 on a key of the writing
// terminal's cluster table. width: 1 ordinary, 2 wide (its spacer follows), 0 the spacer.
struct CharData {
    std::int32_t code = 0;
    std::int8_t width = 1;
    // Spare; every writer leaves it 0.
    std::uint8_t unused = 0;
    TinyAtom payload;
    Attribute attribute;

    // The fill of a line created without a fill cell: empty, width 1, default attribute.
    static const CharData nullCell;

    // First cluster code: codes below it are read as scalars.
    static constexpr std::int32_t firstClusterCode = 0x400001;

    static constexpr bool isScalarCode(std::int64_t code) { return code < 0x400000; }
    // A code that names one Unicode scalar: not a surrogate, below 0x110000.
    static constexpr bool isValidScalar(std::int64_t code)
    {
        return code >= 0 && code < 0x110000 && !(code >= 0xD800 && code <= 0xDFFF);
    }

    bool hasPayload() const { return payload.code != 0; }
    // The payload of the cell's atom; none at once for atom 0, without touching the table.
    std::optional<std::string> resolvedPayload() const;

    // The code taken as one scalar, UTF-8 encoded: code 0 gives U+0000, a code that is no
    // valid scalar (cluster codes included) gives one space.
    std::string scalarText() const;

    // Writes code and width and nothing else.
    constexpr void set(std::int32_t newCode, int newWidth)
    {
        code = newCode;
        width = static_cast<std::int8_t>(newWidth);
    }

    // "CharData: 65 A"; "?" in place of a code that is no valid scalar.
    std::string debugDescription() const;

    friend constexpr bool operator==(const CharData&, const CharData&) = default;
};

static_assert(sizeof(CharData) == 20);
static_assert(std::is_trivially_copyable_v<CharData>);

inline constexpr CharData CharData::nullCell{};

// Appends the UTF-8 form of a valid scalar (see CharData::isValidScalar).
void appendScalar(std::string& text, std::int32_t scalar);

} // namespace Marrowick
