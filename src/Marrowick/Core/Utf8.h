#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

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

// Decodes the sequence at the start of `bytes` (not empty). An invalid result always consumes
// at least one byte, so replacing each invalid stretch by U+FFFD and reading on from there
// follows Unicode's recommended practice: the bytes after a bad one are read again.
Decoded decode(std::span<const std::uint8_t> bytes) noexcept;

// The bytes as text when they are well-formed UTF-8; none otherwise.
std::optional<std::string> decodeStrict(std::span<const std::uint8_t> bytes);

} // namespace Marrowick::Utf8
