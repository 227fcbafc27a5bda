#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace Marrowick {

// Keys the kitty placement table: an image and one of its placements.
struct KittyPlacementKey {
    std::uint32_t imageId = 0;
    std::uint32_t placementId = 0;

    friend constexpr bool operator==(const KittyPlacementKey&, const KittyPlacementKey&) noexcept = default;
};

// One recorded kitty placement. Rows are absolute line indexes of the buffer it was made in.
struct KittyPlacementRecord {
    std::uint32_t imageId = 0;
    std::uint32_t placementId = 0;
    std::optional<std::uint32_t> parentImageId;
    std::optional<std::uint32_t> parentPlacementId;
    std::int64_t parentOffsetH = 0;
    std::int64_t parentOffsetV = 0;
    std::int64_t pixelOffsetX = 0;
    std::int64_t pixelOffsetY = 0;
    std::int64_t col = 0;
    std::int64_t row = 0;
    std::int64_t cols = 0;
    std::int64_t rows = 0;
    std::int64_t zIndex = 0;
    bool isVirtual = false; // a Unicode-placeholder placement, kept only as this record
    bool isAlternateBuffer = false; // made while the alternate screen was current

    KittyPlacementKey key() const noexcept { return { imageId, placementId }; }

    friend bool operator==(const KittyPlacementRecord&, const KittyPlacementRecord&) = default;
};

} // namespace Marrowick

template <>
struct std::hash<Marrowick::KittyPlacementKey> {
    std::size_t operator()(const Marrowick::KittyPlacementKey& key) const noexcept
    {
        return std::hash<std::uint64_t> {}((std::uint64_t { key.imageId } << 32) | key.placementId);
    }
};
