/*
 * Classifies byte strings as ASCII or well-formed UTF-8 without decoding or copying them. Both
 * public checks rest on one scanner of ASCII runs; the validator alternates between it and a check
 * of one multi-byte sequence, until the input ends or a sequence fails.
 */
#include "FileSystemInfrastructure/Utf8.h"

#include <cstdint>
#include <cstring>

namespace FileSystemInfrastructure::Utf8 {

namespace {

constexpr std::uint64_t HighBits = 0x8080808080808080ULL;

// The length of the run of ASCII bytes that starts at `from`, found eight bytes at a time.
qsizetype asciiRun(const unsigned char* data, qsizetype size, qsizetype from)
{
    qsizetype i = from;
    while (i + 8 <= size) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        // A set high bit only says that one of these eight bytes is not ASCII; the byte loop below
        // finds which, so byte order does not matter.
        if (word & HighBits)
            break;
        i += 8;
    }
    while (i < size && data[i] < 0x80)
        ++i;
    return i - from;
}

} // namespace

bool isAscii(QByteArrayView bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    return asciiRun(data, bytes.size(), 0) == bytes.size();
}

bool isValid(QByteArrayView bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        i += asciiRun(data, size, i);
        if (i >= size)
            break;
        const unsigned char lead = data[i];
        // The second byte's range depends on the lead (Unicode, table 3-7).
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // E0 80 80 would be an overlong form and ED A0 80 the surrogate U+D800; narrowing the
            // second byte rules out both.
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            // Continuation bytes cannot lead, 0xC0 and 0xC1 would only start overlong forms, and
            // 0xF5 upwards would pass U+10FFFF.
            return false;
        }
        // Must come before the reads below: a text ending in E2 82 needs three bytes but has two,
        // so it fails here.
        if (i + length > size)
            return false;
        if (data[i + 1] < low || data[i + 1] > high)
            return false;
        for (int k = 2; k < length; ++k) {
            if ((data[i + k] & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

} // namespace FileSystemInfrastructure::Utf8
