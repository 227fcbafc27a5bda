#pragma once

#include <cstdint>

namespace Marrowick {

// The width or height a program asks an inline image or a kitty placement to take.
struct ImageSizeRequest {
    enum class Kind : std::uint8_t {
        cells,
        pixels,
        percent,
        automatic, // the image's own size
    };

    Kind kind = Kind::automatic;
    std::int64_t value = 0; // the count or percentage; 0 for `automatic`

    static constexpr ImageSizeRequest cells(std::int64_t count) noexcept { return { Kind::cells, count }; }
    static constexpr ImageSizeRequest pixels(std::int64_t count) noexcept { return { Kind::pixels, count }; }
    static constexpr ImageSizeRequest percent(std::int64_t percentage) noexcept { return { Kind::percent, percentage }; }
    static constexpr ImageSizeRequest automatic() noexcept { return { Kind::automatic, 0 }; }

    friend constexpr bool operator==(const ImageSizeRequest&, const ImageSizeRequest&) noexcept = default;
};

} // namespace Marrowick
