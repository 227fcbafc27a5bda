#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Marrowick::Utf8 {

// Strict UTF-8 as the standard defines it: no overlong forms, no surrogates, nothing above
// U+10FFFF.
struct Decoded {
    enum class Kind : std::uint8_t {
        scalar, // a complete sequence: `scalar`, `length` bytes
        invalid, // `length` bytes form the longest prefix of a valid sequence that the next byte breaks
        incomplete, // all `length` bytes given are a valid prefix that needs more bytes
    };
    Kind kind = Kind::invalid;
    char32_t scalar = 0;
    std::size_t length = 1;
};

// The general case of `decode`: every lead, invalid and incomplete sequences.
Decoded decodeAny(std::span<const std::uint8_t> bytes) noexcept;

// Decodes the sequence at the start of `bytes` (not empty). An invalid result always consumes
// at least one byte, so replacing each invalid stretch by U+FFFD and reading on from there
// follows Unicode's recommended practice: the bytes after a bad one are read again.
// Well-formed sequences are decoded inline; the rest go to `decodeAny`.
[[gnu::always_inline]] inline Decoded decode(std::span<const std::uint8_t> bytes) noexcept
{
    const std::uint8_t lead = bytes[0];
    if (lead < 0x80)
        return { Decoded::Kind::scalar, lead, 1 };
    if (lead >= 0xC2 && lead <= 0xDF && bytes.size() >= 2 && (bytes[1] & 0xC0) == 0x80)
        return { Decoded::Kind::scalar, static_cast<char32_t>(((lead & 0x1F) << 6) | (bytes[1] & 0x3F)), 2 };
    // Leads E1..EC and EE..EF take any continuation bytes: no overlong form, no surrogate.
    if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED && bytes.size() >= 3 && (bytes[1] & 0xC0) == 0x80
        && (bytes[2] & 0xC0) == 0x80) {
        return { Decoded::Kind::scalar,
            static_cast<char32_t>(((lead & 0x0F) << 12) | ((bytes[1] & 0x3F) << 6) | (bytes[2] & 0x3F)), 3 };
    }
    // Four bytes: F0 needs a second byte from 90, F4 one up to 8F (nothing beyond U+10FFFF).
    if (lead >= 0xF0 && lead <= 0xF4 && bytes.size() >= 4 && (bytes[2] & 0xC0) == 0x80 && (bytes[3] & 0xC0) == 0x80
        && bytes[1] >= (lead == 0xF0 ? 0x90 : 0x80) && bytes[1] <= (lead == 0xF4 ? 0x8F : 0xBF)) {
        return { Decoded::Kind::scalar,
            static_cast<char32_t>(((lead & 0x07) << 18) | ((bytes[1] & 0x3F) << 12) | ((bytes[2] & 0x3F) << 6) | (bytes[3] & 0x3F)),
            4 };
    }
    return decodeAny(bytes);
}

// The bytes as text when they are well-formed UTF-8; none otherwise.
std::optional<std::string> decodeStrict(std::span<const std::uint8_t> bytes);

// Appends the UTF-8 form of `scalar`; a surrogate or a value above U+10FFFF is written as U+FFFD.
void append(std::vector<std::uint8_t>& out, char32_t scalar);

} // namespace Marrowick::Utf8
