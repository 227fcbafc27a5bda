// The kitty graphics protocol's command front: chunk joining, the actions, the image store with
// its byte budget, the replies, and reaching the data through the four media.
#include "Marrowick/Core/KittyImageCodec.h"
#include "Marrowick/Core/KittyMediaAccess.h"
#include "Marrowick/Core/Terminal.h"

#include <algorithm>
#include <cctype>

namespace Marrowick {

namespace {

// Builds one key and value pair of a reply: 'i' and 7 give "i=7".
std::string idText(char key, std::uint32_t value)
{
    return std::string(1, key) + "=" + std::to_string(value);
}

// Paths and names are checked with this because a zero byte inside one would end it early wherever
// it is used as a C string.
bool hasZeroByte(std::span<const std::uint8_t> bytes)
{
    return std::find(bytes.begin(), bytes.end(), std::uint8_t { 0 }) != bytes.end();
}

// Decodes each sequence instead of only checking its shape, since overlong forms, surrogates and
// values above 0x10FFFF have well-formed bytes and show up only in the decoded number. Empty input
// passes, so callers test for that themselves.
bool isUtf8(std::span<const std::uint8_t> bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t lead = bytes[i];
        std::size_t length = 0;
        std::uint32_t scalar = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            scalar = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            scalar = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            scalar = lead & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the input is refused here, before the loop below would
        // read past it.
        if (i + length > bytes.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            scalar = (scalar << 6) | (bytes[i + k] & 0x3F);
        }
        // The smallest value that needs each length, indexed by that length. C0 AF decodes to
        // 0x2F, below the 0x80 of a two-byte sequence, so it is refused as overlong.
        static constexpr std::uint32_t minimum[] = { 0, 0, 0x80, 0x800, 0x10000 };
        if (scalar < minimum[length] || scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// Matches whole path components, so "/tmp/a" is inside "/tmp" but "/tmpfile" is not, and neither
// is "/tmp" itself. The directory must be absolute and, apart from the root, written without a
// trailing slash; a relative or empty one matches nothing.
bool startsWithComponents(const std::string& path, const std::string& directory)
{
    if (directory.empty() || directory.front() != '/')
        return false;
    if (directory == "/")
        return true;
    return path.size() > directory.size() && path.compare(0, directory.size(), directory) == 0
        && path[directory.size()] == '/';
}

} // namespace

// ---- Commands -----------------------------------------------------------------------------------

void Terminal::handleKittyGraphicsCommand(std::span<const std::uint8_t> body)
{
    auto [control, payload] = KittyGraphicsControl::parse(body);
    KittyGraphicsState& state = kittyGraphicsState;
    // A delete abandons a half-sent image, so its chunks can't be joined to those of the next
    // transmission.
    if (control.action == 'd' || control.action == 'D')
        state.pending.reset();

    if (control.more == 1) {
        // The first chunk's control is the one that gets executed. Later chunks add only their
        // payload and the flag that says whether more follow.
        if (!state.pending)
            state.pending = KittyGraphicsPending { control, {} };
        if (state.pending->base64Payload.size() + payload.size() > state.pendingPayloadLimit) {
            // Copied out because the reset on the next line destroys the pending command, and the
            // error reply still needs its ids.
            const KittyGraphicsControl first = state.pending->control;
            state.pending.reset();
            sendKittyError(first, "EINVAL: bad payload");
            return;
        }
        state.pending->base64Payload.insert(state.pending->base64Payload.end(), payload.begin(), payload.end());
        return;
    }
    if (!state.pending) {
        executeKittyGraphicsCommand(control, payload);
        return;
    }
    // Moved out and cleared before anything runs, so the next command starts afresh whether this
    // one succeeds or fails.
    KittyGraphicsPending pending = std::move(*state.pending);
    state.pending.reset();
    if (pending.base64Payload.size() + payload.size() > state.pendingPayloadLimit) {
        sendKittyError(pending.control, "EINVAL: bad payload");
        return;
    }
    pending.base64Payload.insert(pending.base64Payload.end(), payload.begin(), payload.end());
    executeKittyGraphicsCommand(pending.control, pending.base64Payload);
}

void Terminal::executeKittyGraphicsCommand(const KittyGraphicsControl& control, std::span<const std::uint8_t> payload)
{
    switch (control.action) {
    case 'q':
        // A query decodes the payload only to see whether that works; the result is dropped and
        // nothing is stored or placed.
        if (!kittyDecodeDirectPayload(control, payload))
            sendKittyError(control, "EINVAL: bad payload");
        else
            sendKittyOK(control.imageId, control.imageNumber, control.placementId);
        return;
    case 't':
        kittyTransmit(control, payload, false);
        return;
    case 'T':
        kittyTransmit(control, payload, true);
        return;
    case 'p':
        kittyPut(control);
        return;
    case 'd':
    case 'D':
        kittyDelete(control);
        return;
    default:
        sendKittyError(control, "EINVAL: unsupported action");
        return;
    }
}

// Decodes first and touches the store only when that succeeds, so a bad payload leaves an image
// already held under the same id as it was. With `display` set, the stored image is then placed at
// once.
void Terminal::kittyTransmit(const KittyGraphicsControl& control, std::span<const std::uint8_t> payload, bool display)
{
    if (control.imageId && control.imageNumber) {
        sendKittyError(control, "EINVAL: i and I are mutually exclusive");
        return;
    }
    auto decoded = kittyDecodeTransmission(control, payload);
    if (!decoded) {
        sendKittyError(control, decoded.error());
        return;
    }
    KittyGraphicsState& state = kittyGraphicsState;
    // With neither id nor number the picture can't be referred to later, so it is placed straight
    // from the decoded data, bypasses the store and gets no OK reply.
    if (!control.imageId && !control.imageNumber) {
        if (display)
            placeKittyImage(*decoded, control, std::nullopt, std::nullopt);
        return;
    }
    std::uint32_t id = 0;
    std::optional<std::uint32_t> number;
    if (control.imageId) {
        id = *control.imageId;
    } else {
        // A number gets a fresh id: one in use belongs to another image and is skipped.
        number = control.imageNumber;
        // Allows one try more than there are stored images, to get past a run of ids in use. With
        // 1, 2 and 3 stored and the counter at 1, the fourth try settles on 4.
        for (std::uint64_t tries = 0; tries <= state.imagesById.size(); ++tries) {
            id = state.nextImageId;
            // Wraps from the largest id to 1, because 0 is not handed out.
            state.nextImageId = state.nextImageId == UINT32_MAX ? 1 : state.nextImageId + 1;
            if (id != 0 && !state.imagesById.contains(id))
                break;
        }
    }
    // The payload is moved into the store here, so `decoded` must not be used afterwards; the
    // display step reads the image back by id.
    if (!kittyStoreImage(std::move(*decoded), id, number)) {
        sendKittyError(control, "ENOSPC: image too large for the storage quota");
        return;
    }
    if (display) {
        const KittyGraphicsImage* stored = kittyImage(id);
        if (!stored)
            return;
        // The store may change while the image is placed; place from a copy of the payload.
        const KittyGraphicsPayload placed = stored->payload;
        if (placeKittyImage(placed, control, id, number) && control.suppressResponses == 0)
            sendKittyOK(id, number, control.placementId);
        return;
    }
    if (control.suppressResponses == 0)
        sendKittyOK(id, number, control.placementId);
}

void Terminal::kittyPut(const KittyGraphicsControl& control)
{
    KittyGraphicsState& state = kittyGraphicsState;
    std::optional<std::uint32_t> id;
    std::optional<std::uint32_t> number;
    // The number is tried first and must lead to an image still in the store. If it doesn't, the
    // id gets its turn, and `number` then stays empty so the reply won't name it.
    if (control.imageNumber) {
        if (const auto found = state.imageNumbers.find(*control.imageNumber);
            found != state.imageNumbers.end() && state.imagesById.contains(found->second)) {
            id = found->second;
            number = control.imageNumber;
        }
    }
    if (!id && control.imageId && state.imagesById.contains(*control.imageId))
        id = control.imageId;
    const KittyGraphicsImage* image = id ? kittyImage(*id) : nullptr;
    if (!image) {
        sendKittyError(control, "ENOENT: image not found");
        return;
    }
    // Copied for the same reason as in kittyTransmit: `image` points into the store and must not
    // be relied on once placing begins.
    const KittyGraphicsPayload placed = image->payload;
    if (placeKittyImage(placed, control, id, number) && control.suppressResponses == 0)
        sendKittyOK(id, number, control.placementId);
}

// The letter picks which placements go, and its case decides whether image data goes too: 'i'
// removes placements only, while 'I' also frees images that nothing refers to afterwards. Cases
// with a missing argument return at once, which skips that final step.
void Terminal::kittyDelete(const KittyGraphicsControl& control)
{
    const char letter = control.deleteMode.value_or('a');
    // The casts matter because the ctype functions are undefined for negative values, which a
    // plain char may hold.
    const bool upper = std::toupper(static_cast<unsigned char>(letter)) == static_cast<unsigned char>(letter);
    const Buffer& active = *buffer_;
    switch (std::tolower(static_cast<unsigned char>(letter))) {
    case 'a':
        deleteVisibleKittyPlacements();
        break;
    case 'i':
        if (!control.imageId) {
            sendKittyError(control, "EINVAL: missing image id");
            return;
        }
        deleteKittyPlacements(*control.imageId, control.placementId);
        break;
    case 'n': {
        if (!control.imageNumber) {
            sendKittyError(control, "EINVAL: missing image number");
            return;
        }
        const auto found = kittyGraphicsState.imageNumbers.find(*control.imageNumber);
        // An unknown number is no error: nothing is removed and no reply goes out.
        if (found != kittyGraphicsState.imageNumbers.end())
            deleteKittyPlacements(found->second, control.placementId);
        break;
    }
    case 'c':
        // The cursor counts from 0 and the cell lookup from 1, so a cursor in the top left corner
        // asks for cell 1, 1.
        deleteKittyPlacementsAtCell(active.x() + 1, active.y() + 1, std::nullopt);
        break;
    case 'p':
    case 'q':
        // In a delete, the crop fields carry the cell position. Positions start at 1, so zero or
        // less means that none was given.
        if (control.cropX <= 0 || control.cropY <= 0) {
            sendKittyError(control, "EINVAL: missing cell position");
            return;
        }
        // Both letters share this path; 'q' narrows the match to one z-index, while 'p' takes
        // placements at that cell whatever theirs is.
        deleteKittyPlacementsAtCell(control.cropX, control.cropY,
            std::tolower(static_cast<unsigned char>(letter)) == 'q' ? std::optional<std::int64_t>(control.zIndex) : std::nullopt);
        break;
    case 'x':
        if (control.cropX <= 0) {
            sendKittyError(control, "EINVAL: missing column");
            return;
        }
        deleteKittyPlacementsInColumn(control.cropX);
        break;
    case 'y':
        if (control.cropY <= 0) {
            sendKittyError(control, "EINVAL: missing row");
            return;
        }
        deleteKittyPlacementsInRow(control.cropY);
        break;
    case 'z':
        deleteKittyPlacementsWithZIndex(control.zIndex);
        break;
    case 'r': {
        if (control.cropX <= 0 || control.cropY <= 0) {
            sendKittyError(control, "EINVAL: missing id range");
            return;
        }
        // The ends may come in either order, so 9 and 4 still mean 4 to 9. They are capped before
        // narrowing to 32 bits, as a larger number would otherwise wrap round to a small id.
        auto clampId = [](std::int64_t value) { return static_cast<std::uint32_t>(std::min<std::int64_t>(value, UINT32_MAX)); };
        deleteKittyPlacementsInIdRange(clampId(std::min(control.cropX, control.cropY)), clampId(std::max(control.cropX, control.cropY)));
        break;
    }
    default:
        sendKittyError(control, "EINVAL: unsupported delete");
        break;
    }
    if (upper)
        freeUnreferencedKittyImages();
}

// ---- The store ----------------------------------------------------------------------------------

std::int64_t Terminal::kittyImageCacheLimit() const
{
    // Bounds the option to between 0 and 4 GiB. A negative setting acts as 0, which refuses any
    // image that has bytes.
    return std::clamp<std::int64_t>(options_.kittyImageCacheLimitBytes, 0, std::int64_t { 4294967296 });
}

// Keeps `totalImageBytes` equal to the sum of the stored sizes while adding or replacing an image,
// then lets the cache limit evict. The result tells whether the new image is still there
// afterwards, so callers must not assume that a payload within the limit was kept.
bool Terminal::kittyStoreImage(KittyGraphicsPayload payload, std::uint32_t id, std::optional<std::uint32_t> number)
{
    KittyGraphicsState& state = kittyGraphicsState;
    const auto byteSize = static_cast<std::int64_t>(payload.bytes.size());
    // Refused before anything is evicted: storing it would only empty the store.
    if (byteSize > kittyImageCacheLimit())
        return false;
    const std::uint64_t tick = state.nextImageAccessTick++;
    const auto old = state.imagesById.find(id);
    const bool replaced = old != state.imagesById.end();
    // The replaced image leaves the total before the new one joins it: with 100 in total, an old
    // size of 30 and a new one of 50, it goes to 70 and then 120.
    if (replaced)
        state.totalImageBytes = std::max<std::int64_t>(0, state.totalImageBytes - old->second.byteSize);
    state.imagesById[id] = KittyGraphicsImage { std::move(payload), byteSize, tick, state.nextImageStamp++ };
    // Placeholder cells of this id draw from the store: they show the new picture.
    if (replaced)
        refreshAll();
    state.totalImageBytes += byteSize;
    // Must come before the limit is enforced: if the new image is evicted there, its number is
    // removed along with it. Registered afterwards, the number would point at an image that is
    // gone.
    if (number)
        state.imageNumbers[*number] = id;
    enforceKittyImageCacheLimit();
    // When what the screen still refers to fills the budget, the new image is the one given up:
    // that is a refusal, not a success.
    return state.imagesById.contains(id);
}

// A lookup counts as a use: it renews the access tick and so makes the image one of the last to be
// evicted. The pointer leads into the store, so copy what is needed before a call that may evict.
const KittyGraphicsImage* Terminal::kittyImage(std::uint32_t id)
{
    KittyGraphicsState& state = kittyGraphicsState;
    const auto found = state.imagesById.find(id);
    if (found == state.imagesById.end())
        return nullptr;
    found->second.lastAccessTick = state.nextImageAccessTick++;
    return &found->second;
}

// Evicts the least recently used images until the total fits, in two passes: first those nothing
// refers to, then, if that isn't enough, the referenced ones too. With a limit of 100 and images
// of 60 (oldest, referenced), 50 and 30, the 50 goes and the total of 90 ends it; the 60 stays
// despite its age.
void Terminal::enforceKittyImageCacheLimit()
{
    KittyGraphicsState& state = kittyGraphicsState;
    const std::int64_t limit = kittyImageCacheLimit();
    if (state.totalImageBytes <= limit)
        return;
    const std::unordered_set<std::uint32_t> protectedIds = referencedKittyImageIds();
    // A separate list, because evicting erases from the map and must not happen while looping over
    // it. The pairs sort by tick, so the oldest use comes first.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> byAge;
    byAge.reserve(state.imagesById.size());
    for (const auto& [id, image] : state.imagesById)
        byAge.emplace_back(image.lastAccessTick, id);
    std::sort(byAge.begin(), byAge.end());
    auto evict = [&](std::uint32_t id) {
        const auto found = state.imagesById.find(id);
        // The second pass walks the same list again and meets ids that the first has already
        // evicted; those must not be subtracted twice.
        if (found == state.imagesById.end())
            return;
        state.totalImageBytes = std::max<std::int64_t>(0, state.totalImageBytes - found->second.byteSize);
        state.imagesById.erase(found);
        // Numbers that lead to the evicted id go with it, so a later lookup by number doesn't end
        // at a removed image.
        state.removeImageNumbers(id);
    };
    for (const auto& [tick, id] : byAge) {
        if (state.totalImageBytes <= limit)
            return;
        if (!protectedIds.contains(id))
            evict(id);
    }
    for (const auto& [tick, id] : byAge) {
        if (state.totalImageBytes <= limit)
            return;
        evict(id);
    }
}

// ---- Replies ------------------------------------------------------------------------------------

void Terminal::sendKittyOK(std::optional<std::uint32_t> id, std::optional<std::uint32_t> number, std::optional<std::uint32_t> placementId)
{
    std::string text = "G";
    std::string parts;
    auto add = [&](char key, std::optional<std::uint32_t> value) {
        if (!value)
            return;
        if (!parts.empty())
            parts += ',';
        parts += idText(key, *value);
    };
    add('i', id);
    add('I', number);
    add('p', placementId);
    text += parts + ";OK";
    // The APC introducer is one byte in 8-bit mode and ESC with an underscore otherwise; the
    // terminator comes from `cc` as well.
    sendResponse({ cc.send8bit ? std::string_view("\x9f", 1) : std::string_view("\x1b_", 2), text, cc.st() });
}

// Unlike sendKittyOK, this looks at the suppress setting itself, so callers can report an error
// without asking first. The reply names the id, or the number when there is no id.
void Terminal::sendKittyError(const KittyGraphicsControl& control, std::string_view message)
{
    if (control.suppressResponses != 0)
        return;
    std::string text = "G";
    if (control.imageId)
        text += idText('i', *control.imageId);
    else if (control.imageNumber)
        text += idText('I', *control.imageNumber);
    text += ';';
    text += message;
    sendResponse({ cc.send8bit ? std::string_view("\x9f", 1) : std::string_view("\x1b_", 2), text, cc.st() });
}

// ---- Media --------------------------------------------------------------------------------------

std::expected<KittyGraphicsPayload, std::string> Terminal::kittyDecodeTransmission(
    const KittyGraphicsControl& control, std::span<const std::uint8_t> payload)
{
    // Files and temporary files share one reader and differ only in the last argument. Each medium
    // either yields a finished payload or the error text that kittyTransmit sends back.
    switch (control.transmission) {
    case 'd':
        if (auto decoded = kittyDecodeDirectPayload(control, payload))
            return std::move(*decoded);
        return std::unexpected("EINVAL: bad payload");
    case 'f':
        return kittyReadFileTransmission(control, payload, false);
    case 't':
        return kittyReadFileTransmission(control, payload, true);
    case 's':
        return kittyReadSharedMemoryTransmission(control, payload);
    default:
        return std::unexpected("ENOTSUP: unsupported transmission");
    }
}

// The steps undo the sender's in reverse: base64 first, then compression, then the image format.
// Each takes over the previous result, and a failure in any of them yields an empty optional,
// leaving the wording of the error to the caller.
std::optional<KittyGraphicsPayload> Terminal::kittyDecodeDirectPayload(
    const KittyGraphicsControl& control, std::span<const std::uint8_t> payload)
{
    if (payload.empty())
        return std::nullopt;
    auto bytes = kittyDecodeBase64(payload);
    if (!bytes)
        return std::nullopt;
    auto inflated = kittyDecompress(std::move(*bytes), control.compression);
    if (!inflated)
        return std::nullopt;
    return kittyDecodeImageData(control, std::move(*inflated));
}

// Here the payload is a base64 path and the image data comes from the file, so compression applies
// to the file's contents and not to the path.
std::expected<KittyGraphicsPayload, std::string> Terminal::kittyReadFileTransmission(
    const KittyGraphicsControl& control, std::span<const std::uint8_t> payload, bool temporary)
{
    const auto path = kittyDecodeBase64(payload);
    if (!path || path->empty())
        return std::unexpected("EINVAL: bad payload");
    if (hasZeroByte(*path) || !isUtf8(*path))
        return std::unexpected("EINVAL: bad path");
    // The directory checks below and the read all use this resolved string, not the one that was
    // sent, so what is judged is also what gets opened.
    const auto resolved = kittyMediaAccess->resolvePath(std::string(path->begin(), path->end()));
    if (!resolved)
        return std::unexpected("EINVAL: bad path");
    // Kernel and device trees are refused, apart from shared memory under /dev: "/dev/shm/a"
    // passes, while "/dev/null" does not.
    if (startsWithComponents(*resolved, "/proc") || startsWithComponents(*resolved, "/sys")
        || (startsWithComponents(*resolved, "/dev") && !startsWithComponents(*resolved, "/dev/shm")))
        return std::unexpected("EINVAL: bad path");
    // A temporary file has to meet two conditions: it lies below an accepted directory and its
    // path contains the marker text. Plain files skip this test.
    if (temporary && (!kittyIsAllowedTemporaryPath(*resolved) || resolved->find("tty-graphics-protocol") == std::string::npos))
        return std::unexpected("EINVAL: bad temp path");
    auto bytes = kittyMediaAccess->readFile(*resolved, control.dataOffset, control.dataSize, temporary);
    if (!bytes)
        return std::unexpected("EINVAL: bad payload");
    auto inflated = kittyDecompress(std::move(*bytes), control.compression);
    if (!inflated)
        return std::unexpected("EINVAL: bad payload");
    if (auto decoded = kittyDecodeImageData(control, std::move(*inflated)))
        return std::move(*decoded);
    return std::unexpected("EINVAL: bad payload");
}

// The payload is the base64 name of a shared memory object. For raw pixels the byte count follows
// from the dimensions and is handed to the reader along with the requested offset and size.
std::expected<KittyGraphicsPayload, std::string> Terminal::kittyReadSharedMemoryTransmission(
    const KittyGraphicsControl& control, std::span<const std::uint8_t> payload)
{
    const auto name = kittyDecodeBase64(payload);
    if (!name || name->empty() || hasZeroByte(*name) || !isUtf8(*name))
        return std::unexpected("EINVAL: bad payload");
    std::optional<std::int64_t> expected;
    // Dimensions are range-checked before they are multiplied, which keeps the product bounded. A
    // 10 by 5 image needs 200 bytes in format 32 and 150 in format 24.
    const bool sized = control.width >= 1 && control.width <= kittyMaxPixels && control.height >= 1 && control.height <= kittyMaxPixels;
    if (sized && control.format == 32)
        expected = control.width * control.height * 4;
    else if (sized && control.format == 24)
        expected = control.width * control.height * 3;
    // Format 100 may go on without a computed size; any other format must have produced one, so
    // missing dimensions or an unknown format end here.
    if (control.format != 100 && !expected)
        return std::unexpected("EINVAL: bad payload");
    auto bytes = kittyMediaAccess->readSharedMemory(std::string(name->begin(), name->end()), expected, control.dataOffset, control.dataSize);
    if (!bytes)
        return std::unexpected("EINVAL: bad payload");
    auto inflated = kittyDecompress(std::move(*bytes), control.compression);
    if (!inflated)
        return std::unexpected("EINVAL: bad payload");
    if (auto decoded = kittyDecodeImageData(control, std::move(*inflated)))
        return std::move(*decoded);
    return std::unexpected("EINVAL: bad payload");
}

// Accepts paths strictly below the two fixed directories or below one that the media access object
// lists. It expects the resolved path, since it compares text only and doesn't look at the file
// system.
bool Terminal::kittyIsAllowedTemporaryPath(const std::string& resolvedPath)
{
    if (startsWithComponents(resolvedPath, "/tmp") || startsWithComponents(resolvedPath, "/dev/shm"))
        return true;
    for (const std::string& directory : kittyMediaAccess->temporaryDirectories()) {
        if (startsWithComponents(resolvedPath, directory))
            return true;
    }
    return false;
}

} // namespace Marrowick
