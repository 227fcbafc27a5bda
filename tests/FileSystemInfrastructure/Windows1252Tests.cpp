/*
 * Checks both halves of the Windows-1252 fallback: decoding bytes to text, and judging whether
 * bytes are text at all.
 */
#include "FileSystemInfrastructure/Windows1252.h"

#include <gtest/gtest.h>

namespace Windows1252 = FileSystemInfrastructure::Windows1252;

// Latin-1's letters as they are, the code page's printable 0x80–0x9F, U+FFFD for the five bytes
// it leaves undefined, and line breaks untouched.
TEST(Windows1252Tests, decodesEveryByteAndMarksTheUndefinedOnes)
{
    EXPECT_EQ(Windows1252::decode("caf\xE9 latin1\r\n"), QStringLiteral("caf\u00e9 latin1\r\n"));
    EXPECT_EQ(Windows1252::decode("\x80\x85\x8A\x93\x94\x99\x9F"), QStringLiteral("\u20ac\u2026\u0160\u201c\u201d\u2122\u0178"));
    // One replacement character per undefined byte, so nothing is dropped or merged.
    EXPECT_EQ(Windows1252::decode("\x81\x8D\x8F\x90\x9D"), QString(5, QChar(0xFFFD)));
    EXPECT_EQ(Windows1252::decode("\xA0\xFF"), QStringLiteral("\u00a0\u00ff"));
    // NUL is covered too: the byte array is built with an explicit length, so byte 0 still counts
    // as one.
    for (int byte = 0; byte < 256; ++byte)
        EXPECT_EQ(Windows1252::decode(QByteArray(1, char(byte))).size(), 1) << byte;
}

TEST(Windows1252Tests, tellsTextFromBinary)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool text;
    };
    QByteArray random;
    // The remainder runs from 0 to 250, so adding 1 rules out a NUL: i = 0 gives 20, i = 1 gives
    // 93. The rejection must come from the other control bytes.
    for (int i = 0; i < 558; ++i)
        random.append(char((i * 73 + 19) % 251 + 1)); // every value but NUL
    const Case cases[] = {
        { "a Latin-1 letter", "caf\xE9\n", true },
        { "tabs, page feeds, escapes", "a\tb\fc\x1B[0m\r\n", true },
        { "one bell in a long text", QByteArray(40, 'x') + "\x07", true },
        { "a NUL", QByteArray("ab\0cd", 5), false },
        { "control bytes throughout", "\x01\x02\x03\xFF\x04", false },
        { "random bytes", random, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Windows1252::looksLikeText(c.bytes), c.text) << c.name;
}
