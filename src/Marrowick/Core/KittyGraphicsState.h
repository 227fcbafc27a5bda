#pragma once

#include "Marrowick/Core/KittyGraphicsControl.h"
#include "Marrowick/Core/KittyPlacementRecord.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Marrowick {

// Decoded image data: the PNG file unchanged, or raw RGBA pixels (rows top to bottom).
struct KittyGraphicsPayload {
    enum class Kind : std::uint8_t { png, rgba };

    Kind kind = Kind::png;
    std::vector<std::uint8_t> bytes;
    std::int64_t width = 0; // pixels, rgba only
    std::int64_t height = 0; // pixels, rgba only

    static KittyGraphicsPayload png(std::vector<std::uint8_t> bytes) { return { Kind::png, std::move(bytes), 0, 0 }; }
    static KittyGraphicsPayload rgba(std::vector<std::uint8_t> bytes, std::int64_t width, std::int64_t height)
    {
        return { Kind::rgba, std::move(bytes), width, height };
    }

    friend bool operator==(const KittyGraphicsPayload&, const KittyGraphicsPayload&) = default;
};

// One stored image.
struct KittyGraphicsImage {
    KittyGraphicsPayload payload;
    std::int64_t byteSize = 0; // bytes of the PNG file or of the RGBA pixels
    std::uint64_t lastAccessTick = 0; // the store's tick when it was stored or last looked up
    // Changes at every store, also under the same id: what caches of the picture compare.
    std::uint64_t stamp = 0;
};

// A chunked transmission still arriving: the first chunk's keys and every chunk's payload so far,
// still base64 text.
struct KittyGraphicsPending {
    KittyGraphicsControl control;
    std::vector<std::uint8_t> base64Payload;
};

// The kitty image store of one terminal: created empty with the terminal and living as long as
// it. The image protocol fills it; the terminal core only creates and clears it.
struct KittyGraphicsState {
    std::unordered_map<std::uint32_t, KittyGraphicsImage> imagesById;
    std::unordered_map<std::uint32_t, std::uint32_t> imageNumbers; // image number → image id
    std::uint32_t nextImageId = 1; // wraps at 2^32
    std::uint32_t nextPlacementId = 1;
    std::optional<KittyGraphicsPending> pending;
    std::unordered_map<KittyPlacementKey, KittyPlacementRecord> placementsByKey;
    std::int64_t totalImageBytes = 0; // sum of byteSize over imagesById, never below 0
    std::uint64_t nextImageAccessTick = 1;
    std::uint64_t nextImageStamp = 1; // never reset, so a stamp is never given twice
    // Chunks are joined as base64 text; a transfer whose text grows past this is dropped. The
    // default is the base64 size of the 400 MiB cap on decoded data, with room for line breaks.
    static constexpr std::size_t defaultPendingPayloadLimit = 419430400 / 3 * 4 + 65536;
    std::size_t pendingPayloadLimit = defaultPendingPayloadLimit;

    // Forgets every image, image number and placement record, and restarts the byte total and
    // the access tick. The id counters and a pending transmission are left as they are.
    void clearAll();

    // Removes the records that match and returns their keys.
    std::unordered_set<KittyPlacementKey> removePlacementRecords(const std::function<bool(const KittyPlacementRecord&)>& matching);

    // Removes every image number that names `imageId`.
    void removeImageNumbers(std::uint32_t imageId);

    // Frees every stored image that neither a placement record nor one of `idsReferencedByLines`
    // (the ids carried by image cells of either buffer) refers to, with its numbers and bytes.
    void freeUnreferencedImages(const std::unordered_set<std::uint32_t>& idsReferencedByLines);
};

} // namespace Marrowick
