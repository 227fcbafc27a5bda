#pragma once

#include <unicode/uchar.h>

#include <cstdint>
#include <string>

namespace Marrowick::Testing {

// The character's Unicode name ("BOX DRAWINGS LIGHT HORIZONTAL"), empty if ICU has none: lets a
// failing case say which glyph it was.
inline std::string unicodeName(std::uint32_t codePoint)
{
    char buffer[128] = {};
    UErrorCode status = U_ZERO_ERROR;
    u_charName(UChar32(codePoint), U_UNICODE_CHAR_NAME, buffer, sizeof buffer, &status);
    return U_SUCCESS(status) ? std::string(buffer) : std::string();
}

} // namespace Marrowick::Testing
