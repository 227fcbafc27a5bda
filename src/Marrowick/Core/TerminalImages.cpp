// The terminal side of the image protocols: clearing images and placements.
#include "Marrowick/Core/Terminal.h"

#include <unordered_set>

namespace Marrowick {

void Terminal::clearAllImages()
{
    Buffer& active = *buffer_;
    for (std::int64_t i = 0; i < active.lines().count(); ++i)
        active.clearImages(i);
    if (buffer_ != altBuffer_.get()) {
        for (std::int64_t i = 0; i < altBuffer_->lines().count(); ++i)
            altBuffer_->clearImages(i);
    }
    kittyGraphicsState.clearAll();
    extendRefreshRange(active.scrollTop());
    extendRefreshRange(active.scrollBottom());
}

void Terminal::clearScreenImages(Buffer& buffer, bool alternate)
{
    for (std::int64_t i = 0; i < buffer.lines().count(); ++i)
        buffer.clearImages(i);
    kittyGraphicsState.removePlacementRecords(
        [alternate](const KittyPlacementRecord& record) { return record.isAlternateBuffer == alternate; });
    kittyGraphicsState.freeUnreferencedImages({});
}

void Terminal::updateImagePlacementsAfterScroll() { }

void Terminal::handleKittyGraphics(std::span<const std::uint8_t>) { }

std::unique_ptr<DcsHandler> Terminal::makeSixelDcsHandler() { return nullptr; }

} // namespace Marrowick
