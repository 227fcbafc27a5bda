#include "FileSystemInfrastructure/Windows1252.h"

#include <array>

namespace FileSystemInfrastructure::Windows1252 {

namespace {

// 0x80–0x9F; 0xFFFD where the code page defines nothing.
constexpr std::array<char16_t, 32> upperControls {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

bool isStrayControl(unsigned char byte)
{
    return (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\f' && byte != '\r' && byte != 0x1B) || byte == 0x7F;
}

} // namespace

QString decode(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (const char each : bytes) {
        const auto byte = static_cast<unsigned char>(each);
        *out++ = byte >= 0x80 && byte < 0xA0 ? upperControls[byte - 0x80] : char16_t(byte);
    }
    return text;
}

bool looksLikeText(QByteArrayView bytes)
{
    qsizetype strays = 0;
    for (const char each : bytes) {
        if (each == '\0')
            return false;
        strays += isStrayControl(static_cast<unsigned char>(each)) ? 1 : 0;
    }
    // Up to one in 32: a stray page feed or bell in a text is fine, noise is not.
    return strays * 32 <= bytes.size();
}

} // namespace FileSystemInfrastructure::Windows1252
