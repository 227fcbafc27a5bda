/*
 * Draws a terminal view through a `GpuDevice`, one frame in flight at a time. `draw()` builds the
 * draw data, compares it with `lastFrame_` to redraw only a changed band where it can, encodes
 * cells, images and cursor back to front, and leaves a fence behind. While that fence is
 * unsignaled, further draws only set `pendingRedraw_`; `checkFrameCompletion()` later recycles the
 * buffers and asks for the owed frame. Timers on the view's scheduler retest the fence, retry a
 * dropped frame and blink the cursor.
 */
#include "Marrowick/View/MetalTerminalRenderer.h"

#include "Marrowick/Core/Terminal.h"
#include "Marrowick/View/BlockElements.h"
#include "Marrowick/View/BoxDrawing.h"
#include "Marrowick/View/CaretView.h"
#include "Marrowick/View/TerminalView.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

namespace Marrowick {

// Debug output of this category is off by default, so the spans appear only when profiling is on
// and a logging rule enables the category too.
Q_LOGGING_CATEGORY(metalProfileLog, "tolva.MetalProfile", QtWarningMsg)

namespace {

// Lowest and highest y over all vertices of the given lists; y values of 20 and 36 give the span
// 20 to 36. The limits start out inverted, so if all lists are empty they stay that way and the
// result is none.
template <typename... Lists>
std::optional<MetalTerminalRenderer::VerticalSpan> verticalSpanOf(const Lists&... lists)
{
    double bottom = std::numeric_limits<double>::infinity();
    double top = -bottom;
    const auto add = [&](const auto& vertices) {
        for (const auto& vertex : vertices) {
            bottom = std::min(bottom, static_cast<double>(vertex.position[1]));
            top = std::max(top, static_cast<double>(vertex.position[1]));
        }
    };
    (add(lists), ...);
    if (top < bottom)
        return std::nullopt;
    return MetalTerminalRenderer::VerticalSpan { bottom, top };
}

// A timed span in the profile log while profiling is on; nothing otherwise.
class ProfileSpan {
public:
    explicit ProfileSpan(const char* name) : name_(name)
    {
        if (MetalTerminalRenderer::profilingEnabled())
            timer_.start();
    }
    ~ProfileSpan()
    {
        // The timer is valid only if the constructor started it, so a span without profiling logs
        // nothing.
        if (timer_.isValid())
            qCDebug(metalProfileLog, "%s %.3f ms", name_, static_cast<double>(timer_.nsecsElapsed()) / 1e6);
    }
    ProfileSpan(const ProfileSpan&) = delete;
    ProfileSpan& operator=(const ProfileSpan&) = delete;

private:
    const char* name_;
    QElapsedTimer timer_;
};

} // namespace

bool MetalTerminalRenderer::profilingEnabled()
{
    // Read once per run; a later change of the variable has no effect.
    static const bool enabled = qgetenv("MARROWICK_PROFILE") == "1";
    return enabled;
}

std::expected<std::unique_ptr<MetalTerminalRenderer>, MetalError> MetalTerminalRenderer::create(
    GpuDevice& device, TerminalView& view, std::shared_ptr<GlyphAtlasSet> glyphs)
{
    // A set passed in is shared with its other holders; only without one does the renderer create
    // its own.
    if (!glyphs)
        glyphs = GlyphAtlasSet::create(device, atlasInitialSize, atlasMaxSize);
    if (!glyphs)
        return std::unexpected(MetalError { MetalError::Code::atlasUnavailable, {} });
    return std::unique_ptr<MetalTerminalRenderer>(new MetalTerminalRenderer(device, view, std::move(glyphs)));
}

// `glyphsEpoch_` is read through the member `glyphs_`, as the parameter has been moved from by
// then. The glyph clock is a steady one, so changes of the system time do not disturb it.
MetalTerminalRenderer::MetalTerminalRenderer(GpuDevice& device, TerminalView& view, std::shared_ptr<GlyphAtlasSet> glyphs)
    : device_(device)
    , terminalView_(&view)
    , bufferPool_(device)
    , glyphs_(std::move(glyphs))
    , glyphsEpoch_(glyphs_->epoch())
    , glyphClock_([] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); })
{
}

