#include "Marrowick/Core/CharData.h"

#include <unicode/utf8.h>

namespace Marrowick {

void appendScalar(std::string& text, std::int32_t scalar)
{
    char buffer[U8_MAX_LENGTH];
    std::int32_t length = 0;
    // The macro checks neither scalar nor room, so callers validate first; 0xE9 is stored as C3
    // A9, leaving length 2.
    U8_APPEND_UNSAFE(buffer, length, scalar);
    text.append(buffer, static_cast<std::size_t>(length));
}

std::optional<std::string> CharData::resolvedPayload() const
{
    if (payload.code == 0)
        return std::nullopt;
    return payload.payload();
}

std::string CharData::scalarText() const
{
    std::string text;
    if (isValidScalar(code))
        appendScalar(text, code);
    else
        text = " ";
    return text;
}

std::string CharData::debugDescription() const
{
    std::string text = "CharData: " + std::to_string(code) + " ";
    if (isValidScalar(code))
        appendScalar(text, code);
    else
        text += '?';
    return text;
}

} // namespace Marrowick
