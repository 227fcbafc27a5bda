// Kitty placements: showing a stored image at the cursor, beside a parent placement or as a
// virtual placement for Unicode placeholders, and keeping the records current as lines scroll.
#include "Marrowick/Core/KittyImageCodec.h"
#include "Marrowick/Core/Terminal.h"

#include <algorithm>
#include <cmath>

namespace Marrowick {

namespace {

// A placement's size in cells as far as the cursor goes: program values beyond it change
// nothing on any screen, and keep the arithmetic far from overflow.
constexpr std::int64_t maxCellSpan = 100000;

// Tests the half-open span from start, with a count below 1 taken as 1. With start 5 and count 3
// it holds 5, 6 and 7; with count 0 it holds 5 alone, so a placement recorded without a size can
// still be hit at its corner.
bool covers(std::int64_t start, std::int64_t count, std::int64_t value)
{
    return value >= start && value - start < std::max<std::int64_t>(count, 1);
}

} // namespace

// Returns false only after an error reply has been sent. A virtual placement is just recorded. For
// any other, the request is left in kittyPlacementContext while the delegate creates the image at
// the cursor, and the cursor is then restored or moved past the picture. The order matters: the
// parent and the crop are checked before an earlier placement with the same ids is removed, so
// those errors leave it standing.
bool Terminal::placeKittyImage(const KittyGraphicsPayload& payload, const KittyGraphicsControl& control,
    std::optional<std::uint32_t> imageId, std::optional<std::uint32_t> imageNumber)
{
    KittyGraphicsState& state = kittyGraphicsState;
    Buffer& buffer = *buffer_;
    const bool alternate = isAlternateBufferActive();

    if (control.unicodePlaceholder == 1) {
        // One parent id is enough to refuse a virtual placement, while resolveKittyParent needs
        // both before it treats a placement as relative.
        if (control.parentImageId || control.parentPlacementId) {
            sendKittyError(control, "EINVAL: virtual placement cannot refer to parent");
            return false;
        }
        // Without an image id there is no key to store a record under, so the request ends here
        // with nothing recorded and no error.
        if (!imageId)
            return true;
        std::uint32_t placementId = 0;
        if (control.placementId) {
            placementId = *control.placementId;
        } else {
            // Zero is never handed out. A counter at 0 gives 1 and leaves 2 behind; after the
            // largest 32-bit id the sum wraps to 0, and the next request starts at 1 again.
            placementId = state.nextPlacementId == 0 ? 1 : state.nextPlacementId;
            state.nextPlacementId = placementId + 1;
        }
        // A placement with the same two ids is replaced: its cells leave both buffers and its
        // record goes before the new one is written.
        removeKittyPlacement(*imageId, placementId);
        KittyPlacementRecord record;
        record.imageId = *imageId;
        record.placementId = placementId;
        record.col = buffer.x();
        // Rows in records count from the top of the buffer, not the screen: y 3 with yBase 100 is
        // stored as 103. The delete functions compare against the same numbering.
        record.row = buffer.y() + buffer.yBase();
        // A 0 is kept when the program gave no size; covers later counts it as one cell.
        record.cols = std::clamp<std::int64_t>(control.columns, 0, maxCellSpan);
        record.rows = std::clamp<std::int64_t>(control.rows, 0, maxCellSpan);
        record.pixelOffsetX = std::max<std::int64_t>(control.pixelOffsetX, 0);
        record.pixelOffsetY = std::max<std::int64_t>(control.pixelOffsetY, 0);
        if (record.pixelOffsetX > 0 || record.pixelOffsetY > 0) {
            // An offset must stay inside the first cell: with cells 8 pixels wide, 20 becomes 7.
            // When no cell size can be had, the value stays as the program gave it.
            if (const auto cell = tdel_ ? tdel_->cellSizeInPixels(*this) : std::nullopt) {
                record.pixelOffsetX = std::min(record.pixelOffsetX, std::max<std::int64_t>(cell->width - 1, 0));
                record.pixelOffsetY = std::min(record.pixelOffsetY, std::max<std::int64_t>(cell->height - 1, 0));
            }
        }
        record.zIndex = control.zIndex;
        record.isVirtual = true;
        record.isAlternateBuffer = alternate;
        state.placementsByKey[record.key()] = record;
        // Placeholder cells already on the screen may now show this placement.
        refreshAll();
        return true;
    }

    // With both columns and rows given the picture is stretched to that box. With one or neither,
    // its proportions decide the rest.
    const bool preserveAspectRatio = !(control.columns != 0 && control.rows != 0);
    const bool cropRequested = control.cropX != 0 || control.cropY != 0 || control.cropWidth != 0 || control.cropHeight != 0;

    // The three outcomes are an error, no parent at all (column and row unset), or a target cell
    // in buffer rows with the offsets already added.
    const KittyParent parent = resolveKittyParent(control);
    if (parent.error) {
        sendKittyError(control, *parent.error);
        return false;
    }

    // The picture to show: the payload, or a cropped copy of its pixels.
    std::optional<KittyGraphicsPayload> cropped;
    if (cropRequested) {
        KittyRgbaImage source;
        if (payload.kind == KittyGraphicsPayload::Kind::png) {
            // Cropping works on pixels, so a PNG has to be decoded first, and the cropped result
            // goes on as raw RGBA.
            auto decoded = kittyPayloadRGBA(payload.bytes);
            if (!decoded) {
                sendKittyError(control, "ENOTSUP: cannot crop png");
                return false;
            }
            source = std::move(*decoded);
        } else {
            source = KittyRgbaImage { payload.bytes, payload.width, payload.height };
        }
        // The corner is clamped into the picture. A corner at or past the right or bottom edge
        // leaves nothing to show and ends in the bad crop error below.
        const std::int64_t x0 = std::clamp<std::int64_t>(control.cropX, 0, source.width);
        const std::int64_t y0 = std::clamp<std::int64_t>(control.cropY, 0, source.height);
        // The requested size counts only if it fits; otherwise the crop runs to the edge. In a
        // source 100 wide with cropX 30, a cropWidth of 50 gives 50, while 0 or 90 gives 70.
        const std::int64_t width = control.cropWidth >= 1 && control.cropWidth <= source.width - x0 ? control.cropWidth : source.width - x0;
        const std::int64_t height = control.cropHeight >= 1 && control.cropHeight <= source.height - y0 ? control.cropHeight : source.height - y0;
        if (width < 1 || height < 1) {
            sendKittyError(control, "EINVAL: bad crop");
            return false;
        }
        // The crop turned out to be the whole picture, so the bytes are moved instead of copied
        // row by row.
        if (control.cropX < 1 && control.cropY < 1 && width == source.width && height == source.height) {
            cropped = KittyGraphicsPayload::rgba(std::move(source.bytes), source.width, source.height);
        } else {
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width * height * 4));
            for (std::int64_t i = 0; i < height; ++i) {
                // Four bytes per pixel, rows without padding. With a source 10 wide, x0 2 and y0
                // 3, the first copied row begins at byte (3 * 10 + 2) * 4 = 128. This relies on
                // the source holding width * height * 4 bytes.
                const auto from = source.bytes.begin() + ((y0 + i) * source.width + x0) * 4;
                std::copy(from, from + width * 4, bytes.begin() + i * width * 4);
            }
            cropped = KittyGraphicsPayload::rgba(std::move(bytes), width, height);
        }
    }
    // Refers into cropped when there is one, so cropped must not be reset or reassigned while
    // shown is in use.
    const KittyGraphicsPayload& shown = cropped ? *cropped : payload;

    std::int64_t offsetX = std::max<std::int64_t>(control.pixelOffsetX, 0);
    std::int64_t offsetY = std::max<std::int64_t>(control.pixelOffsetY, 0);
    if ((offsetX > 0 || offsetY > 0) && tdel_) {
        if (const auto cell = tdel_->cellSizeInPixels(*this)) {
            offsetX = std::min(offsetX, std::max<std::int64_t>(cell->width - 1, 0));
            offsetY = std::min(offsetY, std::max<std::int64_t>(cell->height - 1, 0));
        }
    }

    KittyPlacementContext context;
    // The id passed by the caller wins; the one in the control data is only the fallback.
    context.imageId = imageId ? imageId : control.imageId;
    context.imageNumber = imageNumber ? imageNumber : control.imageNumber;
    context.placementId = control.placementId;
    context.parentImageId = control.parentImageId;
    context.parentPlacementId = control.parentPlacementId;
    context.parentOffsetH = control.offsetH;
    context.parentOffsetV = control.offsetV;
    context.zIndex = control.zIndex;
    context.widthRequest = control.columns >= 1 ? ImageSizeRequest::cells(control.columns) : ImageSizeRequest::automatic();
    context.heightRequest = control.rows >= 1 ? ImageSizeRequest::cells(control.rows) : ImageSizeRequest::automatic();
    context.preserveAspectRatio = preserveAspectRatio;
    context.cursorPolicy = control.cursorPolicy;
    context.isRelative = parent.hasParent;
    context.pixelOffsetX = offsetX;
    context.pixelOffsetY = offsetY;
    // Must be set before the delegate is called and cleared on every way out from here on, or a
    // later image would be taken for part of this placement.
    kittyPlacementContext = context;

    // Saved before a parent can move the cursor, so that a relative placement or cursor policy 1
    // can put it back.
    const std::int64_t savedX = buffer.x();
    const std::int64_t savedY = buffer.y();
    // Only a request that names its placement replaces an earlier one.
    if (control.placementId && imageId)
        removeKittyPlacement(*imageId, *control.placementId);

    if (parent.column && parent.row) {
        // The parent's row counts from the top of the buffer. With yBase 100 and 24 rows, row 130
        // becomes screen row 30 and is refused; the column is merely clamped to the screen.
        const std::int64_t screenRow = *parent.row - buffer.yBase();
        if (screenRow < 0 || screenRow >= rows_) {
            sendKittyError(control, "EINVAL: placement out of range");
            kittyPlacementContext.reset();
            return false;
        }
        buffer.setY(screenRow);
        buffer.setX(std::clamp<std::int64_t>(*parent.column, 0, cols_ - 1));
    }
    // Taken after the move to the parent and before the delegate runs, so the final cursor
    // position is reckoned from the picture's own corner, whatever the delegate does to the
    // cursor. The row is kept in buffer terms because yBase may change in between.
    const std::int64_t x0 = buffer.x();
    const std::int64_t top = buffer.y() + buffer.yBase();

    if (tdel_) {
        if (shown.kind == KittyGraphicsPayload::Kind::png) {
            tdel_->createImage(*this, shown.bytes, context.widthRequest, context.heightRequest, preserveAspectRatio);
        } else {
            // The delegate gets its own copy of the pixels, so the payload keeps its bytes. This
            // call carries no size requests; those are in kittyPlacementContext.
            std::vector<std::uint8_t> bytes = shown.bytes;
            tdel_->createImageFromBitmap(*this, bytes, shown.width, shown.height);
        }
    }

    // The cursor after the picture.
    if (control.cursorPolicy == 1 || parent.hasParent) {
        buffer.setX(savedX);
        buffer.setY(savedY);
    } else {
        std::optional<std::int64_t> cellColumns;
        std::optional<std::int64_t> cellRows;
        std::int64_t cellWidth = 0;
        std::int64_t cellHeight = 0;
        if (const auto cell = tdel_ ? tdel_->cellSizeInPixels(*this) : std::nullopt) {
            cellWidth = cell->width;
            cellHeight = cell->height;
        }
        // With both sizes given, the span in cells is known without a cell size or the picture's
        // dimensions.
        if (control.columns >= 1 && control.rows >= 1) {
            cellColumns = std::min(control.columns, maxCellSpan);
            cellRows = std::min(control.rows, maxCellSpan);
        } else if (cellWidth > 0 && cellHeight > 0) {
            std::optional<KittyPixelSize> size;
            if (shown.kind == KittyGraphicsPayload::Kind::rgba)
                size = KittyPixelSize { shown.width, shown.height };
            else
                size = kittyPayloadPixelSize(shown.bytes);
            if (size && size->width >= 1 && size->height >= 1) {
                // The missing side follows from the given one. A 200 by 100 picture asked for at
                // 10 columns, with cells of 10 by 20 pixels, is 100 pixels wide and so 50 high,
                // which takes 3 rows.
                const double aspect = static_cast<double>(size->width) / static_cast<double>(size->height);
                double width = control.columns >= 1 ? static_cast<double>(control.columns) * static_cast<double>(cellWidth) : static_cast<double>(size->width);
                double height = control.rows >= 1 ? static_cast<double>(control.rows) * static_cast<double>(cellHeight) : static_cast<double>(size->height);
                if (control.rows >= 1 && control.columns < 1)
                    width = height * aspect;
                else if (control.columns >= 1 && control.rows < 1)
                    height = width / aspect;
                auto span = [](double extent, double cell) {
                    // The limit is applied while the value is still a double, because converting
                    // one too large for the integer type is undefined. Part of a cell counts as a
                    // whole one, and the result is at least 1.
                    return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::min(std::ceil(extent / cell), double(maxCellSpan))), 1, maxCellSpan);
                };
                // The offset pushes the picture to the right and down, so it takes up cells too: 5
                // pixels of offset and 100 of width need 11 columns of 10 pixels.
                cellColumns = span(static_cast<double>(offsetX) + width, static_cast<double>(cellWidth));
                cellRows = span(static_cast<double>(offsetY) + height, static_cast<double>(cellHeight));
            }
        }
        if (cellColumns && cellRows) {
            const auto again = tdel_ ? tdel_->cellSizeInPixels(*this) : std::nullopt;
            if (again) {
                buffer.setX(x0 + *cellColumns);
                // Uses yBase as it is now, so lines scrolled while the image was created are
                // accounted for.
                buffer.setY(top + *cellRows - buffer.yBase());
            } else {
                buffer.setX(x0);
                // Without a cell size the cursor goes back to the top row of the picture and steps
                // down line by line, letting the screen scroll where needed.
                buffer.setY(top - buffer.yBase());
                // Past a screenful, further line feeds only push more blank lines out.
                for (std::int64_t i = 0; i < std::min(*cellRows, rows_); ++i)
                    index();
                buffer.setX(x0 + *cellColumns);
            }
            // Either way the column or row may now lie past the edge of the screen, for example
            // when the picture reaches the last column.
            clampCursor(true);
        }
    }
    kittyPlacementContext.reset();
    return true;
}

