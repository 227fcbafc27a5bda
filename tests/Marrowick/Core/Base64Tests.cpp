/*
 * Checks Base64 encoding and decoding against fixed pairs, byte runs of different lengths and
 * malformed text. Both directions take spans of bytes, so the tests view strings as bytes on the
 * way in and turn decoded bytes back into a string where they compare it with plain text.
 */
#include "Marrowick/Core/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace Marrowick {
namespace {

// The span borrows the characters, so the text must outlive it.
std::span<const std::uint8_t> bytesOf(std::string_view text)
{
    return { reinterpret_cast<const std::uint8_t*>(text.data()), text.size() };
}

// An empty optional means the text was rejected, which keeps that apart from "" decoding to an
// empty string.
std::optional<std::string> decodeText(std::string_view text)
{
    const auto decoded = Base64::decode(bytesOf(text));
    if (!decoded)
        return std::nullopt;
    return std::string(decoded->begin(), decoded->end());
}

TEST(Base64, StandardVectorsEncodeAndDecode)
{
    // RFC 4648, section 10, plus a value that needs both '+' and '/'.
    const std::vector<std::pair<std::string, std::string>> vectors = {
        { "", "" }, { "f", "Zg==" }, { "fo", "Zm8=" }, { "foo", "Zm9v" }, { "foob", "Zm9vYg==" },
        { "fooba", "Zm9vYmE=" }, { "foobar", "Zm9vYmFy" }, { "\xfb\xff\xbf", "+/+/" },
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Base64::encode(bytesOf(plain)), encoded) << plain;
        EXPECT_EQ(decodeText(encoded), plain) << encoded;
    }
}

TEST(Base64, EveryByteValueSurvivesARoundTrip)
{
    std::vector<std::uint8_t> all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<std::uint8_t>(i));
    // These lengths leave 2, 0 and 1 bytes over after whole groups of three, so each form of
    // padding is met.
    for (std::size_t length : { 254u, 255u, 256u }) {
        const std::span<const std::uint8_t> part(all.data(), length);
        const std::string encoded = Base64::encode(part);
        EXPECT_EQ(encoded.size() % 4, 0u);
        const auto decoded = Base64::decode(bytesOf(encoded));
        // Stops here on a failed decode, since the next line dereferences the optional.
        ASSERT_TRUE(decoded);
        EXPECT_TRUE(std::equal(decoded->begin(), decoded->end(), part.begin(), part.end())) << length;
    }
}

TEST(Base64, MalformedTextIsRejected)
{
    for (const std::string_view text : {
             "Zg", // padding missing
             "Zm8", // padding missing
             "Zg=", // not a whole group
             "Zm9v\nYmFy", // line break
             "Zm9v YmFy", // space
             "Zm-_", // URL-safe alphabet
             "Z===", // too much padding
             "====",
             "Zg==Zm9v", // padding before the end
             "Zm=v", // padding inside a group
             "Zm\xc3\xa9", // outside ASCII
         }) {
        EXPECT_FALSE(Base64::decode(bytesOf(text))) << text;
    }
}

} // namespace
} // namespace Marrowick
