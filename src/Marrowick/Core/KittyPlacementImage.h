#pragma once

#include "Marrowick/Core/KittyPlacementRecord.h"
#include "Marrowick/Core/TerminalImage.h"

#include <cstdint>
#include <optional>

namespace Marrowick {

// One row-high stripe of a placed picture, held by a buffer line. Every image protocol makes
// these; the kitty fields describe the placement a kitty stripe belongs to (other protocols
// leave `kittyIsKitty` false). Hosts derive from it to carry the picture itself.
class KittyPlacementImage : public TerminalImage {
public:
    // `byteCount`: the memory the stripe's picture takes, counted against the image budget.
    KittyPlacementImage(std::int64_t pixelWidth, std::int64_t pixelHeight, std::int64_t col, std::int64_t byteCount = 0)
        : pixelWidth_(pixelWidth), pixelHeight_(pixelHeight), col_(col), byteCount_(byteCount) { }

    std::int64_t pixelWidth() const override { return pixelWidth_; }
    std::int64_t pixelHeight() const override { return pixelHeight_; }
    std::int64_t col() const override { return col_; }
    void setCol(std::int64_t col) override { col_ = col; }
    const KittyPlacementImage* placementImage() const override { return this; }
    KittyPlacementImage* placementImage() override { return this; }

    std::int64_t byteCount() const { return byteCount_; }
    // (image id, placement id) when both are known.
    std::optional<KittyPlacementKey> kittyKey() const
    {
        if (!kittyImageId || !kittyPlacementId)
            return std::nullopt;
        return KittyPlacementKey { *kittyImageId, *kittyPlacementId };
    }

    bool kittyIsKitty = false;
    std::optional<std::uint32_t> kittyImageId;
    std::optional<std::uint32_t> kittyImageNumber;
    std::optional<std::uint32_t> kittyPlacementId;
    std::int64_t kittyZIndex = 0;
    // The whole placement as it was when the stripe was made: top-left cell (absolute row) and
    // size in cells.
    std::int64_t kittyCol = 0;
    std::int64_t kittyRow = 0;
    std::int64_t kittyCols = 0;
    std::int64_t kittyRows = 0;
    std::int64_t kittyPixelOffsetX = 0;
    std::int64_t kittyPixelOffsetY = 0;

private:
    std::int64_t pixelWidth_;
    std::int64_t pixelHeight_;
    std::int64_t col_;
    std::int64_t byteCount_;
};

} // namespace Marrowick