// Clears both buffers, since the key alone does not tell which one holds the cells. It does not
// repaint placeholder cells; the virtual branch of placeKittyImage calls refreshAll itself.
void Terminal::removeKittyPlacement(std::uint32_t imageId, std::uint32_t placementId)
{
    const KittyPlacementKey key { imageId, placementId };
    auto matching = [&](const KittyPlacementImage& image) { return image.kittyKey() == key; };
    removeKittyCells(*normalBuffer_, 0, normalBuffer_->lines().count() - 1, matching);
    removeKittyCells(*altBuffer_, 0, altBuffer_->lines().count() - 1, matching);
    kittyGraphicsState.placementsByKey.erase(key);
}

// An empty result means the placement is not relative, which is also the answer when just one of
// the two parent ids is given. A parent that is missing, belongs to the other buffer, or whose own
// chain cannot be resolved yields an error text for the caller to send.
Terminal::KittyParent Terminal::resolveKittyParent(const KittyGraphicsControl& control)
{
    if (!control.parentImageId || !control.parentPlacementId)
        return {};
    const KittyPlacementKey key { *control.parentImageId, *control.parentPlacementId };
    const auto found = kittyGraphicsState.placementsByKey.find(key);
    if (found == kittyGraphicsState.placementsByKey.end())
        return { .error = "ENOPARENT: parent placement not found" };
    if (found->second.isAlternateBuffer != isAlternateBufferActive())
        return { .error = "ENOPARENT: parent placement not in current buffer" };
    // The position is worked out afresh from the cells on the lines, because the row in a record
    // may be out of date after scrolling.
    const KittyPositions positions = kittyPlacementPositions(*buffer_);
    KittyPositions memo;
    std::unordered_set<KittyPlacementKey> visiting;
    const auto position = resolveKittyPlacementPosition(key, positions, memo, visiting);
    if (!position)
        return { .error = "ENOPARENT: parent placement not found" };
    return { position->column + control.offsetH, position->row + control.offsetV, true, std::nullopt };
}

