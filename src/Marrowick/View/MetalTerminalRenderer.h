#pragma once

#include "Marrowick/Core/Buffer.h"
#include "Marrowick/Core/KittyGraphicsState.h"
#include "Marrowick/Core/MainLoopScheduler.h"
#include "Marrowick/View/Gpu/BufferPool.h"
#include "Marrowick/View/Gpu/CellGlyphPlacements.h"
#include "Marrowick/View/Gpu/GlyphAtlas.h"
#include "Marrowick/View/Gpu/GlyphAtlasSet.h"
#include "Marrowick/View/Gpu/GlyphKey.h"
#include "Marrowick/View/Gpu/GlyphRasterizer.h"
#include "Marrowick/View/Gpu/GpuGeometry.h"
#include "Marrowick/View/Gpu/MetalBufferingMode.h"
#include "Marrowick/View/Gpu/MetalError.h"
#include "Marrowick/View/Gpu/ShaperCache.h"
#include "Marrowick/View/NewGlyphBudget.h"
#include "Marrowick/View/RowTextLayout.h"
#include "Marrowick/View/TextAttributes.h"
#include "Marrowick/View/ViewLineSegment.h"

#include <QPointer>
#include <QRawFont>
#include <QSizeF>

#include <array>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace Marrowick {

class Terminal;
class TerminalView;

// Frame-wide properties every cached row depends on; any change rebuilds every row.
struct CacheSignature {
    double scale = 0;
    double cellWidth = 0;
    double cellHeight = 0;
    double viewWidth = 0;
    double viewHeight = 0;
    std::int64_t yDisp = 0;
    std::int64_t rows = 0;
    std::int64_t cols = 0;
    // Compared as a font, not by its key: building the key on every frame cost more than the row.
    QFont font;
    double fontSize = 0;
    bool isAltBuffer = false;
    KittyCacheStamp kittyStamp;
    bool fontSmoothing = true;
    friend bool operator==(const CacheSignature&, const CacheSignature&) = default;
};

struct RowCacheEntry {
    // The line the entry was built from, held weakly: identity without keeping the line alive.
    std::weak_ptr<BufferLine> lineRef;
    std::uint64_t generation = 0;
    std::optional<RowDrawData> data;
    // Held by this entry alone unless a frame's DrawData still shares it.
    std::shared_ptr<RowDrawBuffers> buffers;
    // How far the row's cells reach below and above its own span (pixels, y up).
    std::pair<double, double> extentBeyond;
};

// Draws a terminal view's screen through a GpuDevice: glyph atlases, a per-row cache of built rows,
// the cursor, and frame pacing with one frame in flight. Everything runs on the view's thread and
// never waits for the GPU: the frame in flight is a fence tested without waiting.
class MetalTerminalRenderer {
public:
    static constexpr int atlasInitialSize = 1024;
    static constexpr int atlasMaxSize = 2048;
    static constexpr double cursorBlinkInterval = 0.7;
    // How soon a refused frame tests the fence again.
    static constexpr double fenceRetestInterval = 0.001;
    // How soon a frame dropped with nothing in flight is tried again.
    static constexpr double droppedFrameRetryInterval = 0.016;

    // The device must outlive the renderer. Glyphs come from the given atlas set (the one every view
    // of the GL context draws from), else from a set of its own. Fails with `atlasUnavailable`
    // when an atlas texture cannot be made.
    static std::expected<std::unique_ptr<MetalTerminalRenderer>, MetalError> create(
        GpuDevice& device, TerminalView& view, std::shared_ptr<GlyphAtlasSet> glyphs = {});
    ~MetalTerminalRenderer();
    MetalTerminalRenderer(const MetalTerminalRenderer&) = delete;
    MetalTerminalRenderer& operator=(const MetalTerminalRenderer&) = delete;

    // Asks the host for one more frame (the GL widget's update).
    std::function<void()> requestRedraw;
    // Asks for the frame that brings the glyphs a frame left out: the terminal view's next display
    // update, so that it comes with the output's frame instead of beside it. Unset, requestRedraw.
    std::function<void()> requestDeferredRedraw;

