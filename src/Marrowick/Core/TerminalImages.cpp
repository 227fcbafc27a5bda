// Line images: attaching the stripes of a placed picture, their memory budget, and clearing
// images and kitty placements when screens switch or reset.
#include "Marrowick/Core/SixelDcsHandler.h"
#include "Marrowick/Core/Terminal.h"

#include <algorithm>

namespace Marrowick {

// Walks both screens, not just the one showing, so a later switch doesn't bring an old picture
// back. Kitty state goes as well; otherwise records would outlive the stripes they describe.
void Terminal::clearAllImages()
{
    for (Buffer* buffer : { normalBuffer_.get(), altBuffer_.get() }) {
        if (!buffer->hasLinesWithImages())
            continue;
        for (std::int64_t i = 0; i < buffer->lines().count(); ++i)
            buffer->clearImages(i);
    }
    kittyGraphicsState.clearAll();
    Buffer& active = *buffer_;
    markRowsDirty(active.scrollTop(), active.scrollBottom());
}

// Works in two sweeps, since a placement can be known from its stripes in the lines, from its
// record, or from both. The first strips the kitty cells of this buffer and collects their keys;
// the second drops the records filed under this screen. Images are freed last, once neither sweep
// can still count as a reference.
void Terminal::clearKittyPlacements(Buffer& buffer, bool alternate)
{
    const auto fromLines = removeKittyCells(buffer, 0, buffer.lines().count() - 1, [](const KittyPlacementImage&) { return true; });
    const auto fromRecords = removeKittyPlacementRecords(
        [alternate](const KittyPlacementRecord& record) { return record.isAlternateBuffer == alternate; });
    // Keys that had a record but no stripe in this buffer. If the lines gave {A, B} and the
    // records {B, C}, only C is left to look up by key.
    std::unordered_set<KittyPlacementKey> rest;
    for (const auto& key : fromRecords) {
        if (!fromLines.contains(key))
            rest.insert(key);
    }
    removeKittyCellsForKeys(rest);
    freeUnreferencedKittyImages();
}

std::int64_t Terminal::imageBudgetBytes() const
{
    return kittyImageCacheLimit();
}

// Lays the picture down one stripe per row, with a line feed after each, so a tall picture scrolls
// the screen as text would. Without a context the cursor simply stays in its starting column below
// the last stripe.
void Terminal::attachImageRows(std::int64_t rows, std::int64_t cols,
    const std::function<std::shared_ptr<KittyPlacementImage>(std::int64_t row)>& makeStripe)
{
    Buffer& buffer = *buffer_;
    const std::optional<KittyPlacementContext> context = kittyPlacementContext;
    const std::int64_t x0 = buffer.x();
    const std::int64_t r0 = buffer.y() + buffer.yBase();
    // An entry needs both ids, as they form its key. Placing the same pair again overwrites the
    // earlier entry.
    if (context && context->imageId && context->placementId) {
        KittyPlacementRecord record;
        record.imageId = *context->imageId;
        record.placementId = *context->placementId;
        record.parentImageId = context->parentImageId;
        record.parentPlacementId = context->parentPlacementId;
        record.parentOffsetH = context->parentOffsetH;
        record.parentOffsetV = context->parentOffsetV;
        record.pixelOffsetX = context->pixelOffsetX;
        record.pixelOffsetY = context->pixelOffsetY;
        record.col = x0;
        record.row = r0;
        record.cols = cols;
        record.rows = rows;
        record.zIndex = context->zIndex;
        record.isAlternateBuffer = isAlternateBufferActive();
        kittyGraphicsState.placementsByKey[record.key()] = record;
    }
    bool scrolled = false;
    for (std::int64_t i = 0; i < rows; ++i) {
        std::shared_ptr<KittyPlacementImage> stripe = makeStripe(i);
        // A missing stripe skips the line feed too, so it takes up no row.
        if (!stripe)
            continue;
        stripe->setCol(x0);
        if (context) {
            stripe->kittyIsKitty = true;
            stripe->kittyImageId = context->imageId;
            stripe->kittyImageNumber = context->imageNumber;
            stripe->kittyPlacementId = context->placementId;
            stripe->kittyZIndex = context->zIndex;
            stripe->kittyCol = x0;
            stripe->kittyRow = r0;
            stripe->kittyCols = cols;
            stripe->kittyRows = rows;
            stripe->kittyPixelOffsetX = context->pixelOffsetX;
            stripe->kittyPixelOffsetY = context->pixelOffsetY;
        }
        // The row is worked out anew on each pass, because the line feed below may have moved the
        // cursor or the buffer's base.
        buffer.attachImage(std::move(stripe), buffer.y() + buffer.yBase());
        extendRefreshRange(buffer.y());
        const std::int64_t savedX = buffer.x();
        const std::int64_t yBase = buffer.yBase();
        const std::int64_t linesTop = buffer.linesTop;
        lineFeed();
        buffer.setX(savedX);
        // Once lines have shifted, the single rows marked so far no longer cover what changed, so
        // the whole screen is redrawn after the loop.
        if (buffer.yBase() != yBase || buffer.linesTop != linesTop)
            scrolled = true;
    }
    if (scrolled)
        refreshAll();
    if (context && context->cursorPolicy == 0 && !context->isRelative) {
        buffer.setX(x0 + std::max<std::int64_t>(cols, 1));
        buffer.setY(r0 + std::max<std::int64_t>(rows, 1) - buffer.yBase());
        clampCursor(true);
    }
    // Runs after the last stripe is attached, so the new picture counts towards the total and can
    // itself lose stripes.
    enforceLineImageBudget();
}

void Terminal::enforceLineImageBudget()
{
    const std::int64_t budget = imageBudgetBytes();
    auto bytesOf = [](const BufferLine& line) {
        std::int64_t bytes = 0;
        if (line.images) {
            for (const auto& image : *line.images) {
                if (const KittyPlacementImage* placed = image->placementImage())
                    bytes += placed->byteCount();
            }
        }
        return bytes;
    };
    std::int64_t total = 0;
    for (const Buffer* buffer : { normalBuffer_.get(), altBuffer_.get() }) {
        if (!buffer->hasLinesWithImages())
            continue;
        for (std::int64_t i = 0; i < buffer->lines().count(); ++i)
            total += bytesOf(buffer->lines().read(i));
    }
    if (total <= budget)
        return;
    // The oldest lines give theirs up first: the normal screen's scrollback, then its screen,
    // then the other screen.
    for (Buffer* buffer : { normalBuffer_.get(), altBuffer_.get() }) {
        // Stops as soon as the total fits, so a picture may lose its upper stripes and keep the
        // lower ones.
        for (std::int64_t i = 0; i < buffer->lines().count() && total > budget; ++i) {
            const std::int64_t bytes = bytesOf(buffer->lines().read(i));
            if (bytes == 0)
                continue;
            buffer->clearImages(i);
            total -= bytes;
            if (buffer == buffer_) {
                const std::int64_t screenRow = i - buffer->yBase();
                if (screenRow >= 0 && screenRow < rows_)
                    extendRefreshRange(screenRow);
            }
        }
    }
}

std::unique_ptr<DcsHandler> Terminal::makeSixelDcsHandler()
{
    return std::make_unique<SixelDcsHandler>(*this);
}

} // namespace Marrowick