// Maps each placement to the topmost line that holds one of its cells.
Terminal::KittyPositions Terminal::kittyPlacementPositions(const Buffer& buffer) const
{
    KittyPositions positions;
    if (!buffer.hasLinesWithImages())
        return positions;
    const CircularBufferLineList& lines = buffer.lines();
    // Only lines with images matter, and the buffer counts them: the walk ends at the last one.
    std::int64_t left = buffer.linesWithImagesCount();
    for (std::int64_t i = 0; i < lines.count() && left > 0; ++i) {
        const BufferLine& line = lines.read(i);
        if (!line.images)
            continue;
        --left;
        for (const auto& image : *line.images) {
            const KittyPlacementImage* placed = image->placementImage();
            if (!placed || !placed->kittyIsKitty)
                continue;
            if (const auto key = placed->kittyKey())
                positions.try_emplace(*key, KittyPosition { i, placed->col() });
        }
    }
    return positions;
}

// Follows the chain of parents up to a placement without one, then adds the offsets on the way
// back. Gives nothing if a link is missing, lies in the inactive buffer or leads back to itself.
// The positions passed in must come from the active buffer.
std::optional<Terminal::KittyPosition> Terminal::resolveKittyPlacementPosition(const KittyPlacementKey& key,
    const KittyPositions& positions, KittyPositions& memo, std::unordered_set<KittyPlacementKey>& visiting) const
{
    if (const auto known = memo.find(key); known != memo.end())
        return known->second;
    const auto found = kittyGraphicsState.placementsByKey.find(key);
    if (found == kittyGraphicsState.placementsByKey.end() || found->second.isAlternateBuffer != isAlternateBufferActive())
        return std::nullopt;
    // The key is already on the path being followed: if A hangs on B and B on A, the second visit
    // to A stops the recursion and the whole chain fails.
    if (!visiting.insert(key).second)
        return std::nullopt;
    const KittyPlacementRecord& record = found->second;
    KittyPosition position { record.row, record.col };
    // A virtual placement has no cells of its own to be found by, so its record is the only
    // source.
    if (!record.isVirtual) {
        if (const auto cells = positions.find(key); cells != positions.end())
            position = cells->second;
    }
    if (record.parentImageId && record.parentPlacementId) {
        const auto parent = resolveKittyPlacementPosition({ *record.parentImageId, *record.parentPlacementId }, positions, memo, visiting);
        if (!parent) {
            visiting.erase(key);
            return std::nullopt;
        }
        // A child's own cells do not count, only its parent's place: a parent at row 10, column 4
        // with offsets V 2 and H -1 puts the child at row 12, column 3.
        position = { parent->row + record.parentOffsetV, parent->column + record.parentOffsetH };
    }
    // visiting holds only the current path, so the key is taken out again on success and failure
    // alike; otherwise a second child of the same parent would look like a loop.
    visiting.erase(key);
    memo[key] = position;
    return position;
}