    // Texts never drawn before (shaped, rasterized and placed in the atlases) take at most this
    // much of a frame's build once `newTextsAtLeast` of them are placed: the rows of the rest are
    // drawn without them and built again by the next frame (see NewGlyphBudget).
    static constexpr double newGlyphBudget = NewGlyphBudget::seconds;
    static constexpr int newTextsAtLeast = NewGlyphBudget::textsAtLeast;
    static constexpr double deferredGlyphsInterval = NewGlyphBudget::deferredFrameInterval;
    // Another budget, measured with another clock (seconds, monotonic); tests use it.
    void setNewGlyphBudget(double seconds, std::function<double()> clock, int atLeast = 1);
    // Rows the last frame build drew without some of their glyphs.
    std::int64_t rowsDeferredLastFrame() const { return rowsDeferred_; }

    enum class FrameResult : std::uint8_t {
        drawn,
        inFlight, // the previous frame is still on the GPU: remembered in `pendingRedraw`
        noView, // the terminal view is gone
        noDrawable, // nothing to draw into, or no terminal yet: tried again once on a timer
    };
    // One frame into a drawable of that many pixels.
    FrameResult draw(int drawableWidth, int drawableHeight);
    // The scale a frame draws at: the view's override, else its window's scale; never below 1.
    double frameScale() const;
    // Tests the fence of the frame in flight; once it has signalled, its buffers go back to the pool
    // and a refused frame is asked for again, once.
    void checkFrameCompletion();
    bool frameInFlight() const { return fence_ != 0; }
    bool pendingRedraw() const { return pendingRedraw_; }

    // The frame build: the visible rows (from the cache where valid) and the cursor.
    DrawData buildDrawData(double scale);
    RowDrawData buildRowDrawData(std::int64_t row, const Buffer& buffer, std::int64_t yDisp, double cellWidth,
        double cellHeight, double baselineOffset, double viewWidthPx, double scale);
    // First and last visible absolute rows and the display offset.
    struct VisibleRows {
        std::int64_t first = 0;
        std::int64_t last = 0;
        std::int64_t yDisp = 0;
    };
    static std::optional<VisibleRows> visibleRows(const Buffer& buffer);
    // The row's buffers, written over `previous` (the row's last ones, which no frame in flight may
    // read) where they are large enough.
    RowDrawBuffers makeRowDrawBuffers(const RowDrawData& data, RowDrawBuffers previous = {});

    // ---- Pictures ------------------------------------------------------------------------------

    // Textures of line stripes (by stripe, dropped once the stripe is gone) and of kitty images
    // (by id, remade when the stored image's signature changes). Rows are uploaded bottom row
    // first, like the atlases, so every picture's texture rectangle runs (0, 0)–(1, 1).
    GpuTextureId imageTexture(const std::shared_ptr<TerminalImage>& image);
    GpuTextureId kittyTexture(std::uint32_t imageId);
    static KittyImageSignature kittySignature(const KittyGraphicsImage& image);
    // Drops the textures of stripes that are gone and of kitty ids the store no longer holds.
    void pruneKittyTextureCache();
    // The virtual placements of the screen in use, by image id.
    static std::unordered_map<std::uint32_t, std::vector<KittyPlacementRecord>> placeholderPlacements(const Terminal& terminal);
    struct RowImageGeometry {
        double bottom = 0; // points, y up
        double cellWidth = 0;
        double cellHeight = 0;
        double scale = 1; // drawable pixels per point
        double backingScale = 1; // device pixels per point, for kitty pixel offsets
        GpuGeometry::RenderMode mode = GpuGeometry::RenderMode::single;
        GpuGeometry::FloatRect clip;
        bool noClip = true;
        double anchorY = 0;
    };
    void appendRowImages(RowDrawData& data, const RowTextLayout& layout, const RowImageGeometry& geometry);
    void appendPlaceholderImages(RowDrawData& data, const RowTextLayout& layout, const RowImageGeometry& geometry);
    std::size_t imageTextureCount() const { return imageTextureCache_.size(); }
    std::size_t kittyTextureCount() const { return kittyTextureCache_.size(); }

    struct CursorVertices {
        std::vector<ColorVertex> color;
        std::vector<GlyphVertex> gray;
        std::vector<GlyphVertex> colorGlyphs;
    };
    CursorVertices cursorVertices(std::int64_t topRow, std::int64_t firstRow, std::int64_t lastRow, double scale,
        double cellWidth, double cellHeight, double baselineOffset);
    void updateCursorBlink(bool blinking);
    bool cursorBlinkOn() const { return cursorBlinkOn_; }
    bool cursorBlinkTimerActive() const { return blinkTask_ != nullptr; }
    // Shows the cursor steadily from now and restarts its blink: typing never lands in a dark phase.
    void restartCursorBlink();

