/*
 * Turns the body of one graphics command into a control struct and a view of its payload. The body
 * is cut at the first semicolon, the part before it is split at commas, and each key and value go
 * through a switch that hands one field to one setter. The setters differ on bad input: plain
 * numbers and characters keep what the field held, while ids and optional characters are emptied.
 * Items are applied left to right to the same struct, so their order matters only when a key
 * repeats.
 */
#include "Marrowick/Core/KittyGraphicsControl.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace Marrowick {

namespace {

std::optional<std::int64_t> signedValue(std::string_view value)
{
    // An optional sign, then digits only.
    const bool negative = !value.empty() && value.front() == '-';
    if (!value.empty() && (value.front() == '+' || negative))
        value.remove_prefix(1);
    // One sign is gone by now, so this refuses a second one, as in "--5", as well as a lone sign.
    if (value.empty() || value.front() < '0' || value.front() > '9')
        return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), magnitude);
    if (error != std::errc {} || end != value.data() + value.size())
        return std::nullopt;
    if (negative) {
        // The negative range reaches one further than the positive, so a magnitude of exactly 2^63
        // is accepted here and gives INT64_MIN.
        if (magnitude > std::uint64_t { INT64_MAX } + 1)
            return std::nullopt;
        // Negating while still unsigned is well defined even for 2^63, whose signed negation would
        // overflow; a magnitude of 5 wraps to 2^64 - 5 and converts to -5.
        return static_cast<std::int64_t>(0 - magnitude);
    }
    if (magnitude > std::uint64_t { INT64_MAX })
        return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

// 0 never names an image or placement, so it reads as absent.
std::optional<std::uint32_t> idValue(std::string_view value)
{
    if (!value.empty() && value.front() == '+')
        value.remove_prefix(1);
    if (value.empty() || value.front() == '-' || value.front() == '+')
        return std::nullopt;
    std::uint32_t result = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), result);
    // Trailing text such as "12a" stops the scan before the end, and a number above 2^32 - 1 sets
    // the error, so neither yields a shortened or wrapped id.
    if (error != std::errc {} || end != value.data() + value.size() || result == 0)
        return std::nullopt;
    return result;
}

// A bad value after a good one leaves the good one: "s=5,s=x" keeps 5.
void setInteger(std::int64_t& field, std::string_view value)
{
    if (const auto parsed = signedValue(value))
        field = *parsed;
}

void setCharacter(char& field, std::string_view value)
{
    if (!value.empty())
        field = value.front();
}

// Unlike setCharacter, an empty value clears the field, so "o=z,o=" ends with none.
void setOptionalCharacter(std::optional<char>& field, std::string_view value)
{
    field = value.empty() ? std::nullopt : std::optional<char>(value.front());
}

void apply(KittyGraphicsControl& control, std::string_view key, std::string_view value)
{
    if (key.size() != 1)
        return;
    switch (key.front()) {
    case 'a': setCharacter(control.action, value); break;
    case 'q': setInteger(control.suppressResponses, value); break;
    case 'f': setInteger(control.format, value); break;
    case 't': setCharacter(control.transmission, value); break;
    case 's': setInteger(control.width, value); break;
    case 'v': setInteger(control.height, value); break;
    case 'x': setInteger(control.cropX, value); break;
    case 'y': setInteger(control.cropY, value); break;
    case 'w': setInteger(control.cropWidth, value); break;
    case 'h': setInteger(control.cropHeight, value); break;
    case 'S': setInteger(control.dataSize, value); break;
    case 'O': setInteger(control.dataOffset, value); break;
    case 'i': control.imageId = idValue(value); break;
    case 'I': control.imageNumber = idValue(value); break;
    case 'p': control.placementId = idValue(value); break;
    case 'P': control.parentImageId = idValue(value); break;
    case 'Q': control.parentPlacementId = idValue(value); break;
    case 'H': setInteger(control.offsetH, value); break;
    case 'V': setInteger(control.offsetV, value); break;
    case 'X': setInteger(control.pixelOffsetX, value); break;
    case 'Y': setInteger(control.pixelOffsetY, value); break;
    case 'U': setInteger(control.unicodePlaceholder, value); break;
    case 'z': setInteger(control.zIndex, value); break;
    case 'm': setInteger(control.more, value); break;
    case 'o': setOptionalCharacter(control.compression, value); break;
    case 'c': setInteger(control.columns, value); break;
    case 'r': setInteger(control.rows, value); break;
    case 'C': setInteger(control.cursorPolicy, value); break;
    case 'd': setOptionalCharacter(control.deleteMode, value); break;
    default: break;
    }
}

} // namespace

KittyGraphicsControl::Parsed KittyGraphicsControl::parse(std::span<const std::uint8_t> body)
{
    Parsed parsed;
    const auto semicolon = std::find(body.begin(), body.end(), std::uint8_t { ';' });
    const std::span<const std::uint8_t> keys(body.begin(), semicolon);
    if (semicolon != body.end())
        parsed.payload = std::span<const std::uint8_t>(semicolon + 1, body.end());

    const std::string_view text(reinterpret_cast<const char*>(keys.data()), keys.size());
    std::size_t start = 0;
    // Reaching text.size() is allowed: it happens for empty text or a trailing comma and gives an
    // empty item, which is skipped for want of "=".
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos)
            comma = text.size();
        const std::string_view item = text.substr(start, comma - start);
        // Moved on before the checks below, because their `continue` would otherwise loop on the
        // same item.
        start = comma + 1;
        const std::size_t equals = item.find('=');
        if (equals == std::string_view::npos)
            continue;
        if (std::any_of(item.begin(), item.end(), [](char c) { return static_cast<unsigned char>(c) > 127; }))
            continue;
        apply(parsed.control, item.substr(0, equals), item.substr(equals + 1));
    }
    // Done after the loop because "t" may follow "m", as in "m=1,t=f".
    if (parsed.control.transmission != 'd')
        parsed.control.more = 0;
    return parsed;
}

} // namespace Marrowick
