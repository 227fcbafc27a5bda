#pragma once

#include <cstdint>

namespace Marrowick {

class KittyPlacementImage;

// An image placed in cells by the image protocols. Lines only store the images attached to
// them; the image code attaches, moves and removes them.
class TerminalImage {
public:
    virtual ~TerminalImage() = default;

    virtual std::int64_t pixelWidth() const = 0;
    virtual std::int64_t pixelHeight() const = 0;
    virtual std::int64_t col() const = 0;
    virtual void setCol(std::int64_t col) = 0;
    // The placement fields, when the image carries them.
    virtual const KittyPlacementImage* placementImage() const { return nullptr; }
    virtual KittyPlacementImage* placementImage() { return nullptr; }
};

} // namespace Marrowick
