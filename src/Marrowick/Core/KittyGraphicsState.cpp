/*
 * Keeps the image store's tables consistent when entries are removed. Placement records are
 * dropped on their own and leave their images stored; freeUnreferencedImages then frees the images
 * that nothing refers to, so it has to run after the records are gone to have an effect.
 */
#include "Marrowick/Core/KittyGraphicsState.h"

#include <algorithm>

namespace Marrowick {

void KittyGraphicsState::clearAll()
{
    imagesById.clear();
    imageNumbers.clear();
    placementsByKey.clear();
    totalImageBytes = 0;
    nextImageAccessTick = 1;
}

std::unordered_set<KittyPlacementKey> KittyGraphicsState::removePlacementRecords(
    const std::function<bool(const KittyPlacementRecord&)>& matching)
{
    std::unordered_set<KittyPlacementKey> removed;
    std::erase_if(placementsByKey, [&](const auto& entry) {
        if (!matching(entry.second))
            return false;
        removed.insert(entry.first);
        return true;
    });
    return removed;
}

void KittyGraphicsState::removeImageNumbers(std::uint32_t imageId)
{
    std::erase_if(imageNumbers, [imageId](const auto& entry) { return entry.second == imageId; });
}

void KittyGraphicsState::freeUnreferencedImages(const std::unordered_set<std::uint32_t>& idsReferencedByLines)
{
    std::unordered_set<std::uint32_t> referenced = idsReferencedByLines;
    for (const auto& [key, record] : placementsByKey)
        referenced.insert(record.imageId);

    // Ids are gathered first because erasing inside the loop over imagesById would invalidate its
    // iterator.
    std::vector<std::uint32_t> unreferenced;
    for (const auto& [id, image] : imagesById) {
        if (!referenced.contains(id))
            unreferenced.push_back(id);
    }
    for (const std::uint32_t id : unreferenced) {
        const auto found = imagesById.find(id);
        // The size must be read before the erase destroys the entry.
        totalImageBytes = std::max<std::int64_t>(0, totalImageBytes - found->second.byteSize);
        imagesById.erase(found);
        removeImageNumbers(id);
    }
}

} // namespace Marrowick
