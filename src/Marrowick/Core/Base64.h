#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Base64 with the standard alphabet (RFC 4648, section 4).
namespace Marrowick::Base64 {

// Padded to a multiple of four characters, no line breaks.
std::string encode(std::span<const std::uint8_t> bytes);

// Strict: the text must be whole groups of four alphabet characters, with "=" padding only
// at the end of the last group. Anything else (whitespace, line breaks, the URL-safe
// alphabet, missing padding) gives none. Unused bits in the last group are ignored.
std::optional<std::vector<std::uint8_t>> decode(std::span<const std::uint8_t> text);

// Lenient, for data that travels through terminals: bytes outside the alphabet (line breaks,
// spaces) are skipped, "=" ends a group (data joined from separately padded pieces decodes
// whole), and a last group of two or three characters needs no padding. None when a single
// character is left over or the result would pass `maxBytes`.
std::optional<std::vector<std::uint8_t>> decodeSkippingOthers(std::span<const std::uint8_t> text, std::size_t maxBytes);

} // namespace Marrowick::Base64