MetalTerminalRenderer::~MetalTerminalRenderer()
{
    // The timers go first because their callbacks capture `this`.
    blinkTask_.reset();
    fenceRetest_.reset();
    deferredGlyphsFrame_.reset();
    droppedFrameRetry_.reset();
    // Dropped without waiting: the driver keeps what a submitted frame still reads.
    if (fence_ != 0)
        device_.deleteFence(fence_);
    for (const auto& [image, entry] : imageTextureCache_)
        device_.deleteTexture(entry.texture);
    for (const auto& [id, entry] : kittyTextureCache_)
        device_.deleteTexture(entry.texture);
    // The last view of the set deletes its textures through this device; otherwise the set must
    // not keep a device that is about to go.
    glyphs_->bindDevice(glyphs_.use_count() == 1 ? &device_ : nullptr);
}

// ---- Frames ----------------------------------------------------------------------------------------

double MetalTerminalRenderer::frameScale() const
{
    const TerminalView* view = terminalView_.data();
    double scale = 1;
    if (view != nullptr)
        scale = view->metalScaleFactorOverride().value_or(view->backingScaleFactor());
    // Never below 1: a scale of 0.75 gives 1, while 1.5 stays 1.5.
    return scale > 1 ? scale : 1;
}

void MetalTerminalRenderer::checkFrameCompletion()
{
    if (fence_ == 0)
        return;
    if (!device_.fenceSignaled(fence_)) {
        // A retest is needed only if somebody waits for a frame; otherwise the next `draw()` looks
        // at the fence itself.
        if (pendingRedraw_)
            scheduleFenceRetest();
        return;
    }
    // The fence is cleared and the buffers are back in the pool before `requestRedraw` runs, since
    // a draw made from inside it must not find the old frame still in flight.
    device_.deleteFence(fence_);
    fence_ = 0;
    fenceRetest_.reset();
    bufferPool_.recycle(std::move(inFlightBuffers_));
    inFlightBuffers_.clear();
    if (pendingRedraw_) {
        // Cleared before the call, so that a request raised during it is not lost.
        pendingRedraw_ = false;
        if (requestRedraw)
            requestRedraw();
    }
}

void MetalTerminalRenderer::scheduleFenceRetest()
{
    if (fenceRetest_ || terminalView_.isNull())
        return;
    fenceRetest_ = terminalView_->scheduler().scheduleAfter(fenceRetestInterval, [this] {
        // Taking the handle out of the member lets `checkFrameCompletion()` arm the next retest,
        // and keeps the task alive until this callback ends.
        const auto finished = std::move(fenceRetest_);
        checkFrameCompletion();
    });
}

void MetalTerminalRenderer::scheduleDroppedFrameRetry()
{
    // One retry for each run of dropped frames: `droppedFrameRetried_` stays set until `draw()`
    // gets past its size checks, so a view without a size is not polled forever.
    if (droppedFrameRetry_ || droppedFrameRetried_ || terminalView_.isNull())
        return;
    droppedFrameRetry_ = terminalView_->scheduler().scheduleAfter(droppedFrameRetryInterval, [this] {
        const auto finished = std::move(droppedFrameRetry_);
        // Set before `requestRedraw`, because a draw that fails again inside it would otherwise
        // schedule another retry.
        droppedFrameRetried_ = true;
        if (requestRedraw)
            requestRedraw();
    });
}

