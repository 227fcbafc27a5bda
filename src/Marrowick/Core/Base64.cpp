/*
 * Converts between bytes and Base64 text by packing three bytes into a 24-bit group and cutting it
 * into four 6-bit values, or the reverse. Both decoders share a lookup table built at compile time
 * from the encoder's alphabet. The strict one works on whole groups by position, while the lenient
 * one gathers characters one at a time and closes a group when it is full, at "=" or at the end of
 * the text.
 */
#include "Marrowick/Core/Base64.h"

#include <algorithm>

#include <array>

namespace Marrowick::Base64 {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Lies outside the valid values 0 to 63, so it cannot be mistaken for a decoded character.
constexpr std::int8_t invalid = -1;

constexpr std::array<std::int8_t, 256> makeDecodeTable()
{
    std::array<std::int8_t, 256> table {};
    table.fill(invalid);
    for (int i = 0; i < 64; ++i)
        table[static_cast<std::uint8_t>(alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr std::array<std::int8_t, 256> decodeTable = makeDecodeTable();

} // namespace

std::string encode(std::span<const std::uint8_t> bytes)
{
    std::string text;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = (std::uint32_t { bytes[i] } << 16) | (std::uint32_t { bytes[i + 1] } << 8) | bytes[i + 2];
        text += alphabet[(group >> 18) & 0x3F];
        text += alphabet[(group >> 12) & 0x3F];
        text += alphabet[(group >> 6) & 0x3F];
        text += alphabet[group & 0x3F];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // The leftover bytes sit at the top of the group with zeros below. The single byte 0x4D
        // becomes 0x4D0000, whose first two 6-bit values are 19 and 16, giving "TQ==".
        std::uint32_t group = std::uint32_t { bytes[i] } << 16;
        if (rest == 2)
            group |= std::uint32_t { bytes[i + 1] } << 8;
        text += alphabet[(group >> 18) & 0x3F];
        text += alphabet[(group >> 12) & 0x3F];
        text += rest == 2 ? alphabet[(group >> 6) & 0x3F] : '=';
        text += '=';
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> decode(std::span<const std::uint8_t> text)
{
    // Empty text passes this test and decodes to an empty vector, not to none.
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Padding: "xx==" or "xxx=", and only in the last group.
        std::size_t padding = 0;
        // An "=" anywhere else is looked up in the table like other characters and fails there, so
        // "T===" is rejected at its second character.
        if (last && text[i + 3] == '=')
            padding = text[i + 2] == '=' ? 2 : 1;
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            std::int8_t value = 0;
            if (k < 4 - padding) {
                value = decodeTable[text[i + k]];
                if (value == invalid)
                    return std::nullopt;
            }
            // Padded places shift in zeros, which keeps the real bytes at the same bit positions
            // whatever the padding.
            group = (group << 6) | static_cast<std::uint32_t>(value);
        }
        bytes.push_back(static_cast<std::uint8_t>(group >> 16));
        if (padding < 2)
            bytes.push_back(static_cast<std::uint8_t>(group >> 8));
        if (padding < 1)
            bytes.push_back(static_cast<std::uint8_t>(group));
    }
    return bytes;
}

std::optional<std::vector<std::uint8_t>> decodeSkippingOthers(std::span<const std::uint8_t> text, std::size_t maxBytes)
{
    std::vector<std::uint8_t> bytes;
    // The extra 3 leaves room for an unfinished last group, and the limit keeps a long input from
    // reserving more than may be returned.
    bytes.reserve(std::min(text.size() / 4 * 3 + 3, maxBytes));
    std::uint32_t group = 0;
    int count = 0;
    // A group of two or three characters gives one or two bytes; one alone is invalid.
    const auto flush = [&]() -> bool {
        // One character carries just 6 bits, too few for a byte. A count of zero is fine, so the
        // second "=" of a pair changes nothing.
        if (count == 1)
            return false;
        if (count > 1) {
            if (bytes.size() + static_cast<std::size_t>(count - 1) > maxBytes)
                return false;
            // Moves a short group up to where a full one would be: two characters hold 12 bits and
            // shift by 12, three hold 18 and shift by 6.
            group <<= 6 * (4 - count);
            bytes.push_back(static_cast<std::uint8_t>(group >> 16));
            if (count == 3)
                bytes.push_back(static_cast<std::uint8_t>(group >> 8));
        }
        group = 0;
        count = 0;
        return true;
    };
    for (const std::uint8_t byte : text) {
        // Padding ends a group; senders that encode chunk by chunk pad in the middle too.
        if (byte == '=') {
            // Closing the group here lets "TQ==TQ==" decode to two bytes.
            if (!flush())
                return std::nullopt;
            continue;
        }
        const std::int8_t value = decodeTable[byte];
        if (value == invalid)
            continue;
        group = (group << 6) | static_cast<std::uint32_t>(value);
        if (++count == 4) {
            // Checked before the bytes are added, so the result never grows past the limit.
            if (bytes.size() + 3 > maxBytes)
                return std::nullopt;
            bytes.push_back(static_cast<std::uint8_t>(group >> 16));
            bytes.push_back(static_cast<std::uint8_t>(group >> 8));
            bytes.push_back(static_cast<std::uint8_t>(group));
            group = 0;
            count = 0;
        }
    }
    if (!flush())
        return std::nullopt;
    return bytes;
}

} // namespace Marrowick::Base64
