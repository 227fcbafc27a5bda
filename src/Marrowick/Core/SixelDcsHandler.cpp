#include "Marrowick/Core/SixelDcsHandler.h"

#include "Marrowick/Core/Terminal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace Marrowick {

namespace {

// Numbers saturate well inside int64 arithmetic.
constexpr std::int64_t numberCap = 1'000'000'000;

bool isDigit(std::uint8_t byte)
{
    return byte >= '0' && byte <= '9';
}

// Reads digits at `at`; none when there is no digit, or when the digits run to the end of the
// data (a number cut off by the end is dropped).
std::optional<std::int64_t> readNumber(const std::uint8_t*& at, const std::uint8_t* end)
{
    if (at == end || !isDigit(*at))
        return std::nullopt;
    std::int64_t value = 0;
    do {
        value = std::min(numberCap, value * 10 + (*at - '0'));
        ++at;
    } while (at != end && isDigit(*at));
    if (at == end)
        return std::nullopt;
    return value;
}

// The six bits of a sixel byte; above 63 the byte is no sixel.
unsigned sixelBits(std::uint8_t byte)
{
    return static_cast<unsigned>(byte) - '?';
}

// Rows of a band at `y` that lie above `limit`, as sixel bits.
unsigned rowsWithin(std::int64_t y, std::int64_t limit)
{
    if (y >= limit)
        return 0;
    return y + 6 <= limit ? 0x3Fu : (1u << (limit - y)) - 1;
}

// Paints the set bits of one sixel column, `n` pixels wide, from the byte offset of its top
// pixel.
void paint(std::uint8_t* pixels, std::size_t column, std::size_t stride, unsigned bits, std::int64_t n, const std::array<std::uint8_t, 4>& color)
{
    for (; bits; bits &= bits - 1) {
        std::size_t at = column + static_cast<std::size_t>(std::countr_zero(bits)) * stride;
        for (std::int64_t i = 0; i < n; ++i, at += 4)
            std::memcpy(pixels + at, color.data(), 4);
    }
}

std::uint32_t pack(std::int64_t red, std::int64_t green, std::int64_t blue)
{
    return (static_cast<std::uint32_t>(red) << 24) | (static_cast<std::uint32_t>(green) << 16) | (static_cast<std::uint32_t>(blue) << 8) | 0xFF;
}

std::int64_t percentToByte(std::int64_t percent)
{
    return std::clamp<std::int64_t>(percent, 0, 100) * 255 / 100;
}

} // namespace

void SixelDcsHandler::hook(std::span<const std::uint8_t>, std::span<const std::int64_t>, std::uint8_t)
{
    data_.clear();
}

void SixelDcsHandler::put(std::span<const std::uint8_t> data)
{
    const std::size_t room = maxDataBytes - std::min(maxDataBytes, data_.size());
    data_.insert(data_.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(std::min(room, data.size())));
}

void SixelDcsHandler::unhook()
{
    decode();
}

void SixelDcsHandler::decode()
{
    palette_.clear();
    x_ = y_ = maxX_ = maxY_ = 0;
    walk<false>();
    pixels_.assign(static_cast<std::size_t>(maxX_ * maxY_ * 4), 0);
    x_ = y_ = 0;
    walk<true>();
    if (terminal_ && terminal_->delegate())
        terminal_->delegate()->createImageFromBitmap(*terminal_, pixels_, maxX_, maxY_);
}

