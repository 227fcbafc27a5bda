/*
 * Checks the UTF-8 decoder and encoder against expectations kept apart from them. Short sequences
 * are tried exhaustively, with each result of decode compared both with decodeAny and with a
 * hand-written validity table. Four-byte input is sampled at the edges of its ranges, then pinned
 * by fixed cases. The encoder is checked by decoding what it appends, so a failure there can come
 * from either side.
 */
#include "Marrowick/Core/Utf8.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

using namespace Marrowick;

namespace {

// The scalar is compared just when both results are scalars, so the decoders may leave different
// values in that field for invalid or incomplete input.
bool sameResult(const Utf8::Decoded& a, const Utf8::Decoded& b)
{
    return a.kind == b.kind && a.length == b.length && (a.kind != Utf8::Decoded::Kind::scalar || a.scalar == b.scalar);
}

// The standard's table of well-formed byte sequences, written out independently of the decoder.
bool wellFormed(std::span<const std::uint8_t> bytes, char32_t& scalar)
{
    const auto in = [](std::uint8_t b, std::uint8_t lo, std::uint8_t hi) { return b >= lo && b <= hi; };
    // Reads the first byte unconditionally, so the span must not be empty.
    const std::uint8_t b0 = bytes[0];
    if (b0 < 0x80) {
        scalar = b0;
        return bytes.size() == 1;
    }
    if (bytes.size() == 2 && in(b0, 0xC2, 0xDF) && in(bytes[1], 0x80, 0xBF)) {
        scalar = ((b0 & 0x1F) << 6) | (bytes[1] & 0x3F);
        return true;
    }
    if (bytes.size() == 3) {
        // The second byte's range depends on the lead. After E0 it starts at A0, since E0 9F BF
        // would be 0x7FF, which fits two bytes. After ED it stops at 9F, since ED A0 80 would be
        // the surrogate 0xD800.
        const bool second = (b0 == 0xE0 && in(bytes[1], 0xA0, 0xBF)) || (in(b0, 0xE1, 0xEC) && in(bytes[1], 0x80, 0xBF))
            || (b0 == 0xED && in(bytes[1], 0x80, 0x9F)) || (in(b0, 0xEE, 0xEF) && in(bytes[1], 0x80, 0xBF));
        // Set even when the sequence turns out malformed, so a caller may use it only after a true
        // result.
        scalar = ((b0 & 0x0F) << 12) | ((bytes[1] & 0x3F) << 6) | (bytes[2] & 0x3F);
        return second && in(bytes[2], 0x80, 0xBF);
    }
    return false;
}

} // namespace

// Every sequence of one to three bytes: the inline decoder and the general one agree, and a
// sequence decodes as a scalar of its full length exactly when the standard calls it well-formed.
TEST(Utf8Decode, InlineAndGeneralDecodersAgreeOnEveryShortSequence)
{
    int failures = 0;
    std::array<std::uint8_t, 3> bytes {};
    for (std::uint32_t value = 0; value < (1u << 24) && failures < 10; ++value) {
        bytes = { static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value) };
        // Lengths 1 and 2 only need checking once per prefix.
        const std::size_t shortest = (value & 0xFFFF) == 0 ? 1 : (value & 0xFF) == 0 ? 2 : 3;
        // Value 0x410000 is tried at lengths 1, 2 and 3, 0x41C200 at 2 and 3, and 0x41C285 at 3
        // alone.
        for (std::size_t length = shortest; length <= 3; ++length) {
            const std::span<const std::uint8_t> sequence(bytes.data(), length);
            const Utf8::Decoded fast = Utf8::decode(sequence);
            const Utf8::Decoded general = Utf8::decodeAny(sequence);
            char32_t expected = 0;
            const bool valid = wellFormed(sequence, expected);
            // Bytes 41 42 43 decode as a scalar of length 1, which is not the whole sequence, and
            // the table rejects them at length 3 too, so the two sides still match.
            const bool decodedWhole = fast.kind == Utf8::Decoded::Kind::scalar && fast.length == length;
            if (!sameResult(fast, general) || decodedWhole != valid || (valid && fast.scalar != expected)) {
                ADD_FAILURE() << std::hex << "bytes " << value << " length " << length;
                ++failures;
            }
        }
    }
}