// Works in two passes. Records of placements with cells first take over the position of those
// cells; then placements with a parent are resolved against it, and their cells are moved if they
// are no longer at the right offset.
void Terminal::syncKittyPlacementsAfterScroll()
{
    KittyGraphicsState& state = kittyGraphicsState;
    if (state.placementsByKey.empty())
        return;
    const bool alternate = isAlternateBufferActive();
    // Records of this screen that follow cells or parents; without any, nothing moves.
    const bool anyToFollow = std::any_of(state.placementsByKey.begin(), state.placementsByKey.end(), [&](const auto& entry) {
        const KittyPlacementRecord& record = entry.second;
        return record.isAlternateBuffer == alternate && (!record.isVirtual || (record.parentImageId && record.parentPlacementId));
    });
    if (!anyToFollow)
        return;
    // Taken once, before anything moves. Entries of children go stale as their cells move, but
    // resolving a child never rests on them, since its position comes from the parent chain.
    const KittyPositions positions = kittyPlacementPositions(*buffer_);
    for (auto& [key, record] : state.placementsByKey) {
        if (record.isVirtual || record.isAlternateBuffer != alternate)
            continue;
        if (const auto found = positions.find(key); found != positions.end()) {
            record.row = found->second.row;
            record.col = found->second.column;
        }
    }
    KittyPositions memo;
    std::unordered_set<KittyPlacementKey> visiting;
    std::vector<KittyPlacementKey> children;
    for (const auto& [key, record] : state.placementsByKey) {
        // The keys are gathered first, so the loop that changes records and lines does not depend
        // on iterating the map. The memo is shared, so a common ancestor is resolved once.
        if (record.parentImageId && record.parentPlacementId && record.isAlternateBuffer == alternate)
            children.push_back(key);
    }
    for (const KittyPlacementKey& key : children) {
        const auto resolved = resolveKittyPlacementPosition(key, positions, memo, visiting);
        // A child whose chain is broken stays where it is, record and cells.
        if (!resolved)
            continue;
        KittyPlacementRecord& record = state.placementsByKey.at(key);
        if (!record.isVirtual) {
            KittyPosition present { record.row, record.col };
            if (const auto found = positions.find(key); found != positions.end())
                present = found->second;
            // The cells shift by the difference in rows: a picture now at row 40 that belongs at
            // 37 gets a delta of -3, and each of its lines moves by that much.
            if (present != *resolved)
                moveKittyCells(*buffer_, key, resolved->row - present.row, resolved->row, resolved->column);
        }
        record.row = resolved->row;
        record.col = resolved->column;
    }
}

