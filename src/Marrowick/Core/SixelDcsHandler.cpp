#include "Marrowick/Core/SixelDcsHandler.h"

#include "Marrowick/Core/Terminal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace Marrowick {

namespace {

// Numbers saturate well inside int64 arithmetic.
constexpr std::int64_t numberCap = 1'000'000'000;

bool isDigit(std::uint8_t byte)
{
    return byte >= '0' && byte <= '9';
}

// Reads digits at `pos`; none when there is no digit, or when the digits run to the end of the
// data (a number cut off by the end is dropped).
std::optional<std::int64_t> readNumber(std::span<const std::uint8_t> data, std::size_t& pos)
{
    if (pos >= data.size() || !isDigit(data[pos]))
        return std::nullopt;
    std::int64_t value = 0;
    while (pos < data.size() && isDigit(data[pos])) {
        value = std::min(numberCap, value * 10 + (data[pos] - '0'));
        ++pos;
    }
    if (pos >= data.size())
        return std::nullopt;
    return value;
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
    walk(false);
    pixels_.assign(static_cast<std::size_t>(maxX_ * maxY_ * 4), 0);
    x_ = y_ = 0;
    walk(true);
    if (terminal_ && terminal_->delegate())
        terminal_->delegate()->createImageFromBitmap(*terminal_, pixels_, maxX_, maxY_);
}

void SixelDcsHandler::walk(bool draw)
{
    const std::span<const std::uint8_t> data(data_);
    const auto first = std::find(data.begin(), data.end(), poundChar);
    std::size_t pos = static_cast<std::size_t>(first - data.begin());
    std::int64_t repeat = 1;
    std::uint32_t color = 0;
    while (pos < data.size()) {
        const std::uint8_t byte = data[pos];
        if (byte == poundChar) {
            ++pos;
            std::int64_t numbers[5] = {};
            std::size_t count = 0;
            const auto selected = readNumber(data, pos);
            if (!selected)
                break;
            numbers[count++] = *selected;
            while (pos + 1 < data.size() && data[pos] == ';' && isDigit(data[pos + 1])) {
                ++pos;
                const auto next = readNumber(data, pos);
                if (!next)
                    break;
                if (count < 5)
                    numbers[count] = *next;
                ++count;
            }
            if (draw) {
                if (count >= 5)
                    defineColor(std::span<const std::int64_t>(numbers, 5));
                color = colorOf(numbers[0]);
            }
            continue;
        }
        if (byte >= '?' && byte <= '~') {
            ++pos;
            const int bits = byte - '?';
            // A run that would pass the width limit is cut there, and the image ends.
            const std::int64_t n = std::min(repeat, maxPixels - x_);
            repeat = 1;
            for (int r = 0; r < 6; ++r) {
                if (!(bits & (1 << r)) || y_ + r >= maxPixels)
                    continue;
                if (!draw) {
                    maxY_ = std::max(maxY_, y_ + r + 1);
                    continue;
                }
                const std::uint32_t rgba = color;
                for (std::int64_t i = 0; i < n; ++i) {
                    const std::size_t offset = static_cast<std::size_t>(((y_ + r) * maxX_ + x_ + i) * 4);
                    if (offset + 4 > pixels_.size())
                        break;
                    pixels_[offset] = static_cast<std::uint8_t>(rgba >> 24);
                    pixels_[offset + 1] = static_cast<std::uint8_t>(rgba >> 16);
                    pixels_[offset + 2] = static_cast<std::uint8_t>(rgba >> 8);
                    pixels_[offset + 3] = static_cast<std::uint8_t>(rgba);
                }
            }
            x_ += n;
            if (x_ >= maxPixels)
                break;
            continue;
        }
        if (byte == '!') {
            ++pos;
            if (const auto count = readNumber(data, pos))
                repeat = std::min(*count, maxPixels);
            continue;
        }
        if (byte == '$' || byte == '-') {
            ++pos;
            if (!draw)
                maxX_ = std::max(maxX_, x_);
            x_ = 0;
            if (byte == '-') {
                y_ += 6;
                if (y_ >= maxPixels)
                    break;
            }
            continue;
        }
        ++pos;
    }
    if (!draw)
        maxX_ = std::max(maxX_, x_);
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