TEST(Utf8Decode, FourByteSequencesAndTheirLimits)
{
    // Every lead and second byte, with continuation bytes at both ends of their range and one
    // outside it: both decoders agree.
    for (unsigned lead = 0xE0; lead <= 0xFF; ++lead) {
        for (unsigned second = 0; second <= 0xFF; ++second) {
            for (const std::uint8_t third : { 0x80, 0xBF, 0x41 }) {
                for (const std::uint8_t fourth : { 0x80, 0xBF, 0xC0 }) {
                    const std::array<std::uint8_t, 4> bytes { static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(second), third, fourth };
                    ASSERT_TRUE(sameResult(Utf8::decode(bytes), Utf8::decodeAny(bytes)))
                        << std::hex << lead << " " << second << " " << int(third) << " " << int(fourth);
                }
            }
        }
    }

    struct Case {
        std::array<std::uint8_t, 4> bytes;
        Utf8::Decoded::Kind kind;
        std::size_t length;
        char32_t scalar;
    };
    using K = Utf8::Decoded::Kind;
    // F0 8F BF BF carries the bits of 0xFFFF, one below the four-byte minimum, and F4 90 80 80
    // those of 0x110000. An invalid length of 1 means the second byte already failed; F0 9F 41
    // gives 2 because 41 is left to be decoded afresh.
    const Case cases[] = {
        { { 0xF0, 0x9F, 0x98, 0x80 }, K::scalar, 4, 0x1F600 },
        { { 0xF0, 0x90, 0x80, 0x80 }, K::scalar, 4, 0x10000 },
        { { 0xF4, 0x8F, 0xBF, 0xBF }, K::scalar, 4, 0x10FFFF },
        { { 0xF0, 0x8F, 0xBF, 0xBF }, K::invalid, 1, 0 }, // overlong
        { { 0xF4, 0x90, 0x80, 0x80 }, K::invalid, 1, 0 }, // above U+10FFFF
        { { 0xF5, 0x80, 0x80, 0x80 }, K::invalid, 1, 0 },
        { { 0xF0, 0x9F, 0x41, 0x80 }, K::invalid, 2, 0 },
    };
    for (const Case& c : cases) {
        const Utf8::Decoded decoded = Utf8::decode(c.bytes);
        EXPECT_TRUE(sameResult(decoded, Utf8::decodeAny(c.bytes)));
        EXPECT_EQ(decoded.kind, c.kind);
        EXPECT_EQ(decoded.length, c.length);
        if (c.kind == K::scalar) {
            EXPECT_EQ(decoded.scalar, c.scalar);
        }
    }
    // A valid four-byte sequence without its last byte: incomplete, not invalid, and the length
    // covers all the bytes present.
    const std::array<std::uint8_t, 3> cut { 0xF0, 0x9F, 0x98 };
    EXPECT_EQ(Utf8::decode(cut).kind, K::incomplete);
    EXPECT_EQ(Utf8::decode(cut).length, 3u);
}

TEST(Utf8Encode, EveryScalarRoundTripsAndAnythingElseBecomesTheReplacementCharacter)
{
    int failures = 0;
    std::vector<std::uint8_t> bytes;
    for (char32_t scalar = 0; scalar <= 0x10FFFF && failures < 10; ++scalar) {
        // Surrogates are not scalars: they encode as the replacement character, so the round trip
        // would fail for them.
        if (scalar >= 0xD800 && scalar <= 0xDFFF)
            continue;
        // The decoded length is compared with the whole vector's size, so no bytes of an earlier
        // scalar may remain.
        bytes.clear();
        Utf8::append(bytes, scalar);
        const Utf8::Decoded decoded = Utf8::decode(bytes);
        if (decoded.kind != Utf8::Decoded::Kind::scalar || decoded.scalar != scalar || decoded.length != bytes.size()) {
            ADD_FAILURE() << std::hex << "scalar " << static_cast<std::uint32_t>(scalar);
            ++failures;
        }
    }
    // Both ends of the surrogate range, the first value past 0x10FFFF, and the largest 32-bit
    // value.
    for (const char32_t bad : { char32_t { 0xD800 }, char32_t { 0xDFFF }, char32_t { 0x110000 }, char32_t { 0xFFFFFFFF } }) {
        bytes.clear();
        Utf8::append(bytes, bad);
        EXPECT_EQ(bytes, (std::vector<std::uint8_t> { 0xEF, 0xBF, 0xBD })) << std::hex << static_cast<std::uint32_t>(bad);
    }
}