    // The glyphs a cell's text draws with in a face (`face` of `placements()`, made from `font`),
    // rasterized and placed on first use. Valid until the next lookup.
    const PlacedGlyphs& placedGlyphs(std::size_t face, const QFont& font, QStringView text, double faceScale, int stretch);
    CellGlyphPlacements& placements() { return placements_; }
    const ScaledFace& scaledFace(const QRawFont& font, double scale, int stretch = 1)
    {
        return glyphs_->scaledFace(font, scale, stretch);
    }
    std::optional<GlyphEntry> glyphEntry(const ScaledFace& face, std::uint32_t glyph);
    std::optional<CustomGlyphEntry> customGlyphEntry(std::uint32_t codePoint, std::int64_t cellWidthPx,
        std::int64_t cellHeightPx, std::int64_t baseThicknessPx, double scale, bool antiAlias);

    GlyphAtlas& grayscaleAtlas() { return glyphs_->grayscale(); }
    // None until the first colour glyph.
    GlyphAtlas* colorAtlas() { return glyphs_->existingColor(); }
    const std::shared_ptr<GlyphAtlasSet>& glyphAtlasSet() const { return glyphs_; }
    BufferPool& bufferPool() { return bufferPool_; }
    ShaperCache& shaperCache() { return glyphs_->shaper; }
    GlyphRasterizer& rasterizer() { return rasterizer_; }
    const std::unordered_map<std::int64_t, RowCacheEntry>& rowCache() const { return rowCache_; }
    std::size_t glyphCacheSize() const { return glyphs_->glyphs.size(); }
    std::size_t customGlyphCacheSize() const { return glyphs_->customGlyphs.size(); }
    bool atlasResetDuringBuild() const { return atlasResetDuringBuild_; }
    bool atlasResetHandled() const { return atlasResetHandled_; }
    // Rows built (not taken from the cache) by the last frame build, rebuild included.
    std::int64_t rowsBuiltLastFrame() const { return rowsBuilt_; }
    // The band of the drawable (pixels, y up) the last frame drew when it drew only what changed;
    // none after a whole frame.
    struct VerticalSpan {
        double bottom = 0;
        double top = 0;
    };
    struct Band {
        int bottom = 0;
        int top = 0;
        friend bool operator==(const Band&, const Band&) = default;
    };
    std::optional<Band> lastFrameBand() const { return lastBand_; }
    // Rows whose cells the last frame encoded.
    std::int64_t rowsEncodedLastFrame() const { return rowsEncoded_; }
    // The next frame draws everything (the drawable lost what the last frame drew).
    void invalidateLastFrame() { lastFrame_.reset(); }
    static bool profilingEnabled();

private:
    MetalTerminalRenderer(GpuDevice& device, TerminalView& view, std::shared_ptr<GlyphAtlasSet> glyphs);
    void atlasReset();
    // Draws a glyph missing from the atlases and places it there under the key.
    std::optional<GlyphEntry> placeGlyph(const GlyphKey& key, const QRawFont& font, double drawScale);
    const GlyphAtlas& atlasOf(GlyphAtlasKind kind) { return kind == GlyphAtlasKind::color ? *glyphs_->existingColor() : glyphs_->grayscale(); }
    // The band a frame must draw again over the last one, none when it must draw everything.
    std::optional<VerticalSpan> damagedBand(const DrawData& data, int width, int height, const Float4& clear,
        const std::optional<VerticalSpan>& cursor) const;
    void encodeFrame(const FrameDrawData& frame, const Float2& viewport);
    void encodeRows(const std::vector<std::shared_ptr<const RowDrawBuffers>>& rows, const Float2& viewport);
    void drawImageDraws(const std::vector<ImageDraw>& draws, const Float2& viewport);
    void encodeRowImages(const std::vector<std::shared_ptr<const RowDrawBuffers>>& rows,
        std::vector<ImageDrawBuffer> RowDrawBuffers::*list, const Float2& viewport);
    std::vector<ImageDrawBuffer> makeImageDrawBuffers(const std::vector<ImageDraw>& draws);
    void scheduleBlinkTick();
    void scheduleFenceRetest();
    void scheduleDroppedFrameRetry();
    void appendRowGlyphs(RowDrawData& data, const ViewLineSegment& segment, double cellWidth, double baseline,
        double scale, const GpuGeometry::FloatRect& clip, bool noClip, BufferLine::RenderLineMode mode,
        double anchorY);