MetalTerminalRenderer::FrameResult MetalTerminalRenderer::draw(int drawableWidth, int drawableHeight)
{
    ProfileSpan span("Metal.Draw");
    if (fence_ != 0) {
        checkFrameCompletion();
        // Tested again because the check may have just finished the frame. If it has not, this
        // request is remembered and made up for later.
        if (fence_ != 0) {
            pendingRedraw_ = true;
            scheduleFenceRetest();
            return FrameResult::inFlight;
        }
    }
    TerminalView* view = terminalView_.data();
    if (view == nullptr)
        return FrameResult::noView;
    rasterizer_.fontSmoothing = view->fontSmoothing();
    const double scale = frameScale();
    const Terminal* terminal = view->terminal();
    const CursorStyle style = terminal != nullptr ? terminal->options().cursorStyle : CursorStyle::steadyBlock;
    // Runs before the size checks, so blinking starts and stops with the cursor's style and
    // visibility even when the frame itself is dropped.
    updateCursorBlink(terminal != nullptr && CaretView::isBlinkingStyle(style) && !terminal->cursorHidden);
    if (drawableWidth <= 0 || drawableHeight <= 0 || terminal == nullptr || !view->cellDimension()) {
        // Nothing in flight will bring this frame back: a timer does, once.
        scheduleDroppedFrameRetry();
        return FrameResult::noDrawable;
    }
    droppedFrameRetried_ = false;

    DrawData data;
    {
        ProfileSpan build("Metal.BuildDrawData");
        drawing_ = true;
        data = buildDrawData(scale);
        drawing_ = false;
    }
    // This span lives until `draw()` returns, so its time includes that of the commit span below.
    ProfileSpan encode("Metal.Encode");
    Float4 clear = GpuGeometry::simdColor(view->nativeBackgroundColor());
    // The background is cleared fully opaque, whatever alpha its colour carries.
    clear[3] = 1;
    const auto cursor = verticalSpanOf(data.cursorColorVertices, data.cursorGlyphVerticesGray, data.cursorGlyphVerticesColor);
    // Must come before `lastFrame_` is overwritten, as the band is the difference between that
    // frame and this one.
    const auto band = damagedBand(data, drawableWidth, drawableHeight, clear, cursor);
    lastFrame_ = LastFrame { drawableWidth, drawableHeight, clear, cursor, data.rowExtents };
    const Float2 viewport { static_cast<float>(drawableWidth), static_cast<float>(drawableHeight) };
    bufferPool_.frameBuffers().clear();
    if (band) {
        // The framebuffer keeps the last frame: only the changed band is cleared and drawn, with
        // every row whose cells reach into it.
        lastBand_ = Band { std::clamp(static_cast<int>(std::floor(band->bottom)), 0, drawableHeight),
            std::clamp(static_cast<int>(std::ceil(band->top)), 0, drawableHeight) };
        // The band is rounded outward to whole pixels, 17.4 to 35.2 becoming 17 to 36. It is empty
        // when nothing changed or the change lies outside the drawable; then the device is not
        // touched and no fence is inserted.
        if (lastBand_->top <= lastBand_->bottom) {
            rowsEncoded_ = 0;
            return FrameResult::drawn;
        }
        device_.beginPartialFrame(drawableWidth, drawableHeight, clear, lastBand_->bottom, lastBand_->top);
        std::vector<std::shared_ptr<const RowDrawBuffers>> rows;
        for (std::size_t i = 0; i < data.rows.size(); ++i) {
            const auto [bottom, top] = data.rowExtents[i];
            // Rows that merely touch the band are left out: with a band of 17 to 36, a row from 36
            // to 52 is skipped and one from 35 to 51 is drawn.
            if (bottom < lastBand_->top && top > lastBand_->bottom)
                rows.push_back(data.rows[i]);
        }
        rowsEncoded_ = static_cast<std::int64_t>(rows.size());
        encodeRows(rows, viewport);
    } else {
        lastBand_.reset();
        device_.beginFrame(drawableWidth, drawableHeight, clear);
        rowsEncoded_ = static_cast<std::int64_t>(data.frame ? data.rowExtents.size() : data.rows.size());
        if (data.frame)
            encodeFrame(*data.frame, viewport);
        else
            encodeRows(data.rows, viewport);
    }

    // A failed upload drops only this part of the cursor; the rest of the frame still goes out.
    const auto drawCursor = [&](GpuPipeline pipeline, const auto& vertices, GpuTextureId texture) {
        if (vertices.empty())
            return;
        auto buffer = bufferPool_.uploadRecords(std::span(vertices));
        if (!buffer)
            return;
        device_.setPipeline(pipeline, viewport);
        if (texture != 0)
            device_.setTexture(texture);
        device_.draw(buffer->id(), static_cast<std::int64_t>(vertices.size()));
    };
    // The cursor comes after all rows, and its coloured shape before the glyph on it, so the
    // character stays visible on a block.
    drawCursor(GpuPipeline::color, data.cursorColorVertices, 0);
    drawCursor(GpuPipeline::textGray, data.cursorGlyphVerticesGray, glyphs_->grayscale().texture());
    drawCursor(GpuPipeline::text, data.cursorGlyphVerticesColor, glyphs_->colorTexture());
    device_.endFrame();

    ProfileSpan commit("Metal.Commit");
    fence_ = device_.insertFence();
    // The pool gets these back once the fence says the GPU is done with them.
    inFlightBuffers_ = std::move(bufferPool_.frameBuffers());
    bufferPool_.frameBuffers().clear();
    // Without a fence no later check would return these buffers, so they go back to the pool now,
    // and the next `draw()` does not wait.
    if (fence_ == 0) {
        bufferPool_.recycle(std::move(inFlightBuffers_));
        inFlightBuffers_.clear();
    }
    return FrameResult::drawn;
}