// Takes all cells of the placement out before putting any back. Attaching during the walk would
// let a cell moved downward be met and moved again. rowDelta shifts each cell's line, while row is
// the top of the whole picture and is written to every cell.
void Terminal::moveKittyCells(Buffer& buffer, const KittyPlacementKey& key, std::int64_t rowDelta, std::int64_t row, std::int64_t column)
{
    struct Taken {
        std::shared_ptr<TerminalImage> image;
        std::int64_t line;
    };
    std::vector<Taken> taken;
    CircularBufferLineList& lines = buffer.lines();
    for (std::int64_t i = 0; i < lines.count(); ++i) {
        const BufferLine& line = lines.read(i);
        if (!line.images)
            continue;
        for (const auto& image : *line.images) {
            const KittyPlacementImage* placed = image->placementImage();
            // The shared pointer is stored before filterImages drops the image from its line,
            // which keeps it alive until it is attached again.
            if (placed && placed->kittyIsKitty && placed->kittyKey() == key)
                taken.push_back({ image, i + rowDelta });
        }
        buffer.filterImages(i, [&](const std::shared_ptr<TerminalImage>& image) {
            const KittyPlacementImage* placed = image->placementImage();
            // The filter returns true for images that stay on the line.
            return !(placed && placed->kittyIsKitty && placed->kittyKey() == key);
        });
    }
    for (Taken& cell : taken) {
        // Cells that would land above or below the buffer are not attached again, so that part of
        // the picture is gone.
        if (cell.line < 0 || cell.line >= lines.count())
            continue;
        KittyPlacementImage* placed = cell.image->placementImage();
        placed->setCol(column);
        placed->kittyCol = column;
        placed->kittyRow = row;
        buffer.attachImage(std::move(cell.image), cell.line);
    }
}