    // Line positions of a font in points, y down from the baseline as Qt measures them.
    struct FontLines {
        double underlinePosition = 0;
        double underlineThickness = 0;
        double xHeight = 0;
        double descent = 0;
        double leading = 0;
    };
    const FontLines& fontLines(TextAttributes::FontVariant variant, const QFont& font);

    GpuDevice& device_;
    QPointer<TerminalView> terminalView_;
    // Measured again only when the variant's font changes: measuring per frame would cost more
    // than the keystroke's row.
    struct MeasuredFontLines {
        QFont font;
        FontLines lines;
    };
    std::array<std::optional<MeasuredFontLines>, 4> fontLines_;
    BufferPool bufferPool_;
    // Shared with the other views of the context; `glyphsEpoch_` is the set's epoch the cached
    // rows were built in.
    std::shared_ptr<GlyphAtlasSet> glyphs_;
    std::uint64_t glyphsEpoch_ = 0;
    GlyphRasterizer rasterizer_;
    CellGlyphPlacements placements_;
    // A text some of whose glyphs could not be placed: looked up again next time.
    PlacedGlyphs unplaced_;
    // What placing new texts cost this frame build, and whether the row being built left some out.
    double glyphBudget_ = newGlyphBudget;
    // This frame's share: less while more output waits.
    double frameGlyphBudget_ = newGlyphBudget;
    std::function<double()> glyphClock_;
    double glyphTimeSpent_ = 0;
    int textsAtLeast_ = newTextsAtLeast;
    int textsPlaced_ = 0;
    bool rowDeferred_ = false;
    // The last glyph placed failed for want of room in an atlas (not for want of ink).
    bool lastPlacementLacksRoom_ = false;
    std::int64_t rowsDeferred_ = 0;
    std::unique_ptr<MainLoopScheduler::Task> deferredGlyphsFrame_;
    // The row being built.
    RowDrawData rowScratch_;
    // Cells of the last frame that went up in its own buffers, list by list.
    std::array<std::size_t, 4> aggregatedSizes_ {};
    std::unordered_map<std::int64_t, RowCacheEntry> rowCache_;
    // The first and last row shown when entries outside them were last dropped.
    std::optional<std::pair<std::int64_t, std::int64_t>> cachePrunedFor_;
    std::optional<MetalBufferingMode> cacheBufferingMode_;
    std::optional<CacheSignature> cacheSignature_;
    struct ImageTextureEntry {
        std::weak_ptr<TerminalImage> image;
        GpuTextureId texture = 0;
    };
    std::unordered_map<const TerminalImage*, ImageTextureEntry> imageTextureCache_;
    struct KittyTextureEntry {
        KittyImageSignature signature;
        GpuTextureId texture = 0;
    };
    std::unordered_map<std::uint32_t, KittyTextureEntry> kittyTextureCache_;
    // Placeholder placements of the frame being built.
    std::unordered_map<std::uint32_t, std::vector<KittyPlacementRecord>> framePlacements_;

    bool atlasResetDuringBuild_ = false;
    bool atlasResetHandled_ = false;
    std::int64_t rowsBuilt_ = 0;
    // The last frame built every row again (output streaming, a resize, a new font).
    bool lastBuildBuiltEveryRow_ = false;

    bool cursorBlinkOn_ = true;
    std::unique_ptr<MainLoopScheduler::Task> blinkTask_;

    // What the drawable holds since the last frame, so the next can draw only what changed.
    struct LastFrame {
        int width = 0;
        int height = 0;
        Float4 clear {};
        std::optional<VerticalSpan> cursor;
        std::vector<std::pair<double, double>> rowExtents;
    };
    std::optional<LastFrame> lastFrame_;
    std::optional<Band> lastBand_;
    std::int64_t rowsEncoded_ = 0;
    bool drawing_ = false;

    std::uint64_t fence_ = 0;
    std::vector<std::shared_ptr<GpuBuffer>> inFlightBuffers_;
    bool pendingRedraw_ = false;
    std::unique_ptr<MainLoopScheduler::Task> fenceRetest_;
    std::unique_ptr<MainLoopScheduler::Task> droppedFrameRetry_;
    bool droppedFrameRetried_ = false;
};

} // namespace Marrowick
