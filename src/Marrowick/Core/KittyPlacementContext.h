#pragma once

#include "Marrowick/Core/ImageSizeRequest.h"

#include <cstdint>
#include <optional>

namespace Marrowick {

// The placement parameters of the kitty display command being carried out, handed to the host
// while it creates the image. The terminal holds one only for the duration of that command.
struct KittyPlacementContext {
    std::optional<std::uint32_t> imageId;
    std::optional<std::uint32_t> imageNumber;
    std::optional<std::uint32_t> placementId;
    std::optional<std::uint32_t> parentImageId;
    std::optional<std::uint32_t> parentPlacementId;
    std::int64_t parentOffsetH = 0;
    std::int64_t parentOffsetV = 0;
    std::int64_t zIndex = 0;
    ImageSizeRequest widthRequest;
    ImageSizeRequest heightRequest;
    bool preserveAspectRatio = false;
    std::int64_t cursorPolicy = 0; // 0 moves the cursor past the image
    bool isRelative = false; // positioned from a parent placement
    std::int64_t pixelOffsetX = 0;
    std::int64_t pixelOffsetY = 0;

    friend bool operator==(const KittyPlacementContext&, const KittyPlacementContext&) = default;
};

} // namespace Marrowick
