// Modes (SM/RM, DECSET/DECRST, DECRQM) and the saved cursor.
#include "Marrowick/Core/Terminal.h"

namespace Marrowick {

namespace {

bool isPrivate(std::span<const std::uint8_t> collect)
{
    return collect.size() == 1 && collect[0] == '?';
}

} // namespace

void Terminal::setMode(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> collect)
{
    for (const std::int64_t mode : parameters)
        decPrivateModeSet(mode, collect);
}

void Terminal::resetMode(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> collect)
{
    for (const std::int64_t mode : parameters)
        decPrivateModeReset(mode, collect);
}

void Terminal::decPrivateModeSet(std::int64_t mode, std::span<const std::uint8_t> collect)
{
    if (!isPrivate(collect))
        return;
    switch (mode) {
    case 7:
        wraparound = true;
        normalBuffer_->wraparound = true;
        altBuffer_->wraparound = true;
        break;
    case 25:
        showCursor();
        break;
    case 2026:
        beginSynchronizedOutput();
        break;
    default:
        break;
    }
}

void Terminal::decPrivateModeReset(std::int64_t mode, std::span<const std::uint8_t> collect)
{
    if (!isPrivate(collect))
        return;
    switch (mode) {
    case 7:
        wraparound = false;
        normalBuffer_->wraparound = false;
        altBuffer_->wraparound = false;
        break;
    case 25:
        hideCursor();
        break;
    case 2026:
        endSynchronizedOutput();
        break;
    default:
        break;
    }
}

void Terminal::csiP(std::span<const std::int64_t>, std::span<const std::uint8_t>) { }
void Terminal::requestMode(std::span<const std::int64_t>, bool) { }
void Terminal::saveCursor(std::span<const std::uint8_t>) { }
void Terminal::restoreCursor(std::span<const std::uint8_t>) { }

} // namespace Marrowick
