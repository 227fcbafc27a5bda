#pragma once

#include "Marrowick/Core/DcsHandler.h"

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace Marrowick {

class Terminal;

// Decodes one sixel image (DCS … q … ST) into RGBA pixels and hands them to the terminal's
// delegate. Everything before the first colour command is ignored, raster attributes included:
// the size comes from what the sixels reach. Bounded: the collected data, the image size each
// way, repeat counts and numbers are capped, and past a limit the image ends with what was
// drawn up to there.
class SixelDcsHandler final : public DcsHandler {
public:
    static constexpr std::size_t maxDataBytes = 64 * 1024 * 1024;
    static constexpr std::int64_t maxPixels = 10000; // each way
    static constexpr std::size_t maxRegisters = 65536;

    explicit SixelDcsHandler(Terminal& terminal) : terminal_(&terminal) { }

    void hook(std::span<const std::uint8_t> collect, std::span<const std::int64_t> parameters, std::uint8_t flag) override;
    void put(std::span<const std::uint8_t> data) override;
    void unhook() override;

    // Measures, draws and hands the image over (also an empty one).
    void decode();
    // The numbers of a colour command: sets register numbers[0] from Pu;Px;Py;Pz.
    void defineColor(std::span<const std::int64_t> numbers);

    // The image of the last decode, rows top to bottom.
    std::int64_t width() const { return maxX_; }
    std::int64_t height() const { return maxY_; }

private:
    // One walk over the data: measuring (draw false) or painting. Both walks move through the
    // same positions, so the painting one stays inside what the measuring one found.
    template <bool draw>
    void walk();
    std::uint32_t colorOf(std::int64_t index) const;

    std::vector<std::uint8_t> data_;
    Terminal* terminal_;
    static constexpr std::uint8_t poundChar = '#';
    std::unordered_map<std::int64_t, std::uint32_t> palette_;
    std::vector<std::uint8_t> pixels_;
    std::int64_t x_ = 0;
    std::int64_t y_ = 0;
    std::int64_t maxX_ = 0;
    std::int64_t maxY_ = 0;
};

} // namespace Marrowick
