// The frame build: visible rows through the row cache, each row's cells, and the cursor.
#include "Marrowick/View/MetalTerminalRenderer.h"

#include "Marrowick/Core/Terminal.h"
#include "Marrowick/View/BoxDrawing.h"
#include "Marrowick/View/CaretView.h"
#include "Marrowick/View/ScrollController.h"
#include "Marrowick/View/TerminalView.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace Marrowick {

namespace {

using GpuGeometry::FloatRect;
using GpuGeometry::TexturedRect;
using RenderMode = BufferLine::RenderLineMode;

// Rounds to whole device pixels and gives the result back in view units, with a floor of 0.5. At
// scale 2 a thickness of 1.2 becomes round(2.4) / 2 = 1.0, and 0.1 rounds to 0 and is lifted to
// 0.5, one pixel, so a thin line does not vanish.
double snappedThickness(double thickness, double scale)
{
    return std::max(0.5, std::round(thickness * scale) / scale);
}

// Compares ownership, not addresses, so the weak pointer need not be locked and an expired one is
// handled too. While the cache holds the weak pointer its control block stays alive, so a new line
// at a reused address is not taken for the old one. An empty weak pointer and a null line would
// compare equal; the last test makes a null line count as changed.
bool sameLine(const std::weak_ptr<BufferLine>& held, const std::shared_ptr<BufferLine>& line)
{
    return !held.owner_before(line) && !line.owner_before(held) && line != nullptr;
}

// Uploads the records and returns the buffer, or null when there is nothing to upload or no buffer
// could be made. The caller has to move its previous buffer in: a copy left behind would raise the
// use count to 2 and rule out reuse.
template <typename Record>
std::shared_ptr<GpuBuffer> bufferOf(GpuDevice& device, const std::vector<Record>& records, std::shared_ptr<GpuBuffer> previous = {})
{
    if (records.empty())
        return nullptr;
    const std::size_t bytes = records.size() * sizeof(Record);
    std::shared_ptr<GpuBuffer> buffer;
    // Reuse needs a sole owner and enough room. A new buffer gets a quarter more than asked,
    // rounded up to a multiple of 256, so a row that grows a little still fits next time: 1000
    // bytes give (1000 + 250 + 255) / 256 * 256 = 1280.
    if (previous && previous.use_count() == 1 && previous->length() >= bytes)
        buffer = std::move(previous);
    else
        buffer = GpuBuffer::make(device, (bytes + bytes / 4 + 255) / 256 * 256);
    if (buffer)
        buffer->write(records.data(), bytes);
    return buffer;
}

// How far a row's cells reach below `bottom` and above `top` (pixels, y up); zero when they stay
// inside.
std::pair<double, double> extentBeyond(const RowDrawData& data, double bottom, double top)
{
    // Starting from the row's own edges keeps both results at zero or above. For a row from 100 to
    // 140 with a cell reaching from 96 to 142, the result is 4 below and 2 above.
    double low = bottom;
    double high = top;
    // Generic because the lists hold different record types; what they share is a position at the
    // lower corner and a size.
    const auto cells = [&](const auto& list) {
        for (const auto& cell : list) {
            low = std::min(low, static_cast<double>(cell.position[1]));
            high = std::max(high, static_cast<double>(cell.position[1] + cell.size[1]));
        }
    };
    cells(data.backgroundCells);
    cells(data.glyphCellsGray);
    cells(data.glyphCellsColor);
    cells(data.decorationCells);
    // Pictures come as vertices without a size, so their corners are measured one by one.
    for (const auto* draws : { &data.underImageDraws, &data.placeholderImageDraws, &data.overImageDraws, &data.otherImageDraws }) {
        for (const ImageDraw& draw : *draws) {
            for (const GlyphVertex& vertex : draw.vertices) {
                low = std::min(low, static_cast<double>(vertex.position[1]));
                high = std::max(high, static_cast<double>(vertex.position[1]));
            }
        }
    }
    return { bottom - low, high - top };
}

template <typename T>
void appendAll(std::vector<T>& to, const std::vector<T>& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

// Pairs a quad in pixels with its atlas region as fractions of the square atlas. A region at x 64,
// 16 wide, in an atlas of 512 runs from 0.125 to 0.15625. The size must be the one the atlas has
// when the region is valid.
TexturedRect texturedQuad(const FloatRect& quad, const AtlasRegion& region, int atlasSize)
{
    const float s = static_cast<float>(atlasSize);
    return TexturedRect { quad,
        FloatRect { { static_cast<float>(region.x) / s, static_cast<float>(region.y) / s },
            { static_cast<float>(region.x + region.width) / s, static_cast<float>(region.y + region.height) / s } } };
}

// Turns the two corners of the quad and of its texture part into the origin and size form that the
// cell lists store.
TextCell textCell(const TexturedRect& cell, const Float4& color)
{
    return TextCell { cell.quad.min, { cell.quad.max[0] - cell.quad.min[0], cell.quad.max[1] - cell.quad.min[1] },
        cell.texture.min, { cell.texture.max[0] - cell.texture.min[0], cell.texture.max[1] - cell.texture.min[1] },
        color };
}

} // namespace

// Keeps one measurement per font variant, since this is asked for on every row and for each struck
// character. The reference points into the slot, so a later call for the same variant with another
// font changes what it reads.
const MetalTerminalRenderer::FontLines& MetalTerminalRenderer::fontLines(TextAttributes::FontVariant variant, const QFont& font)
{
    auto& slot = fontLines_[static_cast<std::size_t>(variant) % fontLines_.size()];
    // A slot is measured again when its font differs, so a font change needs no separate reset
    // here. Negative leading is taken as 0, which keeps it from pulling the baseline down.
    if (!slot || !(slot->font == font)) {
        const QFontMetricsF metrics(font);
        slot = MeasuredFontLines { font,
            FontLines { metrics.underlinePos(), metrics.lineWidth(), metrics.xHeight(), metrics.descent(),
                std::max(0.0, metrics.leading()) } };
    }
    return slot->lines;
}

// Gives the first and last shown rows as absolute line indexes, both included, or nothing when no
// line is on show. Callers can rely on 0 <= first <= last < line count.
std::optional<MetalTerminalRenderer::VisibleRows> MetalTerminalRenderer::visibleRows(const Buffer& buffer)
{
    const std::int64_t n = buffer.lines().count();
    if (n <= 0)
        return std::nullopt;
    const std::int64_t first = buffer.yDisp();
    // Cut to the lines that exist: with yDisp 90, 24 rows and 100 lines, last is min(113, 99) =
    // 99.
    const std::int64_t last = std::min(buffer.yDisp() + buffer.rows() - 1, n - 1);
    if (last < first || first < 0)
        return std::nullopt;
    return VisibleRows { first, last, buffer.yDisp() };
}

// Settles first what makes cached rows stale (atlas epoch, buffering mode, signature, shown
// range), then walks the rows from the top, taking each from the cache or building it, and adds
// the cursor. If an atlas was reset on the way, the whole frame is built once more through a
// nested call.
DrawData MetalTerminalRenderer::buildDrawData(double scale)
{
    TerminalView* view = terminalView_.data();
    if (view == nullptr || view->terminal() == nullptr || !view->cellDimension())
        return {};
    // The nested call after an atlas reset skips this, so the counts and the glyph budget cover
    // both passes as one frame.
    if (!atlasResetHandled_) {
        rowsBuilt_ = 0;
        glyphTimeSpent_ = 0;
        textsPlaced_ = 0;
        frameGlyphBudget_ = view->newGlyphShare(glyphBudget_);
    }
    rowsDeferred_ = 0;
    deferredGlyphsFrame_.reset();
    // Rows built here and not drawn would be missing from the next frame's changes.
    if (!drawing_)
        lastFrame_.reset();
    // Cleared before anything in this pass can place a glyph, so that when the flag is read after
    // the cursor it speaks of this pass alone.
    atlasResetDuringBuild_ = false;
    // The atlases upload through this view's device while it builds; rows built before another
    // view of the set grew or cleared an atlas point at stale places.
    glyphs_->bindDevice(&device_);
    if (glyphsEpoch_ != glyphs_->epoch()) {
        rowCache_.clear();
        glyphsEpoch_ = glyphs_->epoch();
    }
    // Has to come before the placements are validated and the signature is made, as both read the
    // smoothing from the rasterizer.
    rasterizer_.fontSmoothing = view->fontSmoothing();
    placements_.validate(scale, rasterizer_.fontSmoothing, glyphs_->epoch());
    Terminal& terminal = *view->terminal();
    pruneKittyTextureCache();
    framePlacements_ = placeholderPlacements(terminal);
    const Buffer& buffer = terminal.displayBuffer();
    const QSizeF cell = *view->cellDimension();
    const FontLines& normal = fontLines(TextAttributes::FontVariant::normal, view->fontSet().normal);
    // The distance from a row's bottom edge up to its baseline, rounded up to a whole unit:
    // descent 3.2 and leading 0.5 give 4. It comes from the normal font, so bold and italic text
    // sits on the same baseline.
    const double baselineOffset = std::ceil(normal.descent + normal.leading);
    const auto visible = visibleRows(buffer);
    if (!visible)
        return {};

    const MetalBufferingMode mode = view->metalBufferingMode();
    if (!cacheBufferingMode_ || *cacheBufferingMode_ != mode) {
        // Going over to frame buffers frees the rows' own buffers but keeps their cells, so
        // nothing has to be shaped again. The other way round needs no step here: the row loop
        // makes buffers for cached rows that have none.
        if (mode == MetalBufferingMode::perFrameAggregated) {
            for (auto& [row, entry] : rowCache_)
                entry.buffers.reset();
        }
        cacheBufferingMode_ = mode;
    }

    const KittyGraphicsState& kitty = terminal.kittyGraphicsState;
    // Whatever a cached row's cells depend on besides its line. yDisp is part of it because cells
    // hold final pixel positions: after a scroll the same line sits elsewhere. The font size falls
    // back to points because Qt reports a pixel size of -1 for fonts set in points. The picture
    // counts and next ids stand for the picture state without comparing the pictures.
    const CacheSignature signature { scale, cell.width(), cell.height(), static_cast<double>(view->width()),
        static_cast<double>(view->height()), visible->yDisp, buffer.rows(), buffer.cols(), view->fontSet().normal,
        view->fontSet().normal.pixelSize() > 0 ? double(view->fontSet().normal.pixelSize())
                                               : view->fontSet().normal.pointSizeF(),
        view->showsAlternateScreen(),
        KittyCacheStamp { static_cast<std::int64_t>(kitty.imagesById.size()),
            static_cast<std::int64_t>(kitty.placementsByKey.size()), kitty.nextImageId, kitty.nextPlacementId,
            kitty.nextImageStamp },
        rasterizer_.fontSmoothing };
    bool signatureChanged = false;
    if (!cacheSignature_ || !(*cacheSignature_ == signature)) {
        rowCache_.clear();
        cacheSignature_ = signature;
        signatureChanged = true;
    }

    // Entries are made only for the rows shown: while those stay the same, none lies outside them.
    const std::pair shownRows { visible->first, visible->last };
    // yDisp and the row count are in the signature, so with a cache that was not cleared above the
    // range can change only through the number of lines. When lines go away, the entries past the
    // new last row are dropped here.
    if (!rowCache_.empty() && cachePrunedFor_ != shownRows)
        std::erase_if(rowCache_, [&](const auto& item) { return item.first < visible->first || item.first > visible->last; });
    cachePrunedFor_ = shownRows;

    // The rows the view marked since the last frame; taken even when every row is rebuilt.
    const auto dirty = view->takeMetalDirtyRange();
    // An empty cache counts as a full rebuild, which also covers a clear caused by a new atlas
    // epoch further up.
    const bool rebuildAll = signatureChanged || rowCache_.empty();
    // Lower above upper is an empty range: no row is forced until a dirty range says so.
    std::int64_t forcedLower = 1;
    std::int64_t forcedUpper = 0;
    if (!rebuildAll && dirty) {
        // Cut to the shown rows. Dirty 5 to 200 with rows 10 to 33 on show gives 10 to 33; dirty 0
        // to 5 gives 10 to 5, which again matches no row.
        forcedLower = std::max(dirty->start, visible->first);
        forcedUpper = std::min(dirty->end, visible->last);
    }

    // A row is built again when every row is, when the view marked it, or when its line changed.
    const auto needsBuild = [&](std::int64_t r, const std::shared_ptr<BufferLine>& line, const auto& found) {
        if (rebuildAll || (r >= forcedLower && r <= forcedUpper))
            return true;
        // The end test has to stay first, as the other two read the entry. The generation catches
        // a line edited in place, the ownership test a row that now holds another line.
        return found == rowCache_.end() || !sameLine(found->second.lineRef, line)
            || found->second.generation != (line ? line->generation() : 0);
    };
    // Stops at the first row that can be kept. With rebuildAll the loop does not run at all and
    // the answer is true.
    const bool everyRowBuilt = [&] {
        for (std::int64_t r = visible->first; r <= visible->last && !rebuildAll; ++r) {
            if (!needsBuild(r, buffer.lines().shared(r), rowCache_.find(r)))
                return false;
        }
        return true;
    }();
    // While output streams, every frame builds every row again (the screen scrolled): buffers of
    // their own would be made for rows the next frame drops, and drawn a row at a time. From the
    // second such frame running, the rows go up in the frame's own buffers, a few draws in all.
    const bool previousBuiltEveryRow = lastBuildBuiltEveryRow_;
    const bool aggregate = mode == MetalBufferingMode::perFrameAggregated || (everyRowBuilt && previousBuiltEveryRow);
    // Stored only after the old value was copied above: this frame decides with the copy, and the
    // repeat after an atlas reset puts it back.
    lastBuildBuiltEveryRow_ = everyRowBuilt;
    DrawData result;
    if (aggregate) {
        // About as many cells as the last such frame: the lists grow once, not row by row.
        result.frame.emplace();
        result.frame->backgroundCells.reserve(aggregatedSizes_[0]);
        result.frame->glyphCellsGray.reserve(aggregatedSizes_[1]);
        result.frame->glyphCellsColor.reserve(aggregatedSizes_[2]);
        result.frame->decorationCells.reserve(aggregatedSizes_[3]);
    }
    // y runs upwards in pixels, so the grid's top is the view's full height and rows go down from
    // there.
    result.gridTop = static_cast<double>(view->height()) * scale;
    result.rowHeight = cell.height() * scale;
    const double viewWidthPx = static_cast<double>(view->width()) * scale;
    // At least 1, since visibleRows returns nothing when last would be below first.
    const auto rowCount = static_cast<std::size_t>(visible->last - visible->first + 1);
    result.rows.reserve(rowCount);
    result.rowsChanged.reserve(rowCount);
    result.rowExtents.reserve(rowCount);
    for (std::int64_t r = visible->first; r <= visible->last; ++r) {
        const std::shared_ptr<BufferLine> line = buffer.lines().shared(r);
        const std::uint64_t generation = line ? line->generation() : 0;
        auto found = rowCache_.find(r);
        const bool rebuild = needsBuild(r, line, found);
        // Holds the cells when the row is built now; data then points into it, otherwise into the
        // cache entry. Both stay in place until the entry is replaced at the end of the turn.
        std::optional<RowDrawData> built;
        const RowDrawData* data = nullptr;
        // Reset for each row, because it is read after the build to decide whether this row may be
        // cached.
        rowDeferred_ = false;
        // When rebuild is false the entry is known to exist, so reading it in the second test is
        // sound. If a reset empties the cache halfway through, the rows that follow find no entry
        // and are built.
        if (rebuild || !found->second.data) {
            built = buildRowDrawData(r, buffer, visible->yDisp, cell.width(), cell.height(), baselineOffset, viewWidthPx, scale);
            ++rowsBuilt_;
            rowsDeferred_ += rowDeferred_ ? 1 : 0;
            data = &*built;
            // A glyph placed while building can reset the atlas, and the cache with it.
            found = rowCache_.find(r);
        } else {
            data = &*found->second.data;
        }
        // With a grid top of 960 and a row height of 40, the third row shown has its top at 960 -
        // 2 * 40 = 880.
        const double rowTop = result.gridTop - static_cast<double>(r - visible->first) * result.rowHeight;
        // Measured when the row is built and then kept with it. The stored value stays right as
        // long as the entry lives, because a change of position or scale clears the cache.
        const std::pair<double, double> beyond
            = built ? extentBeyond(*built, rowTop - result.rowHeight, rowTop) : found->second.extentBeyond;
        std::shared_ptr<RowDrawBuffers> madeBuffers;
        // The lower and upper edge of what the row really paints, including glyphs or pictures
        // that reach into its neighbours.
        result.rowExtents.emplace_back(rowTop - result.rowHeight - beyond.first, rowTop + beyond.second);
        if (!aggregate) {
            // A cached row can lack buffers when it was last built for a frame with shared
            // buffers. They are then made from the kept cells, without building the row.
            if (built || !found->second.buffers) {
                // The row's last buffers are written over only while no frame in flight reads them
                // and no DrawData still shares them.
                RowDrawBuffers previous;
                // Moving the buffers out empties the old entry's set. That entry is replaced or
                // erased further down in the same turn, so nothing reads the emptied set.
                if (found != rowCache_.end() && found->second.buffers && found->second.buffers.use_count() == 1
                    && fence_ == 0)
                    previous = std::move(*found->second.buffers);
                madeBuffers = std::make_shared<RowDrawBuffers>(makeRowDrawBuffers(*data, std::move(previous)));
                result.rows.push_back(madeBuffers);
            } else {
                result.rows.push_back(found->second.buffers);
            }
            // Tells whether the row's cells are new. A row that merely got buffers for unchanged
            // cells counts as unchanged.
            result.rowsChanged.push_back(built.has_value());
        } else {
            // Cached and new rows alike are copied into the frame's lists, from the top row down.
            // rows and rowsChanged stay empty in this case, while rowExtents is filled either way.
            FrameDrawData& frame = *result.frame;
            appendAll(frame.backgroundCells, data->backgroundCells);
            appendAll(frame.glyphCellsGray, data->glyphCellsGray);
            appendAll(frame.glyphCellsColor, data->glyphCellsColor);
            appendAll(frame.decorationCells, data->decorationCells);
            appendAll(frame.underImageDraws, data->underImageDraws);
            appendAll(frame.placeholderImageDraws, data->placeholderImageDraws);
            appendAll(frame.overImageDraws, data->overImageDraws);
            appendAll(frame.otherImageDraws, data->otherImageDraws);
        }
        // A row drawn without some of its glyphs is not kept: the next frame builds it again.
        if (rowDeferred_) {
            // Without an entry, needsBuild answers true for this row on the next frame, even if
            // its line does not change.
            rowCache_.erase(r);
        } else if (built || madeBuffers) {
            // Written when the cells or the buffers are new; a cached row that needed neither
            // keeps its entry, buffers included. A row built for shared buffers gets an entry
            // without buffers, so outdated ones are not left behind.
            RowCacheEntry entry;
            entry.lineRef = line;
            entry.generation = generation;
            entry.extentBeyond = beyond;
            if (built)
                entry.data = std::move(*built);
            else
                entry.data = std::move(found->second.data);
            // For a kept row the cells move from the old entry into its replacement. data points
            // at them, so it must not be read past this point.
            if (madeBuffers)
                entry.buffers = std::move(madeBuffers);
            rowCache_[r] = std::move(entry);
        }
    }

    // Built before the check below, because the character under a block cursor goes through the
    // atlas too and can reset it.
    auto cursor = cursorVertices(visible->yDisp, visible->first, visible->last, scale, cell.width(), cell.height(),
        baselineOffset);
    // The flag allows one repeat: a reset during the second pass does not start a third, so the
    // recursion ends.
    if (atlasResetDuringBuild_ && !atlasResetHandled_) {
        // Cells built before the atlas changed point at stale regions: build the frame again.
        atlasResetHandled_ = true;
        // The dirty range was already taken by the first pass. The empty cache makes the second
        // one build all rows without it.
        rowCache_.clear();
        // The same frame once more, not a second one.
        lastBuildBuiltEveryRow_ = previousBuiltEveryRow;
        DrawData rebuilt = buildDrawData(scale);
        // The nested call clears this when it reaches its end but not on its early returns, so it
        // is cleared here as well.
        atlasResetHandled_ = false;
        return rebuilt;
    }
    atlasResetHandled_ = false;
    // The glyphs left out come with the next frame: the next output's, or one of their own after
    // a frame interval (frames drawn back to back would take the thread from the output).
    if (rowsDeferred_ > 0) {
        deferredGlyphsFrame_ = view->scheduler().scheduleAfter(deferredGlyphsInterval, [this] {
            // Moved to a local first, so that a redraw which builds a frame at once can reset or
            // refill the member while this callback still holds its own handle.
            const auto finished = std::move(deferredGlyphsFrame_);
            if (requestDeferredRedraw)
                requestDeferredRedraw();
            else if (requestRedraw)
                requestRedraw();
        });
    }
    // Same order as the reserve calls above: backgrounds, gray glyphs, colour glyphs, decorations.
    if (result.frame)
        aggregatedSizes_ = { result.frame->backgroundCells.size(), result.frame->glyphCellsGray.size(),
            result.frame->glyphCellsColor.size(), result.frame->decorationCells.size() };
    result.cursorColorVertices = std::move(cursor.color);
    result.cursorGlyphVerticesGray = std::move(cursor.gray);
    result.cursorGlyphVerticesColor = std::move(cursor.colorGlyphs);
    return result;
}

// Uploads one row's cells. The previous buffers are taken by value and moved on one by one, so
// bufferOf sees a use count of 1 where the row was the sole holder and can write into them again.
RowDrawBuffers MetalTerminalRenderer::makeRowDrawBuffers(const RowDrawData& data, RowDrawBuffers previous)
{
    RowDrawBuffers buffers;
    // Takes pointers to members, so that a buffer and its count are filled together. The count is
    // set only when there is a buffer; an empty list leaves both untouched by records.
    const auto fill = [&](auto& records, std::shared_ptr<GpuBuffer> RowDrawBuffers::*buffer, std::int64_t RowDrawBuffers::*count) {
        if ((buffers.*buffer = bufferOf(device_, records, std::move(previous.*buffer))))
            buffers.*count = static_cast<std::int64_t>(records.size());
    };
    fill(data.backgroundCells, &RowDrawBuffers::backgroundBuffer, &RowDrawBuffers::backgroundCount);
    fill(data.glyphCellsGray, &RowDrawBuffers::glyphGrayBuffer, &RowDrawBuffers::glyphGrayCount);
    fill(data.glyphCellsColor, &RowDrawBuffers::glyphColorBuffer, &RowDrawBuffers::glyphColorCount);
    fill(data.decorationCells, &RowDrawBuffers::decorationBuffer, &RowDrawBuffers::decorationCount);
    // Pictures do not take part in the reuse: their buffers are made anew, one for each draw.
    buffers.underImageBuffers = makeImageDrawBuffers(data.underImageDraws);
    buffers.placeholderImageBuffers = makeImageDrawBuffers(data.placeholderImageDraws);
    buffers.overImageBuffers = makeImageDrawBuffers(data.overImageDraws);
    buffers.otherImageBuffers = makeImageDrawBuffers(data.otherImageDraws);
    return buffers;
}

std::vector<ImageDrawBuffer> MetalTerminalRenderer::makeImageDrawBuffers(const std::vector<ImageDraw>& draws)
{
    std::vector<ImageDrawBuffer> result;
    for (const ImageDraw& draw : draws) {
        if (draw.vertices.empty())
            continue;
        // A draw whose buffer could not be made is left out; the others keep their order, which
        // decides what covers what.
        if (auto buffer = bufferOf(device_, draw.vertices))
            result.push_back(ImageDrawBuffer { draw.texture, std::move(buffer), static_cast<std::int64_t>(draw.vertices.size()) });
    }
    return result;
}

// Builds the cells of one row in absolute pixels, y up. row is an index into the whole buffer and
// yDisp the line at the top of the view. It works in the member rowScratch_, so it must not be
// entered again before it returns.
RowDrawData MetalTerminalRenderer::buildRowDrawData(std::int64_t row, const Buffer& buffer, std::int64_t yDisp,
    double cellWidth, double cellHeight, double baselineOffset, double viewWidthPx, double scale)
{
    TerminalView* view = terminalView_.data();
    // Written as a negation so that a scale that is not a number is turned away along with zero
    // and negative ones.
    if (view == nullptr || row < 0 || row >= buffer.lines().count() || !(scale > 0))
        return {};
    // Built in lists kept from row to row, then copied at their own size: no list grows cell by
    // cell, and a cached row holds no more than it draws.
    RowDrawData& data = rowScratch_;
    for (auto* cells : { &data.backgroundCells, &data.decorationCells })
        cells->clear();
    for (auto* cells : { &data.glyphCellsGray, &data.glyphCellsColor })
        cells->clear();
    // These lists were moved out at the end of the last build; clearing them gives them a known,
    // empty state again.
    for (auto* draws : { &data.underImageDraws, &data.placeholderImageDraws, &data.overImageDraws, &data.otherImageDraws })
        draws->clear();
    const BufferLine& line = buffer.lines().read(row);
    const RenderMode mode = line.renderMode;
    const double viewHeight = static_cast<double>(view->height());
    // Box and block cells use a cell rounded to whole pixels, at least 1: 8.4 wide at scale 2 is
    // 16.8 and becomes 17. Text and backgrounds keep the unrounded size.
    const double cellWidthPx = std::max(1.0, std::round(cellWidth * scale));
    const double cellHeightPx = std::max(1.0, std::round(cellHeight * scale));
    // With a view height of 480 and cells 20 high, the top row (row equal to yDisp) has its bottom
    // at 460.
    const double bottom = viewHeight - static_cast<double>(row - yDisp + 1) * cellHeight;
    const double bottomPx = bottom * scale;
    const double topPx = bottomPx + cellHeight * scale;
    const double baseline = bottom + baselineOffset;
    // Single-height rows may reach over their edges. Double-height rows must be clipped, as each
    // of the two shows one half of a picture twice as tall.
    const bool noClip = mode == RenderMode::single || mode == RenderMode::doubleWidth;
    const FloatRect clip { { 0, static_cast<float>(bottomPx) }, { static_cast<float>(viewWidthPx), static_cast<float>(topPx) } };
    // The edge that stays put when a row is doubled in height: its top for the upper half, its
    // bottom for the lower half. The other half of the doubled picture then falls outside the row
    // and is clipped away.
    const double anchorY = mode == RenderMode::doubledTop ? topPx : mode == RenderMode::doubledDown ? bottomPx : 0;
    // The scroller's margin keeps the view's own background.
    const double gridRightPx
        = std::max(0.0, static_cast<double>(view->width()) - ScrollController::scrollerWidth) * scale;

    const RowTextLayout layout = view->buildRowText(row, line, buffer.cols());
    const FontLines& normal = fontLines(TextAttributes::FontVariant::normal, view->fontSet().normal);

    // Box and block cells.
    if (!layout.boxDrawings.empty() || !layout.blockElements.empty()) {
        const std::int64_t thickness = boxDrawingBaseThicknessPx(normal.underlineThickness, scale);
        const bool antiAlias = view->antiAliasCustomBlockGlyphs();
        GlyphAtlas& grayscale = glyphs_->grayscale();
        // Places one atlas entry, doubled and clipped as the row's mode asks; without an entry
        // nothing is drawn. The atlas size is read here, after the caller obtained the entry, so
        // that region and size belong together.
        const auto place = [&](const std::optional<CustomGlyphEntry>& entry, double x0, double y0, double x1, double y1,
                               const QColor& color) {
            if (!entry)
                return;
            const FloatRect quad = GpuGeometry::renderModeRect(mode, x0, y0, x1, y1, anchorY);
            const auto cut = GpuGeometry::clipTextCell(texturedQuad(quad, entry->region, grayscale.size()), clip, noClip);
            if (cut)
                data.glyphCellsGray.push_back(textCell(*cut, GpuGeometry::simdColor(color)));
        };
        for (const BoxDrawingRenderItem& item : layout.boxDrawings) {
            if (item.foregroundColor.alpha() == 0)
                continue;
            // Whole pixels make neighbouring lines join: at 17 pixels a cell, column 3 ends at 68,
            // exactly where column 4 begins.
            const double width = static_cast<double>(item.columnWidth) * cellWidthPx;
            const auto entry = customGlyphEntry(item.codePoint, static_cast<std::int64_t>(width),
                static_cast<std::int64_t>(cellHeightPx), thickness, scale, false);
            const double x0 = static_cast<double>(item.column) * cellWidthPx;
            const double y0 = std::round(bottomPx);
            place(entry, x0, y0, x0 + width, y0 + cellHeightPx, item.foregroundColor);
        }
        for (const BlockElementRenderItem& item : layout.blockElements) {
            if (item.foregroundColor.alpha() == 0)
                continue;
            double width = 0, x0 = 0, x1 = 0, y0 = 0;
            const double span = static_cast<double>(item.columnWidth);
            // With anti-aliasing the block keeps its exact place, otherwise it snaps to whole
            // pixels. For 8.4 wide cells at scale 2, column 3 runs from 50.4 to 67.2, or from 51
            // to 68 when snapped. The rounded width is then just the size of the glyph asked for.
            if (antiAlias) {
                width = std::max(1.0, std::round(span * cellWidth * scale));
                x0 = static_cast<double>(item.column) * cellWidth * scale;
                x1 = x0 + span * cellWidth * scale;
                y0 = bottomPx;
            } else {
                width = span * cellWidthPx;
                x0 = static_cast<double>(item.column) * cellWidthPx;
                x1 = x0 + width;
                y0 = std::round(bottomPx);
            }
            const auto entry = customGlyphEntry(item.codePoint, static_cast<std::int64_t>(width),
                static_cast<std::int64_t>(cellHeightPx), 0, scale, antiAlias);
            place(entry, x0, y0, x1, y0 + cellHeightPx, item.foregroundColor);
        }
    }

    // Run backgrounds; a run reaching the last column paints on to the grid's right edge. The
    // frame is cleared to the view's background: runs of that colour need no cells.
    const QRgb viewBackground = view->nativeBackgroundColor().rgb();
    for (const ViewLineSegment& segment : layout.segments) {
        if (segment.attributedString.isEmpty())
            continue;
        for (const ViewLineSegment::Run& run : segment.attributedString.runs) {
            if (run.characterSpan <= 0 || !run.attributes)
                continue;
            // A selection's colour takes the place of the run's own background instead of being
            // laid over it.
            const QColor& color = run.attributes->selectionBackground ? *run.attributes->selectionBackground
                                                                      : run.attributes->background;
            if (!color.isValid())
                continue;
            // One conversion for both tests: no ink, or an opaque colour the clear already drew.
            const QRgb rgba = color.rgba();
            // The compared value is opaque, so a translucent run in the view's own colour does not
            // match and is still drawn.
            if (qAlpha(rgba) == 0 || rgba == (viewBackground | 0xFF000000u))
                continue;
            // Counts in columns, not characters: from column 10 with characters 2 wide, a run
            // starting at character 2 and spanning 3 covers columns 14 up to 20.
            const std::int64_t start = segment.column + run.firstCharacter * segment.columnWidth;
            const std::int64_t end = start + run.characterSpan * segment.columnWidth;
            if (end <= start)
                continue;
            const double x0 = static_cast<double>(start) * cellWidth * scale;
            // The last column takes the view's full width here; the next steps cut it back to the
            // grid's right edge.
            double x1 = end < buffer.cols() ? static_cast<double>(end) * cellWidth * scale : viewWidthPx;
            FloatRect rect = GpuGeometry::renderModeRect(mode, x0, bottomPx, x1, topPx, anchorY);
            // Never cut to the left of the rectangle's own start. One that begins beyond the
            // grid's edge ends up with no width and is dropped by the test below, instead of
            // turning inside out.
            rect.max[0] = std::min(rect.max[0], static_cast<float>(std::max(gridRightPx, static_cast<double>(rect.min[0]))));
            if (!(rect.max[0] > rect.min[0]))
                continue;
            if (const auto cut = GpuGeometry::clipRect(rect, clip, noClip))
                data.backgroundCells.push_back(ColorCell { cut->min,
                    { cut->max[0] - cut->min[0], cut->max[1] - cut->min[1] }, GpuGeometry::simdColor(color) });
        }
    }

    // Glyphs and decorations.
    for (const ViewLineSegment& segment : layout.segments)
        appendRowGlyphs(data, segment, cellWidth, baseline, scale, clip, noClip, mode, anchorY);

    // Pictures: stripes by their depth, then placeholder pieces.
    const RowImageGeometry pictures { bottom, cellWidth, cellHeight, scale, view->getImageScale(), mode, clip, noClip, anchorY };
    // Runs before the placeholder pieces, and both add to the same scratch lists.
    appendRowImages(data, layout, pictures);
    appendPlaceholderImages(data, layout, pictures);
    RowDrawData built;
    built.backgroundCells.assign(data.backgroundCells.begin(), data.backgroundCells.end());
    built.glyphCellsGray.assign(data.glyphCellsGray.begin(), data.glyphCellsGray.end());
    built.glyphCellsColor.assign(data.glyphCellsColor.begin(), data.glyphCellsColor.end());
    built.decorationCells.assign(data.decorationCells.begin(), data.decorationCells.end());
    // The picture lists are handed over whole, unlike the cell lists, whose storage stays with the
    // scratch for the next row.
    built.underImageDraws = std::move(data.underImageDraws);
    built.placeholderImageDraws = std::move(data.placeholderImageDraws);
    built.overImageDraws = std::move(data.overImageDraws);
    built.otherImageDraws = std::move(data.otherImageDraws);
    return built;
}

// Adds one segment's glyphs, underlines and strikethroughs to the row. The view is used without a
// test, so the caller must have checked it, as buildRowDrawData does.
void MetalTerminalRenderer::appendRowGlyphs(RowDrawData& data, const ViewLineSegment& segment, double cellWidth,
    double baseline, double scale, const FloatRect& clip, bool noClip, RenderMode mode, double anchorY)
{
    const ViewLineSegment::AttributedString& text = segment.attributedString;
    if (text.isEmpty())
        return;
    TerminalView& view = *terminalView_;
    const FontLines& normal = fontLines(TextAttributes::FontVariant::normal, view.fontSet().normal);
    const std::int64_t columnWidth = segment.columnWidth;
    // Rounded up, so the line pieces of neighbouring characters overlap slightly rather than leave
    // gaps: at 8.4 wide the first piece ends at 9 and the second starts at 8.4.
    const double characterWidth = std::ceil(static_cast<double>(columnWidth) * cellWidth);
    const bool doubledHeight = mode == RenderMode::doubledTop || mode == RenderMode::doubledDown;
    const bool doubledWidth = mode == RenderMode::doubleWidth;
    // Double-height rows draw their glyphs from a font of twice the size and double-width rows
    // from glyphs drawn twice as wide, so they stay as sharp as the QPainter path's; only the
    // glyph origins move with the row.
    const double faceScale = doubledHeight ? 2 * scale : scale;
    const int stretch = doubledWidth ? 2 : 1;
    const auto form = doubledHeight ? CellGlyphPlacements::Form::doubledHeight
        : doubledWidth              ? CellGlyphPlacements::Form::doubledWidth
                                    : CellGlyphPlacements::Form::plain;
    for (const ViewLineSegment::Run& run : text.runs) {
        // Invisible text loses its glyphs and lines here; its background was already added by the
        // caller.
        if (run.characterSpan <= 0 || !run.attributes || run.attributes->invisible)
            continue;
        const TextAttributes& attributes = *run.attributes;
        // Looked up once for the run, as font and form are the same for all its characters.
        const std::size_t face = placements_.face(attributes.font, form);
        const Float4 foreground = GpuGeometry::simdColor(attributes.foreground);
        constexpr Float4 white { 1, 1, 1, 1 };
        const bool decorated = attributes.underline || attributes.strikethrough;
        for (std::int64_t k = 0; k < run.characterSpan; ++k) {
            // Blanks (empty cells, custom-drawn cells) have no ink.
            const QStringView character = text.character(run.firstCharacter + k);
            // A blank still goes on when it is decorated, so an underline runs through the spaces
            // between words.
            const bool blank = character.isEmpty() || (character.size() == 1 && character[0] == QLatin1Char(' '));
            if (blank && !decorated)
                continue;
            const std::int64_t column = segment.column + (run.firstCharacter + k) * columnWidth;
            const double cellX = static_cast<double>(column) * cellWidth;
            if (!blank) {
                for (const PlacedGlyph& glyph : placedGlyphs(face, attributes.font, character, faceScale, stretch)) {
                    // The glyph's origin moves with the row; the glyph keeps its own size.
                    double ox = (cellX + glyph.position.x()) * scale;
                    double oy = (baseline + glyph.position.y()) * scale;
                    // Doubling comes before the bearing is added: bearing and size already belong
                    // to the glyph drawn large, and doubling them again would shift it. Column 3
                    // of 8 wide cells at scale 2 starts at 48, becomes 96, and a bearing of 1
                    // gives 97.
                    if (doubledHeight || doubledWidth)
                        ox *= 2;
                    // Stretches the distance from the anchor. In an upper half row from 100 to 140
                    // the anchor is 140: y 130 goes to 120 and 120 to 100, while 110 goes to 80
                    // and is clipped.
                    if (doubledHeight)
                        oy = 2 * (oy - anchorY) + anchorY;
                    ox += glyph.bearing.x();
                    oy += glyph.bearing.y();
                    // Placed glyphs have a size: the quad's corners are the origin and the far corner.
                    const TexturedRect quad { FloatRect { { static_cast<float>(ox), static_cast<float>(oy) },
                                                  { static_cast<float>(ox + glyph.size.width()),
                                                      static_cast<float>(oy + glyph.size.height()) } },
                        glyph.texture };
                    // Colour glyphs bring their own colours, so they get white instead of the
                    // text's foreground, and they go into a list of their own because they come
                    // from another atlas.
                    const Float4& color = glyph.atlasKind == GlyphAtlasKind::color ? white : foreground;
                    auto& cells = glyph.atlasKind == GlyphAtlasKind::color ? data.glyphCellsColor : data.glyphCellsGray;
                    if (noClip) {
                        cells.push_back(textCell(quad, color));
                    } else if (const auto cut = GpuGeometry::clipTextCell(quad, clip, false)) {
                        cells.push_back(textCell(*cut, color));
                    }
                }
            }
            if (!decorated)
                continue;

            // Positions before any doubling, unlike the glyph origins above: the row's mode and
            // anchor go along with them to appendDecorationCells.
            const double x0 = cellX * scale;
            const double x1 = (cellX + characterWidth) * scale;
            if (attributes.underline) {
                // Thickness and position come from the normal font, so an underline stays level
                // through bold and italic runs.
                const double t = snappedThickness(normal.underlineThickness, scale);
                // Qt gives the underline position as a distance below the baseline; with y running
                // up it has to be subtracted.
                const double centre = baseline - normal.underlinePosition;
                const Float4 color = GpuGeometry::simdColor(attributes.underline->color);
                const UnderlineStyle style = attributes.underline->style;
                // A double underline is drawn as two single ones; this is the first.
                GpuGeometry::appendDecorationCells(style == UnderlineStyle::double_ ? UnderlineStyle::single : style, mode,
                    clip, noClip, data.decorationCells, x0, x1, centre * scale, t * scale, color, scale, anchorY);
                if (style == UnderlineStyle::double_) {
                    // The second line goes below the first unless that leaves the cell.
                    const double baselineOffset = std::ceil(normal.descent + normal.leading);
                    // Compares the second line's lower edge with the space below the baseline.
                    // Position 1 and thickness 1 need 1 + 1 + 1 + 0.5 = 3.5: with an offset of 4
                    // the line goes 2 below the first, with an offset of 3 it goes 2 above.
                    const bool fitsBelow = normal.underlinePosition + 1 + t + t / 2 <= baselineOffset;
                    const double second = fitsBelow ? centre - (1 + t) : centre + (1 + t);
                    GpuGeometry::appendDecorationCells(UnderlineStyle::single, mode, clip, noClip, data.decorationCells,
                        x0, x1, second * scale, t * scale, color, scale, anchorY);
                }
            }
            if (attributes.strikethrough) {
                const TextAttributes::Strikethrough& strike = *attributes.strikethrough;
                // Measured from the run's own font, not the normal one, since the line has to
                // cross that font's letters.
                const FontLines& lines = fontLines(attributes.fontVariant, attributes.font);
                const double t = snappedThickness(lines.underlineThickness, scale);
                // Half of x-height plus thickness above the baseline: 7 and 1 give 4.
                const double centre = baseline + (lines.xHeight + t) * 0.5;
                const Float4 color = GpuGeometry::simdColor(strike.color);
                const UnderlineStyle style = strike.dashed ? UnderlineStyle::dashed : UnderlineStyle::single;
                GpuGeometry::appendDecorationCells(style, mode, clip, noClip, data.decorationCells, x0, x1, centre * scale,
                    t * scale, color, scale, anchorY);
                // The second line sits one unit plus one thickness below the first, in the same
                // style.
                if (strike.doubled)
                    GpuGeometry::appendDecorationCells(style, mode, clip, noClip, data.decorationCells, x0, x1,
                        (centre - (1 + t)) * scale, t * scale, color, scale, anchorY);
            }
        }
    }
}

// Builds the cursor's quads, and for a focused block the character on it. An empty result means no
// cursor is drawn. topRow is the line at the view's top and places the cursor; firstRow and
// lastRow decide whether it is on show.
MetalTerminalRenderer::CursorVertices MetalTerminalRenderer::cursorVertices(std::int64_t topRow, std::int64_t firstRow,
    std::int64_t lastRow, double scale, double cellWidth, double cellHeight, double baselineOffset)
{
    CursorVertices result;
    TerminalView* view = terminalView_.data();
    if (view == nullptr || view->terminal() == nullptr || view->caretView() == nullptr)
        return result;
    const Terminal& terminal = *view->terminal();
    const Buffer& buffer = terminal.displayBuffer();
    if (terminal.cursorHidden)
        return result;
    // Counted from yBase, not from the scrolled position, so the cursor stays on its line and
    // leaves the view when the user scrolls back.
    const std::int64_t row = buffer.yBase() + buffer.y();
    if (row < 0 || row < firstRow || row > lastRow || row >= buffer.lines().count())
        return result;
    // A column equal to cols lies past the last cell and gives no cursor.
    if (buffer.x() < 0 || buffer.x() >= buffer.cols())
        return result;
    const CursorStyle style = terminal.options().cursorStyle;
    if (CaretView::isBlinkingStyle(style) && !cursorBlinkOn_)
        return result;

    const CaretView& caret = *view->caretView();
    const BufferLine& line = buffer.lines().read(row);
    const double bottom = static_cast<double>(view->height()) - static_cast<double>(row - topRow + 1) * cellHeight;
    // In rows that are not single, characters start twice as far to the right: column 5 of 8 wide
    // cells at scale 2 is at 160 instead of 80.
    const double widthFactor = line.renderMode == BufferLine::RenderLineMode::single ? 1 : 2;
    const double x0 = static_cast<double>(buffer.x()) * cellWidth * widthFactor * scale;
    const double y0 = bottom * scale;
    const double x1 = x0 + cellWidth * scale;
    const double y1 = y0 + cellHeight * scale;
    const Float4 shape = GpuGeometry::simdColor(caret.caretColor());
    const auto quad = [&](double ax, double ay, double bx, double by) {
        GpuGeometry::appendQuad(result.color,
            FloatRect { { static_cast<float>(ax), static_cast<float>(ay) }, { static_cast<float>(bx), static_cast<float>(by) } },
            shape);
    };

    const bool focused = caret.drawsFocused();
    if (!focused) {
        const double t = std::max(3 * scale, 1.0);
        // Bottom and top strips take the full width, and the side strips fit between them, so the
        // corners are not painted twice, which would show with a translucent colour.
        quad(x0, y0, x1, y0 + t);
        quad(x0, y1 - t, x1, y1);
        quad(x0, y0 + t, x0 + t, y1 - t);
        quad(x1 - t, y0 + t, x1, y1 - t);
        return result;
    }
    const double t = std::max(2 * scale, 1.0);
    if (CaretView::isUnderlineStyle(style)) {
        quad(x0, y0, x1, y0 + t);
        return result;
    }
    // Whatever is neither underline nor block is drawn as a bar at the cell's left edge.
    if (!CaretView::isBlockStyle(style)) {
        quad(x0, y0, x0 + t, y1);
        return result;
    }
    // From here on the block is in the result, so the returns below give a plain block without its
    // character.
    quad(x0, y0, x1, y1);

    // The character under a block cursor, in the caret's text colour, cut to the cell.
    const auto& text = caret.characterText();
    if (!text || text->isEmpty() || *text == QStringLiteral(" "))
        return result;
    const Float4 textColor = GpuGeometry::simdColor(caret.caretTextColor().value_or(caret.defaultTextColor()));
    const auto shaped = glyphs_->shaper.shape(*text, caret.characterFont());
    if (!shaped)
        return result;
    const double baseline = bottom + baselineOffset;
    const FloatRect cellRect { { static_cast<float>(x0), static_cast<float>(y0) }, { static_cast<float>(x1), static_cast<float>(y1) } };
    // Shaping can split the text over several fonts; each run is drawn with its own face.
    for (const ShaperGlyphRun& glyphRun : shaped->glyphRuns) {
        const ScaledFace& face = scaledFace(glyphRun.font, scale);
        for (std::size_t i = 0; i < glyphRun.glyphs.size(); ++i) {
            const auto entry = glyphEntry(face, glyphRun.glyphs[i]);
            // Glyphs without an entry or without ink have nothing to draw. The negated tests also
            // catch a size that is not a number.
            if (!entry || !(entry->size.width() > 0) || !(entry->size.height() > 0))
                continue;
            const QPointF& position = glyphRun.positions[i];
            // Shaped positions are in view units and are scaled; x0 and the bearing are already in
            // pixels.
            const double gx = x0 + position.x() * scale + entry->bearing.x();
            const double gy = (baseline + position.y()) * scale + entry->bearing.y();
            const FloatRect quadRect { { static_cast<float>(gx), static_cast<float>(gy) },
                { static_cast<float>(gx + entry->size.width()), static_cast<float>(gy + entry->size.height()) } };
            const bool color = entry->atlasKind == GlyphAtlasKind::color;
            const GlyphAtlas& atlas = atlasOf(entry->atlasKind);
            // Clipped to the cursor's cell, so a wide or overhanging character does not paint in
            // the caret's text colour outside the block. A glyph wholly outside leaves nothing and
            // is skipped.
            const auto cut = GpuGeometry::clipTextCell(texturedQuad(quadRect, entry->region, atlas.size()), cellRect, false);
            if (!cut)
                continue;
            GpuGeometry::appendQuad(color ? result.colorGlyphs : result.gray, *cut, color ? Float4 { 1, 1, 1, 1 } : textColor);
        }
    }
    return result;
}

} // namespace Marrowick
