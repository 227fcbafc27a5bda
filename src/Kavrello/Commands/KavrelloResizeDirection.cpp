/*
 * Converts a resize direction to its text and back. Parsing compares against the text that
 * rawValue yields, so the spellings live in one switch and the two directions cannot drift apart.
 */
#include "Kavrello/Commands/KavrelloResizeDirection.h"

#include <array>

namespace Kavrello {

QString rawValue(KavrelloResizeDirection direction)
{
    switch (direction) {
    case KavrelloResizeDirection::left:
        return QStringLiteral("left");
    case KavrelloResizeDirection::right:
        return QStringLiteral("right");
    case KavrelloResizeDirection::up:
        return QStringLiteral("up");
    case KavrelloResizeDirection::down:
        return QStringLiteral("down");
    }
    // Reached only by a value outside the enum, such as a cast integer; it gives a null string.
    return {};
}

std::optional<KavrelloResizeDirection> resizeDirectionFromRawValue(QStringView value)
{
    // A new direction must be added here as well as to the switch: the compiler does not notice
    // one missing from this list, and its text would then parse to no value.
    constexpr std::array all { KavrelloResizeDirection::left, KavrelloResizeDirection::right, KavrelloResizeDirection::up,
        KavrelloResizeDirection::down };
    for (KavrelloResizeDirection direction : all) {
        if (rawValue(direction) == value)
            return direction;
    }
    return std::nullopt;
}

} // namespace Kavrello
