/*
 * Reads, checks and writes UTF-8 one sequence at a time. The decoder takes length and first
 * payload bits from the lead byte, then folds in six bits for each continuation byte. The strict
 * conversion walks a buffer through the header's inline decoder, which falls back to the general
 * one here, and appending does the reverse for one scalar.
 */
#include "Marrowick/Core/Utf8.h"

namespace Marrowick::Utf8 {

Decoded decodeAny(std::span<const std::uint8_t> bytes) noexcept
{
    // Read without a size check, so the span must hold at least one byte.
    const std::uint8_t lead = bytes[0];
    if (lead < 0x80)
        return { Decoded::Kind::scalar, lead, 1 };

    std::size_t length = 0;
    // Only the second byte's range depends on the lead; later bytes take 80 to BF.
    std::uint8_t secondLow = 0x80;
    std::uint8_t secondHigh = 0xBF;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0)
            secondLow = 0xA0; // overlong below
        else if (lead == 0xED)
            secondHigh = 0x9F; // surrogates above
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0)
            secondLow = 0x90; // overlong below
        else if (lead == 0xF4)
            secondHigh = 0x8F; // beyond U+10FFFF above
    } else {
        // A stray continuation byte, an overlong lead (C0, C1) or a byte no sequence starts with.
        return { Decoded::Kind::invalid, 0, 1 };
    }

    for (std::size_t i = 1; i < length; ++i) {
        if (i >= bytes.size())
            return { Decoded::Kind::incomplete, 0, i };
        const std::uint8_t byte = bytes[i];
        const std::uint8_t low = i == 1 ? secondLow : 0x80;
        const std::uint8_t high = i == 1 ? secondHigh : 0xBF;
        // The breaking byte is not counted: E2 82 41 gives invalid with length 2, so 41 is read
        // again as a new lead.
        if (byte < low || byte > high)
            return { Decoded::Kind::invalid, 0, i };
        // E2 82 AC builds up as 2, 0x82, 0x20AC.
        value = (value << 6) | (byte & 0x3F);
    }
    return { Decoded::Kind::scalar, value, length };
}

std::optional<std::string> decodeStrict(std::span<const std::uint8_t> bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const Decoded decoded = decode(bytes.subspan(i));
        // A sequence cut off at the end is refused like an invalid one; empty input skips the loop
        // and gives an empty string.
        if (decoded.kind != Decoded::Kind::scalar)
            return std::nullopt;
        i += decoded.length;
    }
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void append(std::vector<std::uint8_t>& out, char32_t scalar)
{
    // Replaced before the length is chosen, so a surrogate comes out as the three bytes EF BF BD.
    if ((scalar >= 0xD800 && scalar <= 0xDFFF) || scalar > 0x10FFFF)
        scalar = 0xFFFD;
    if (scalar < 0x80) {
        out.push_back(static_cast<std::uint8_t>(scalar));
    } else if (scalar < 0x800) {
        out.push_back(static_cast<std::uint8_t>(0xC0 | (scalar >> 6)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (scalar & 0x3F)));
    } else if (scalar < 0x10000) {
        out.push_back(static_cast<std::uint8_t>(0xE0 | (scalar >> 12)));
        out.push_back(static_cast<std::uint8_t>(0x80 | ((scalar >> 6) & 0x3F)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (scalar & 0x3F)));
    } else {
        out.push_back(static_cast<std::uint8_t>(0xF0 | (scalar >> 18)));
        out.push_back(static_cast<std::uint8_t>(0x80 | ((scalar >> 12) & 0x3F)));
        out.push_back(static_cast<std::uint8_t>(0x80 | ((scalar >> 6) & 0x3F)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (scalar & 0x3F)));
    }
}

} // namespace Marrowick::Utf8
