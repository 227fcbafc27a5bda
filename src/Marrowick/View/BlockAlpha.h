#pragma once

#include <optional>

namespace Marrowick {

// Coverage of a block-element rectangle: the solid blocks and the three shades.
enum class BlockAlpha {
    full,
    dark,
    medium,
    light,
};

// The fraction of the colour's alpha that the rectangle is filled with.
constexpr double blockAlphaRawValue(BlockAlpha alpha)
{
    switch (alpha) {
    case BlockAlpha::full:
        return 1.0;
    case BlockAlpha::dark:
        return 0.75;
    case BlockAlpha::medium:
        return 0.5;
    case BlockAlpha::light:
        return 0.25;
    }
    return 1.0;
}

// Only the four exact fractions name a case.
constexpr std::optional<BlockAlpha> blockAlphaFromRawValue(double rawValue)
{
    for (BlockAlpha alpha : {BlockAlpha::full, BlockAlpha::dark, BlockAlpha::medium, BlockAlpha::light}) {
        if (blockAlphaRawValue(alpha) == rawValue)
            return alpha;
    }
    return std::nullopt;
}

} // namespace Marrowick