// Returns the keys of what it removed, so callers can tell which records still need a sweep for
// cells. A matching image without a complete key is removed too but cannot be reported.
std::unordered_set<KittyPlacementKey> Terminal::removeKittyCells(
    Buffer& buffer, std::int64_t first, std::int64_t last, const KittyCellPredicate& matching)
{
    std::unordered_set<KittyPlacementKey> keys;
    if (!buffer.hasLinesWithImages())
        return keys;
    // Callers may pass any range; for an empty buffer last becomes -1 and the loop does not run.
    first = std::max<std::int64_t>(first, 0);
    last = std::min(last, buffer.lines().count() - 1);
    std::optional<std::int64_t> firstChanged;
    std::int64_t lastChanged = 0;
    for (std::int64_t i = first; i <= last; ++i) {
        if (!buffer.lines().read(i).images)
            continue;
        const bool changed = buffer.filterImages(i, [&](const std::shared_ptr<TerminalImage>& image) {
            const KittyPlacementImage* placed = image->placementImage();
            if (!placed || !placed->kittyIsKitty || !matching(*placed))
                return true;
            if (const auto key = placed->kittyKey())
                keys.insert(*key);
            return false;
        });
        if (changed) {
            if (!firstChanged)
                firstChanged = i;
            lastChanged = i;
        }
    }
    if (firstChanged && &buffer == buffer_) {
        const std::int64_t yBase = buffer.yBase();
        if (lastChanged >= yBase && *firstChanged - yBase < rows_)
            markRowsDirty(std::max<std::int64_t>(0, *firstChanged - yBase), std::min(lastChanged - yBase, rows_ - 1));
    }
    return keys;
}

// ---- Deletion -----------------------------------------------------------------------------------

namespace {

// The rectangle of a cell or a record, with sizes below 1 counting as 1.
template <typename Placement>
bool rectangleHoldsCell(const Placement& placement, std::int64_t col, std::int64_t row, std::int64_t cols, std::int64_t rows,
    std::int64_t column, std::int64_t atRow)
{
    (void)placement;
    return covers(col, cols, column) && covers(row, rows, atRow);
}

} // namespace