template <bool draw>
void SixelDcsHandler::walk()
{
    // Positions live in locals: the painting stores go through byte pointers, which could alias
    // the members and would force every position back to memory.
    std::int64_t x = x_;
    std::int64_t y = y_;
    std::int64_t maxX = maxX_;
    std::int64_t maxY = maxY_;
    // Painting moves through the same positions as measuring, so its bounds are the measured
    // size; they only keep every store inside the pixels.
    const std::int64_t limitX = draw ? maxX : maxPixels;
    const std::int64_t limitY = draw ? maxY : maxPixels;
    std::uint8_t* const pixels = pixels_.data();
    const std::size_t stride = static_cast<std::size_t>(maxX) * 4;
    const std::uint8_t* const end = data_.data() + data_.size();
    const std::uint8_t* at = std::find(static_cast<const std::uint8_t*>(data_.data()), end, poundChar);
    std::int64_t repeat = 1;
    unsigned rows = rowsWithin(y, limitY);
    std::array<std::uint8_t, 4> color {};
    while (at != end) {
        const std::uint8_t byte = *at++;
        if (sixelBits(byte) <= 63) {
            // A run that would pass the width limit is cut there, and the image ends.
            const std::int64_t n = std::min(repeat, limitX - x);
            repeat = 1;
            const unsigned bits = sixelBits(byte) & rows;
            if constexpr (draw)
                paint(pixels, static_cast<std::size_t>(y * maxX + x) * 4, stride, bits, n, color);
            else if (bits)
                maxY = std::max(maxY, y + std::bit_width(bits));
            x += n;
            // The sixels that follow without a repeat count are one column each: taken in a
            // tight loop up to the next command or the width limit.
            const std::uint8_t* const stop = at + std::min<std::int64_t>(end - at, limitX - x);
            const std::uint8_t* next = at;
            if constexpr (draw) {
                std::size_t column = static_cast<std::size_t>(y * maxX + x) * 4;
                for (; next != stop && sixelBits(*next) <= 63; ++next, column += 4)
                    paint(pixels, column, stride, sixelBits(*next) & rows, 1, color);
            } else {
                unsigned any = 0;
                for (; next != stop && sixelBits(*next) <= 63; ++next)
                    any |= sixelBits(*next);
                if (any & rows)
                    maxY = std::max(maxY, y + std::bit_width(any & rows));
            }
            x += next - at;
            at = next;
            if (x >= maxPixels)
                break;
            continue;
        }
        if (byte == poundChar) {
            std::int64_t numbers[5] = {};
            std::size_t count = 0;
            const auto selected = readNumber(at, end);
            if (!selected)
                break;
            numbers[count++] = *selected;
            while (end - at > 1 && at[0] == ';' && isDigit(at[1])) {
                ++at;
                const auto number = readNumber(at, end);
                if (!number)
                    break;
                if (count < 5)
                    numbers[count] = *number;
                ++count;
            }
            if constexpr (draw) {
                if (count >= 5)
                    defineColor(std::span<const std::int64_t>(numbers, 5));
                const std::uint32_t rgba = colorOf(numbers[0]);
                color = { static_cast<std::uint8_t>(rgba >> 24), static_cast<std::uint8_t>(rgba >> 16), static_cast<std::uint8_t>(rgba >> 8),
                    static_cast<std::uint8_t>(rgba) };
            }
            continue;
        }
        if (byte == '!') {
            if (const auto count = readNumber(at, end))
                repeat = std::min(*count, maxPixels);
            continue;
        }
        if (byte == '$' || byte == '-') {
            if constexpr (!draw)
                maxX = std::max(maxX, x);
            x = 0;
            if (byte == '-') {
                y += 6;
                if (y >= maxPixels)
                    break;
                rows = rowsWithin(y, limitY);
            }
        }
    }
    if constexpr (!draw)
        maxX = std::max(maxX, x);
    x_ = x;
    y_ = y;
    maxX_ = maxX;
    maxY_ = maxY;
}

void SixelDcsHandler::defineColor(std::span<const std::int64_t> numbers)
{
    if (numbers.size() < 5)
        return;
    const std::int64_t index = numbers[0];
    if (!palette_.contains(index) && palette_.size() >= maxRegisters)
        return;
    if (numbers[1] == 2) {
        palette_[index] = pack(percentToByte(numbers[2]), percentToByte(numbers[3]), percentToByte(numbers[4]));
        return;
    }
    if (numbers[1] != 1)
        return;
    const std::int64_t hue = std::clamp<std::int64_t>(numbers[2], 0, 360);
    const double lightness = static_cast<double>(std::clamp<std::int64_t>(numbers[3], 0, 100));
    const double saturation = static_cast<double>(std::clamp<std::int64_t>(numbers[4], 0, 100));
    if (saturation == 0) {
        const std::int64_t grey = percentToByte(static_cast<std::int64_t>(lightness));
        palette_[index] = pack(grey, grey, grey);
        return;
    }
    // Sixel hues start at blue; turned so that 0 means red for the usual conversion.
    const double h = static_cast<double>((hue + 240) % 360);
    const double chroma = (1.0 - std::abs(2.0 * lightness / 100.0 - 1.0)) * saturation;
    const double smallest = lightness - chroma / 2.0;
    const double middle = chroma * (1.0 - std::abs(std::fmod(h / 60.0, 2.0) - 1.0));
    double r = 0;
    double g = 0;
    double b = 0;
    switch (static_cast<int>(h / 60.0)) {
    case 0: r = chroma; g = middle; break;
    case 1: r = middle; g = chroma; break;
    case 2: g = chroma; b = middle; break;
    case 3: g = middle; b = chroma; break;
    case 4: r = middle; b = chroma; break;
    default: r = chroma; b = middle; break;
    }
    auto channel = [&](double value) { return percentToByte(static_cast<std::int64_t>(value + smallest)); };
    palette_[index] = pack(channel(r), channel(g), channel(b));
}

std::uint32_t SixelDcsHandler::colorOf(std::int64_t index) const
{
    if (const auto found = palette_.find(index); found != palette_.end())
        return found->second;
    if (terminal_ && index >= 0 && index < static_cast<std::int64_t>(terminal_->ansiColors().size())) {
        const Color& color = terminal_->ansiColors()[static_cast<std::size_t>(index)];
        return pack(color.red >> 8, color.green >> 8, color.blue >> 8);
    }
    return 0;
}

} // namespace Marrowick