// Finds the vertical range that differs from the last frame. None means the whole frame must be
// drawn; an empty span means nothing has to be.
std::optional<MetalTerminalRenderer::VerticalSpan> MetalTerminalRenderer::damagedBand(const DrawData& data, int width,
    int height, const Float4& clear, const std::optional<VerticalSpan>& cursor) const
{
    // The rows can be compared one by one only if size, background and row count match the last
    // frame and the data comes as rows, not as one `frame`.
    if (!lastFrame_ || lastFrame_->width != width || lastFrame_->height != height || lastFrame_->clear != clear
        || data.frame || data.rows.size() != data.rowsChanged.size() || data.rows.size() != data.rowExtents.size()
        || lastFrame_->rowExtents.size() != data.rowExtents.size() || !(data.rowHeight > 0))
        return std::nullopt;
    const auto hasImages = [](const std::shared_ptr<const RowDrawBuffers>& row) {
        return !row->underImageBuffers.empty() || !row->placeholderImageBuffers.empty() || !row->overImageBuffers.empty()
            || !row->otherImageBuffers.empty();
    };
    // Images may cover several rows: a frame with any draws them all.
    if (std::ranges::any_of(data.rows, hasImages))
        return std::nullopt;
    // Also true for a frame without rows, which is therefore drawn in full.
    if (std::ranges::all_of(data.rowsChanged, [](bool changed) { return changed; }))
        return std::nullopt;
    // There is one band, not a list, so everything between two changes is redrawn too. A row now
    // at 40 to 58 and before at 38 to 56 gives 38 to 58; a cursor last drawn at 80 to 96 stretches
    // that to 38 to 96.
    VerticalSpan band { std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() };
    const auto extend = [&](double bottom, double top) {
        band.bottom = std::min(band.bottom, bottom);
        band.top = std::max(band.top, top);
    };
    // A changed row as far as its cells reach now and reached in the last frame: what it drew into
    // a neighbour must go, what it draws there now must appear.
    for (std::size_t i = 0; i < data.rows.size(); ++i) {
        if (!data.rowsChanged[i])
            continue;
        extend(data.rowExtents[i].first, data.rowExtents[i].second);
        extend(lastFrame_->rowExtents[i].first, lastFrame_->rowExtents[i].second);
    }
    // The cursor where it is drawn now and where the last frame drew it.
    if (cursor)
        extend(cursor->bottom, cursor->top);
    if (lastFrame_->cursor)
        extend(lastFrame_->cursor->bottom, lastFrame_->cursor->top);
    if (!(band.top > band.bottom))
        return VerticalSpan {};
    // A band over the full height saves nothing, so it becomes a normal full frame.
    if (band.bottom <= 0 && band.top >= height)
        return std::nullopt;
    return band;
}

void MetalTerminalRenderer::encodeFrame(const FrameDrawData& frame, const Float2& viewport)
{
    // Uploads the records for this frame alone and draws them in one call. Texture 0 stands for a
    // pipeline that needs none.
    const auto cells = [&](GpuPipeline pipeline, const auto& records, GpuTextureId texture) {
        if (records.empty())
            return;
        auto buffer = bufferPool_.uploadRecords(std::span(records));
        if (!buffer)
            return;
        device_.setPipeline(pipeline, viewport);
        if (texture != 0)
            device_.setTexture(texture);
        device_.draw(buffer->id(), static_cast<std::int64_t>(records.size()));
    };
    // The order decides what covers what: backgrounds, images below the text, glyphs, decorations,
    // then the remaining images.
    cells(GpuPipeline::cellColor, frame.backgroundCells, 0);
    drawImageDraws(frame.underImageDraws, viewport);
    cells(GpuPipeline::cellTextGray, frame.glyphCellsGray, glyphs_->grayscale().texture());
    cells(GpuPipeline::cellText, frame.glyphCellsColor, glyphs_->colorTexture());
    cells(GpuPipeline::cellColor, frame.decorationCells, 0);
    drawImageDraws(frame.placeholderImageDraws, viewport);
    drawImageDraws(frame.overImageDraws, viewport);
    drawImageDraws(frame.otherImageDraws, viewport);
}

void MetalTerminalRenderer::drawImageDraws(const std::vector<ImageDraw>& draws, const Float2& viewport)
{
    if (draws.empty())
        return;
    device_.setPipeline(GpuPipeline::text, viewport);
    for (const ImageDraw& draw : draws) {
        if (draw.vertices.empty())
            continue;
        // Each image has its own texture and so its own draw call; one whose upload fails is
        // skipped without losing the others.
        auto buffer = bufferPool_.uploadRecords(std::span(draw.vertices));
        if (!buffer)
            continue;
        device_.setTexture(draw.texture);
        device_.draw(buffer->id(), static_cast<std::int64_t>(draw.vertices.size()));
    }
}