void Terminal::deleteVisibleKittyPlacements()
{
    Buffer& buffer = *buffer_;
    const std::int64_t top = buffer.yBase();
    // The buffer may hold fewer lines than the screen has rows.
    const std::int64_t bottom = std::min(buffer.lines().count(), top + rows_) - 1;
    const auto fromLines = removeKittyCells(buffer, top, bottom, [](const KittyPlacementImage&) { return true; });
    const std::int64_t cols = cols_;
    const std::int64_t rows = rows_;
    const auto fromRecords = removeKittyPlacementRecords([&](const KittyPlacementRecord& record) {
        // The rectangle meets the screen when the screen cell nearest its top-left corner is in it.
        const std::int64_t column = std::max<std::int64_t>(record.col, 0);
        const std::int64_t line = std::max(record.row, top);
        return column <= cols - 1 && line <= top + rows - 1 && covers(record.col, record.cols, column) && covers(record.row, record.rows, line);
    });
    // Keys whose cells were not met in the first sweep get a second one over both buffers, so a
    // record does not vanish while its cells remain.
    std::unordered_set<KittyPlacementKey> rest;
    for (const auto& key : fromRecords) {
        if (!fromLines.contains(key))
            rest.insert(key);
    }
    removeKittyCellsForKeys(rest);
}

// Without a placement id, every placement of the image goes, in both buffers. Cells and records
// are matched separately because a virtual placement has only a record.
void Terminal::deleteKittyPlacements(std::uint32_t imageId, std::optional<std::uint32_t> placementId)
{
    auto cell = [&](const KittyPlacementImage& image) {
        return image.kittyImageId == imageId && (!placementId || image.kittyPlacementId == placementId);
    };
    auto fromLines = removeKittyCells(*normalBuffer_, 0, normalBuffer_->lines().count() - 1, cell);
    fromLines.merge(removeKittyCells(*altBuffer_, 0, altBuffer_->lines().count() - 1, cell));
    const auto fromRecords = removeKittyPlacementRecords([&](const KittyPlacementRecord& record) {
        return record.imageId == imageId && (!placementId || record.placementId == *placementId);
    });
    std::unordered_set<KittyPlacementKey> rest;
    for (const auto& key : fromRecords) {
        if (!fromLines.contains(key))
            rest.insert(key);
    }
    removeKittyCellsForKeys(rest);
}

// Column and row count from 1 on the screen: column 5, row 3 with yBase 100 becomes x 4, y 102. A
// z-index, if given, must match as well.
void Terminal::deleteKittyPlacementsAtCell(std::int64_t column, std::int64_t row, std::optional<std::int64_t> zIndex)
{
    Buffer& buffer = *buffer_;
    const std::int64_t x = column - 1;
    const std::int64_t y = row - 1 + buffer.yBase();
    // Each cell is tested by the rectangle of the whole picture that it carries, not by its own
    // line, so one hit removes the picture from all lines and the full buffer has to be walked.
    const auto fromLines = removeKittyCells(buffer, 0, buffer.lines().count() - 1, [&](const KittyPlacementImage& image) {
        return rectangleHoldsCell(image, image.kittyCol, image.kittyRow, image.kittyCols, image.kittyRows, x, y)
            && (!zIndex || image.kittyZIndex == *zIndex);
    });
    const auto fromRecords = removeKittyPlacementRecords([&](const KittyPlacementRecord& record) {
        return rectangleHoldsCell(record, record.col, record.row, record.cols, record.rows, x, y) && (!zIndex || record.zIndex == *zIndex);
    });
    std::unordered_set<KittyPlacementKey> rest;
    for (const auto& key : fromRecords) {
        if (!fromLines.contains(key))
            rest.insert(key);
    }
    removeKittyCellsForKeys(rest);
}

// The column counts from 1. No row limits the match, so pictures scrolled out of view go too if
// they span it.
void Terminal::deleteKittyPlacementsInColumn(std::int64_t column)
{
    Buffer& buffer = *buffer_;
    const std::int64_t x = column - 1;
    const auto fromLines = removeKittyCells(buffer, 0, buffer.lines().count() - 1,
        [&](const KittyPlacementImage& image) { return covers(image.kittyCol, image.kittyCols, x); });
    const auto fromRecords = removeKittyPlacementRecords([&](const KittyPlacementRecord& record) { return covers(record.col, record.cols, x); });
    std::unordered_set<KittyPlacementKey> rest;
    for (const auto& key : fromRecords) {
        if (!fromLines.contains(key))
            rest.insert(key);
    }
    removeKittyCellsForKeys(rest);
}

void Terminal::deleteKittyPlacementsInRow(std::int64_t row)
{
    Buffer& buffer = *buffer_;
    // Turns a screen row counted from 1 into a buffer row, the numbering used by kittyRow and by
    // the records.
    const std::int64_t y = row - 1 + buffer.yBase();
    const auto fromLines = removeKittyCells(buffer, 0, buffer.lines().count() - 1,
        [&](const KittyPlacementImage& image) { return covers(image.kittyRow, image.kittyRows, y); });
    const auto fromRecords = removeKittyPlacementRecords([&](const KittyPlacementRecord& record) { return covers(record.row, record.rows, y); });
    std::unordered_set<KittyPlacementKey> rest;
    for (const auto& key : fromRecords) {
        if (!fromLines.contains(key))
            rest.insert(key);
    }
    removeKittyCellsForKeys(rest);
}

void Terminal::deleteKittyPlacementsWithZIndex(std::int64_t zIndex)
{
    auto cell = [&](const KittyPlacementImage& image) { return image.kittyZIndex == zIndex; };
    auto fromLines = removeKittyCells(*normalBuffer_, 0, normalBuffer_->lines().count() - 1, cell);
    fromLines.merge(removeKittyCells(*altBuffer_, 0, altBuffer_->lines().count() - 1, cell));
    const auto fromRecords = removeKittyPlacementRecords([&](const KittyPlacementRecord& record) { return record.zIndex == zIndex; });
    std::unordered_set<KittyPlacementKey> rest;
    for (const auto& key : fromRecords) {
        if (!fromLines.contains(key))
            rest.insert(key);
    }
    removeKittyCellsForKeys(rest);
}

// Both ends belong to the range; if from is greater than through, nothing matches.
void Terminal::deleteKittyPlacementsInIdRange(std::uint32_t from, std::uint32_t through)
{
    auto cell = [&](const KittyPlacementImage& image) {
        return image.kittyImageId && *image.kittyImageId >= from && *image.kittyImageId <= through;
    };
    auto fromLines = removeKittyCells(*normalBuffer_, 0, normalBuffer_->lines().count() - 1, cell);
    fromLines.merge(removeKittyCells(*altBuffer_, 0, altBuffer_->lines().count() - 1, cell));
    const auto fromRecords = removeKittyPlacementRecords(
        [&](const KittyPlacementRecord& record) { return record.imageId >= from && record.imageId <= through; });
    std::unordered_set<KittyPlacementKey> rest;
    for (const auto& key : fromRecords) {
        if (!fromLines.contains(key))
            rest.insert(key);
    }
    removeKittyCellsForKeys(rest);
}

// Removes records only; cells are left to removeKittyCells and removeKittyCellsForKeys.
std::unordered_set<KittyPlacementKey> Terminal::removeKittyPlacementRecords(const std::function<bool(const KittyPlacementRecord&)>& matching)
{
    auto removed = kittyGraphicsState.removePlacementRecords(matching);
    if (!removed.empty())
        refreshAll(); // placeholder cells of those placements go blank
    return removed;
}

void Terminal::removeKittyCellsForKeys(const std::unordered_set<KittyPlacementKey>& keys)
{
    if (keys.empty())
        return;
    auto cell = [&](const KittyPlacementImage& image) {
        // An image without a complete key is never matched here.
        const auto key = image.kittyKey();
        return key && keys.contains(*key);
    };
    removeKittyCells(*normalBuffer_, 0, normalBuffer_->lines().count() - 1, cell);
    removeKittyCells(*altBuffer_, 0, altBuffer_->lines().count() - 1, cell);
}

// Looks at cells as well as records, since either may be the last thing that uses an image; a
// virtual placement, for one, is found only through its record.
std::unordered_set<std::uint32_t> Terminal::referencedKittyImageIds() const
{
    std::unordered_set<std::uint32_t> ids;
    for (const Buffer* buffer : { normalBuffer_.get(), altBuffer_.get() }) {
        if (!buffer->hasLinesWithImages())
            continue;
        const CircularBufferLineList& lines = buffer->lines();
        for (std::int64_t i = 0; i < lines.count(); ++i) {
            const BufferLine& line = lines.read(i);
            if (!line.images)
                continue;
            for (const auto& image : *line.images) {
                const KittyPlacementImage* placed = image->placementImage();
                if (placed && placed->kittyImageId)
                    ids.insert(*placed->kittyImageId);
            }
        }
    }
    for (const auto& [key, record] : kittyGraphicsState.placementsByKey)
        ids.insert(record.imageId);
    return ids;
}

// Whatever still has a cell or a record is kept, so this has an effect on an image only after its
// placements have been deleted.
void Terminal::freeUnreferencedKittyImages()
{
    kittyGraphicsState.freeUnreferencedImages(referencedKittyImageIds());
}

} // namespace Marrowick