void MetalTerminalRenderer::encodeRows(const std::vector<std::shared_ptr<const RowDrawBuffers>>& rows, const Float2& viewport)
{
    using Buffer = std::shared_ptr<GpuBuffer> RowDrawBuffers::*;
    using Count = std::int64_t RowDrawBuffers::*;
    // Draws one layer of all rows before the next layer starts. Going row by row instead would let
    // a row's background cover glyphs that reach into it from a neighbour already drawn. It also
    // means pipeline and texture are set once per layer, and not at all if no row has a buffer for
    // it.
    const auto pass = [&](Buffer buffer, Count count, GpuPipeline pipeline, GpuTextureId texture) {
        const auto first = std::ranges::find_if(rows, [&](const auto& row) { return (*row).*buffer != nullptr; });
        if (first == rows.end())
            return;
        device_.setPipeline(pipeline, viewport);
        if (texture != 0)
            device_.setTexture(texture);
        for (const auto& row : rows) {
            if ((*row).*buffer && (*row).*count != 0)
                device_.draw(((*row).*buffer)->id(), (*row).*count);
        }
    };
    pass(&RowDrawBuffers::backgroundBuffer, &RowDrawBuffers::backgroundCount, GpuPipeline::cellColor, 0);
    encodeRowImages(rows, &RowDrawBuffers::underImageBuffers, viewport);
    pass(&RowDrawBuffers::glyphGrayBuffer, &RowDrawBuffers::glyphGrayCount, GpuPipeline::cellTextGray,
        glyphs_->grayscale().texture());
    pass(&RowDrawBuffers::glyphColorBuffer, &RowDrawBuffers::glyphColorCount, GpuPipeline::cellText,
        glyphs_->colorTexture());
    pass(&RowDrawBuffers::decorationBuffer, &RowDrawBuffers::decorationCount, GpuPipeline::cellColor, 0);
    encodeRowImages(rows, &RowDrawBuffers::placeholderImageBuffers, viewport);
    encodeRowImages(rows, &RowDrawBuffers::overImageBuffers, viewport);
    encodeRowImages(rows, &RowDrawBuffers::otherImageBuffers, viewport);
}

void MetalTerminalRenderer::encodeRowImages(const std::vector<std::shared_ptr<const RowDrawBuffers>>& rows,
    std::vector<ImageDrawBuffer> RowDrawBuffers::*list, const Float2& viewport)
{
    // Avoids a pipeline change when no row has images of this kind.
    if (std::ranges::none_of(rows, [&](const auto& row) { return !((*row).*list).empty(); }))
        return;
    device_.setPipeline(GpuPipeline::text, viewport);
    for (const auto& row : rows) {
        for (const ImageDrawBuffer& image : (*row).*list) {
            if (!image.buffer)
                continue;
            device_.setTexture(image.texture);
            device_.draw(image.buffer->id(), image.vertexCount);
        }
    }
}

// ---- Cursor blink -------------------------------------------------------------------------------

void MetalTerminalRenderer::updateCursorBlink(bool blinking)
{
    if (blinking) {
        // `draw()` calls this for each frame, so a blink already running is left alone; restarting
        // it here would keep the cursor lit as long as frames keep coming.
        if (blinkTask_ || terminalView_.isNull())
            return;
        cursorBlinkOn_ = true;
        scheduleBlinkTick();
        return;
    }
    if (blinkTask_) {
        blinkTask_.reset();
        // The blink may stop in its dark phase; without this a steady cursor would stay invisible.
        cursorBlinkOn_ = true;
    }
}

void MetalTerminalRenderer::scheduleBlinkTick()
{
    if (terminalView_.isNull())
        return;
    blinkTask_ = terminalView_->scheduler().scheduleAfter(cursorBlinkInterval, [this] {
        // Each tick is a single timer that arms its successor.
        const auto finished = std::move(blinkTask_);
        cursorBlinkOn_ = !cursorBlinkOn_;
        // Armed before the redraw is requested: a draw from inside `requestRedraw` that found
        // `blinkTask_` empty would start a new blink with the cursor on and undo the toggle above.
        scheduleBlinkTick();
        if (requestRedraw)
            requestRedraw();
    });
}

void MetalTerminalRenderer::restartCursorBlink()
{
    if (!blinkTask_)
        return;
    cursorBlinkOn_ = true;
    // Replaces the pending tick, so the cursor stays lit for a full interval from now instead of
    // the rest of the old one.
    scheduleBlinkTick();
}

} // namespace Marrowick
