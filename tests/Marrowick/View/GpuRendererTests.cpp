// The GPU renderer's logic on a recording device: the row cache and its dirty rows, frame pacing
// and the buffer pool, glyph placement, the cursor, and the switch's failure path.

#include "RecordingGpuDevice.h"
#include "ViewTestSupport.h"

#include "Marrowick/View/CaretView.h"
#include "Marrowick/View/Gpu/GlGpuDevice.h"
#include "Marrowick/View/Gpu/GlyphAtlasSet.h"
#include "Marrowick/View/Gpu/GlyphRasterizer.h"
#include "Marrowick/View/MetalTerminalRenderer.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <limits>
#include <utility>

namespace Marrowick {
namespace {

using Testing::FixedCellView;
using Testing::ManualScheduler;
using Testing::RecordingGpuDevice;

// 80 x 24 cells of 8 x 16 at scale 1; the renderer runs on a recording device.
class GpuRenderer : public ::testing::Test {
protected:
    static constexpr int viewWidth = 80 * 8 + static_cast<int>(TerminalView::scrollerWidth);
    static constexpr int viewHeight = 24 * 16;

    void SetUp() override
    {
        view = std::make_unique<FixedCellView<>>(QSizeF(8, 16), 1.0, QRect(0, 0, viewWidth, viewHeight), std::nullopt,
            nullptr, scheduler.timing());
        view->resize(viewWidth, viewHeight);
        view->getTerminal().setCursorStyle(CursorStyle::steadyBlock);
        view->setTerminalFocus(true);
        auto made = MetalTerminalRenderer::create(device, *view);
        ASSERT_TRUE(made);
        renderer = std::move(*made);
        renderer->requestRedraw = [this] { ++redrawRequests; };
        // Glyphs are placed whatever they cost, unless a test gives a budget and a clock.
        renderer->setNewGlyphBudget(std::numeric_limits<double>::infinity(), [] { return 0.0; });
    }
    void TearDown() override
    {
        renderer.reset();
        view.reset();
    }

    DrawData frame() { return renderer->buildDrawData(1); }
    std::int64_t yDisp() const { return view->getTerminal().displayBuffer().yDisp(); }

    ManualScheduler scheduler;
    RecordingGpuDevice device;
    std::unique_ptr<FixedCellView<>> view;
    std::unique_ptr<MetalTerminalRenderer> renderer;
    int redrawRequests = 0;
};

TEST_F(GpuRenderer, UnchangedRowsComeFromTheCacheWithoutNewBuffers)
{
    view->feed("hello\r\nworld");
    frame();
    EXPECT_EQ(renderer->rowsBuiltLastFrame(), 24);
    const auto buffers = device.buffersCreated;
    frame();
    EXPECT_EQ(renderer->rowsBuiltLastFrame(), 0);
    EXPECT_EQ(device.buffersCreated, buffers);

    // A changed cell changes its line's generation: only that row is built again.
    view->feed("\x1b[5;3Hx");
    frame();
    EXPECT_EQ(renderer->rowsBuiltLastFrame(), 1);
    EXPECT_TRUE(renderer->rowCache().contains(4));
}

TEST_F(GpuRenderer, DirtyRowsAreClampedJoinedAndTakenOnce)
{
    view->feed(std::string(40, '\n'));
    frame();
    const std::int64_t top = yDisp();
    ASSERT_GT(top, 5);
    struct Case {
        std::vector<Terminal::RowRange> ranges;
        std::int64_t rebuilt;
    };
    const std::vector<Case> cases {
        { { { top - 5, top - 2 } }, 0 }, // above the screen: nothing
        { { { top + 20, top + 40 } }, 4 }, // clamped to the last four rows
        // Two updates before a frame: both are drawn (the second does not replace the first).
        { { { top + 1, top + 1 }, { top + 5, top + 5 } }, 5 },
    };
    for (const Case& c : cases) {
        for (const auto& range : c.ranges)
            view->addMetalDirtyRange(range);
        frame();
        EXPECT_EQ(renderer->rowsBuiltLastFrame(), c.rebuilt);
        EXPECT_FALSE(view->metalDirtyRange());
    }
}

TEST_F(GpuRenderer, FrameWidePropertiesRebuildEveryRow)
{
    view->feed(std::string(30, '\n'));
    const std::vector<std::pair<const char*, std::function<void()>>> changes {
        { "scrolling", [&] { view->scrollUp(1); } },
        { "font smoothing", [&] { view->setFontSmoothing(false); } },
        { "cell size", [&] { view->setCell(QSizeF(9, 18)); } },
        { "alternate screen", [&] { view->feed("\x1b[?1049h"); } },
        { "font family at the same size", [&] {
             QFont font = view->fontSet().normal;
             font.setFamily(font.family() == QStringLiteral("DejaVu Serif") ? QStringLiteral("DejaVu Sans Mono")
                                                                             : QStringLiteral("DejaVu Serif"));
             view->setTerminalFont(font);
         } },
    };
    for (const auto& [name, change] : changes) {
        frame();
        change();
        frame();
        EXPECT_EQ(renderer->rowsBuiltLastFrame(), view->getTerminal().rows()) << name;
    }
}

TEST_F(GpuRenderer, BufferingModesShareTheCachedRows)
{
    view->feed("one\r\ntwo");
    frame();
    view->setMetalBufferingMode(MetalBufferingMode::perFrameAggregated);
    const DrawData aggregated = frame();
    EXPECT_EQ(renderer->rowsBuiltLastFrame(), 0);
    ASSERT_TRUE(aggregated.frame);
    EXPECT_TRUE(aggregated.rows.empty());
    EXPECT_EQ(aggregated.frame->glyphCellsGray.size(), 6u);
    for (const auto& [row, entry] : renderer->rowCache())
        EXPECT_FALSE(entry.buffers) << row;

    view->setMetalBufferingMode(MetalBufferingMode::perRowPersistent);
    const auto buffers = device.buffersCreated;
    const DrawData rows = frame();
    EXPECT_EQ(renderer->rowsBuiltLastFrame(), 0);
    EXPECT_EQ(rows.rows.size(), 24u);
    EXPECT_EQ(device.buffersCreated, buffers + 2); // the glyph buffers of the two rows with text
}

TEST_F(GpuRenderer, AnAtlasGrowthDuringABuildBuildsTheFrameOnceMore)
{
    view->feed("abc");
    // Full: the frame's first glyph makes the atlas grow.
    GlyphAtlas& atlas = renderer->grayscaleAtlas();
    ASSERT_TRUE(atlas.allocate(1022, 1022));
    const DrawData data = frame();
    EXPECT_EQ(atlas.size(), 2048);
    EXPECT_EQ(renderer->rowsBuiltLastFrame(), 48);
    EXPECT_FALSE(renderer->atlasResetHandled());
    ASSERT_EQ(renderer->rowCache().size(), 24u);
    // Every glyph's texture coordinates are for the grown atlas (below the big entry, v just
    // above one half; coordinates of the old size would pass 1).
    const auto cells = device.records<TextCell>(data.rows[0]->glyphGrayBuffer->id(), data.rows[0]->glyphGrayCount);
    ASSERT_EQ(cells.size(), 3u);
    for (const TextCell& cell : cells)
        EXPECT_LE(cell.texOrigin[1] + cell.texSize[1], 0.55f);
}

// Two views drawing from one atlas set, each through a device of its own (in the one context):
// glyphs are placed once, a growth by one rebuilds the other's rows, and the textures
// go with the last view.
TEST_F(GpuRenderer, ViewsSharingAnAtlasSetPlaceEachGlyphOnce)
{
    view->feed("shared");
    frame();
    const auto glyphs = renderer->glyphCacheSize();
    const auto uploads = device.uploads;
    const std::shared_ptr<GlyphAtlasSet> set = renderer->glyphAtlasSet();

    RecordingGpuDevice secondDevice(&device);
    FixedCellView<> second(QSizeF(8, 16), 1.0, QRect(0, 0, viewWidth, viewHeight), std::nullopt, nullptr, scheduler.timing());
    second.resize(viewWidth, viewHeight);
    auto made = MetalTerminalRenderer::create(secondDevice, second, set);
    ASSERT_TRUE(made);
    std::unique_ptr<MetalTerminalRenderer> other = std::move(*made);
    EXPECT_EQ(device.textures.size(), 1u); // no atlas of its own
    second.feed("shared");
    const DrawData data = other->buildDrawData(1);
    EXPECT_EQ(renderer->glyphCacheSize(), glyphs);
    EXPECT_EQ(device.uploads + secondDevice.uploads, uploads);
    ASSERT_EQ(data.rows[0]->glyphGrayCount, 6);

    // A new glyph goes up through the device of the view that drew it.
    second.feed("Q");
    other->buildDrawData(1);
    EXPECT_EQ(device.uploads, uploads);
    EXPECT_GT(secondDevice.uploads, 0);

    // The first view grows the atlas: the second's cached rows point at places of the old atlas and
    // are built again. The atlas is filled to its last row, so the growth puts every glyph placed
    // after it in the new upper half.
    GlyphAtlas& atlas = set->grayscale();
    ASSERT_TRUE(atlas.allocate(atlas.size() - 2, atlas.size() - atlas.nextY() - atlas.rowHeight() - 2));
    ASSERT_EQ(atlas.size(), 1024);
    view->feed("!");
    frame();
    ASSERT_EQ(atlas.size(), 2048);
    const DrawData grown = other->buildDrawData(1);
    EXPECT_EQ(other->rowsBuiltLastFrame(), 24);
    const auto cells = secondDevice.records<TextCell>(grown.rows[0]->glyphGrayBuffer->id(), grown.rows[0]->glyphGrayCount);
    ASSERT_EQ(cells.size(), 7u);
    for (const TextCell& cell : cells)
        EXPECT_GE(cell.texOrigin[1], 0.5f);

    // The first view goes: the atlas stays for the second, which uploads through its own device.
    const GpuTextureId texture = set->grayscale().texture();
    renderer.reset();
    EXPECT_TRUE(device.textures.contains(texture));
    second.feed("\r\nZ");
    other->buildDrawData(1);
    EXPECT_TRUE(device.textures.contains(texture));
    other.reset();
    EXPECT_TRUE(device.textures.contains(texture)); // the test still holds the set
}

TEST_F(GpuRenderer, TheLastViewOfAnAtlasSetDeletesItsTextures)
{
    view->feed("x");
    frame();
    EXPECT_EQ(renderer->colorAtlas(), nullptr); // made at the first colour glyph only
    ASSERT_EQ(device.textures.size(), 1u);
    renderer.reset();
    EXPECT_TRUE(device.textures.empty());
}

TEST_F(GpuRenderer, RequestsWhileAFrameIsInFlightGiveOneRedrawWhenItCompletes)
{
    device.signalFences = false;
    EXPECT_EQ(renderer->draw(viewWidth, viewHeight), MetalTerminalRenderer::FrameResult::drawn);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(renderer->draw(viewWidth, viewHeight), MetalTerminalRenderer::FrameResult::inFlight);
    EXPECT_EQ(device.frames, 1);
    scheduler.advanceMs(5);
    EXPECT_EQ(redrawRequests, 0);
    device.signalAll();
    scheduler.advanceMs(1);
    EXPECT_EQ(redrawRequests, 1);
    EXPECT_FALSE(renderer->pendingRedraw());
    scheduler.advanceMs(100);
    EXPECT_EQ(redrawRequests, 1);
}

TEST_F(GpuRenderer, AFrameDrawsAgainOnlyTheChangedRowsWhatTheyReachAndTheCursor)
{
    using Band = std::pair<int, int>;
    // Row i spans y (up) from 384 - 16 (i + 1) to 384 - 16 i.
    const auto rowsBand = [](int first, int last) { return Band { viewHeight - 16 * (last + 1), viewHeight - 16 * first }; };
    view->feed("hello\r\nworld\x1b[11;5H");
    ASSERT_EQ(renderer->draw(viewWidth, viewHeight), MetalTerminalRenderer::FrameResult::drawn);
    EXPECT_FALSE(device.partialBand) << "the first frame draws everything";

    // A typed character whose glyph stays in its cell: its row alone is cleared and drawn.
    view->feed("x");
    ASSERT_EQ(renderer->draw(viewWidth, viewHeight), MetalTerminalRenderer::FrameResult::drawn);
    EXPECT_EQ(device.partialBand, rowsBand(10, 10));
    EXPECT_EQ(renderer->rowsEncodedLastFrame(), 1);

    // Marks stacked above a letter reach into the row above: that row is cleared and drawn too,
    // and again when the letter goes, so nothing of the marks stays behind.
    view->feed("x\u0302\u0302\u0302\u0302\u0302\u0302");
    renderer->draw(viewWidth, viewHeight);
    ASSERT_TRUE(device.partialBand);
    EXPECT_EQ(device.partialBand->first, rowsBand(10, 10).first);
    EXPECT_GT(device.partialBand->second, rowsBand(10, 10).second);
    EXPECT_EQ(renderer->rowsEncodedLastFrame(), 2);
    view->feed("\b\x1b[K");
    renderer->draw(viewWidth, viewHeight);
    ASSERT_TRUE(device.partialBand);
    EXPECT_GT(device.partialBand->second, rowsBand(10, 10).second);
    view->feed("y");
    renderer->draw(viewWidth, viewHeight);
    EXPECT_EQ(device.partialBand, rowsBand(10, 10));

    // The cursor moved without a changed row: where it was and where it is.
    view->feed("\x1b[21;1H");
    renderer->draw(viewWidth, viewHeight);
    EXPECT_EQ(device.partialBand, (Band { rowsBand(20, 20).first, rowsBand(10, 10).second }));

    // Whatever the last frame left that this one cannot build on draws everything.
    struct Case {
        const char* name;
        std::function<void()> change;
        std::pair<int, int> size;
    };
    const Case cases[] = {
        { "a new background colour", [&] { view->setNativeBackgroundColor(QColor(10, 20, 30)); }, { viewWidth, viewHeight } },
        { "a new drawable size", [] {}, { viewWidth, viewHeight - 16 } },
        { "every row changed", [&] { view->addMetalDirtyRange({ yDisp(), yDisp() + 23 }); }, { viewWidth, viewHeight } },
        { "rows built without being drawn", [&] { view->feed("y"); frame(); }, { viewWidth, viewHeight } },
    };
    for (const Case& c : cases) {
        // The first may have to draw everything after the case before.
        renderer->draw(viewWidth, viewHeight);
        renderer->draw(viewWidth, viewHeight);
        ASSERT_TRUE(device.partialBand) << c.name;
        c.change();
        renderer->draw(c.size.first, c.size.second);
        EXPECT_FALSE(device.partialBand) << c.name;
        EXPECT_EQ(renderer->rowsEncodedLastFrame(), 24) << c.name;
    }

    // Nothing changed and no cursor drawn: the framebuffer is left as it is.
    view->feed("\x1b[?25l");
    renderer->draw(viewWidth, viewHeight);
    const auto frames = device.frames;
    EXPECT_EQ(renderer->draw(viewWidth, viewHeight), MetalTerminalRenderer::FrameResult::drawn);
    EXPECT_EQ(device.frames, frames);
}

// A typed character writes its row's records over the row's last buffer, but never over one a
// frame in flight or a frame build still held elsewhere may read: those keep what they held.
TEST_F(GpuRenderer, ARowsBufferIsWrittenOverOnlyWhenNothingStillReadsIt)
{
    const auto glyphBuffer = [](const DrawData& data) { return data.rows[0]->glyphGrayBuffer; };
    view->feed("ab");
    ASSERT_EQ(renderer->draw(viewWidth, viewHeight), MetalTerminalRenderer::FrameResult::drawn);
    renderer->checkFrameCompletion();
    const std::uint32_t drawn = glyphBuffer(frame())->id();
    const std::vector<std::uint8_t> held = device.buffers.at(drawn);

    // Nothing reads it: written over in place.
    const auto created = device.buffersCreated;
    view->feed("c");
    const DrawData typed = frame();
    EXPECT_EQ(glyphBuffer(typed)->id(), drawn);
    EXPECT_EQ(device.buffersCreated, created);
    EXPECT_EQ(typed.rows[0]->glyphGrayCount, 3);
    EXPECT_NE(device.buffers.at(drawn), held);

    struct Case {
        const char* name;
        // Leaves something reading the row's buffer; the id it reads.
        std::function<std::uint32_t()> read;
        // What the row's last character becomes meanwhile.
        const char* typed;
    };
    DrawData kept;
    const Case cases[] = {
        { "a frame in flight",
            [&] {
                device.signalFences = false;
                view->addMetalDirtyRange({ yDisp(), yDisp() });
                renderer->draw(viewWidth, viewHeight);
                for (const auto& call : device.calls) {
                    if (call.kind == RecordingGpuDevice::Call::Kind::draw && call.count == 3)
                        return call.id;
                }
                return 0u;
            },
            "\bd" },
        { "a frame build held elsewhere",
            [&] {
                kept = frame();
                return glyphBuffer(kept)->id();
            },
            "\be" },
    };
    for (const Case& c : cases) {
        device.signalAll();
        renderer->checkFrameCompletion();
        const std::uint32_t read = c.read();
        ASSERT_NE(read, 0u) << c.name;
        const std::vector<std::uint8_t> before = device.buffers.at(read);
        view->feed(c.typed);
        const DrawData rebuilt = frame();
        EXPECT_EQ(renderer->rowsBuiltLastFrame(), 1) << c.name;
        EXPECT_NE(glyphBuffer(rebuilt)->id(), read) << c.name;
        // Deleting is fine: the driver keeps a buffer a submitted frame reads.
        EXPECT_TRUE(!device.buffers.contains(read) || device.buffers.at(read) == before) << c.name;
        device.signalFences = true;
    }
}

TEST_F(GpuRenderer, PooledBuffersComeBackOnlyAfterTheirFrame)
{
    view->setMetalBufferingMode(MetalBufferingMode::perFrameAggregated);
    view->feed("text");
    device.signalFences = false;
    renderer->draw(viewWidth, viewHeight);
    EXPECT_EQ(renderer->bufferPool().idleCount(256), 0u);
    const auto created = device.buffersCreated;
    device.signalAll();
    renderer->checkFrameCompletion();
    EXPECT_GT(renderer->bufferPool().idleCount(256), 0u);
    renderer->draw(viewWidth, viewHeight);
    EXPECT_EQ(device.buffersCreated, created);
}

TEST(GpuBufferPool, RoundsReusesAndKeepsFourPerLength)
{
    RecordingGpuDevice device;
    BufferPool pool(device);
    EXPECT_FALSE(pool.uploadRecords(std::span<const TextCell>()));
    EXPECT_EQ(device.buffersCreated, 0);
    EXPECT_EQ(pool.uploadRecords(std::span<const TextCell>(std::vector<TextCell>(1)))->length(), 256u);
    EXPECT_EQ(pool.uploadRecords(std::span<const TextCell>(std::vector<TextCell>(6)))->length(), 512u);
    std::vector<std::shared_ptr<GpuBuffer>> five;
    for (int i = 0; i < 5; ++i)
        five.push_back(pool.makeBuffer(256));
    pool.recycle(five);
    five.clear();
    EXPECT_EQ(pool.idleCount(256), 4u);
    EXPECT_EQ(device.buffers.size(), 4u + 2u); // the fifth was deleted; two are in the frame list
}

// Every length a buffer may be asked for (a record, a row, the pool's sizes, a whole frame's
// cells) gets storage of the one kind the driver compiled its code for when the context was made:
// not a power of two, some of bits 8 to 15 set. Powers of two and multiples of 64 KiB were the
// lengths that drew with code compiled in the middle of a frame.
TEST(GpuBufferStorage, EveryLengthGetsStorageOfOneKind)
{
    const auto oneKind = [](std::size_t length) {
        const std::size_t size = GlGpuDevice::storageLength(length);
        return size >= length && size % 16 == 0 && size - length < 16 + 256 + 16 && !std::has_single_bit(size)
            && ((size >> 8) & 0xff) != 0;
    };
    for (const std::size_t length : { 1uz, 32uz, 48uz, 256uz, 512uz, 4096uz, 65536uz, 131072uz, 1uz << 20, 360000uz })
        EXPECT_TRUE(oneKind(length)) << length;
    std::size_t wrong = 0;
    for (std::size_t length = 1; length <= (1u << 21); ++length)
        wrong += !oneKind(length);
    EXPECT_EQ(wrong, 0u);
}

TEST_F(GpuRenderer, AFrameDroppedWithNothingInFlightIsTriedOnceMore)
{
    EXPECT_EQ(renderer->draw(0, 0), MetalTerminalRenderer::FrameResult::noDrawable);
    scheduler.advanceMs(20);
    EXPECT_EQ(redrawRequests, 1);
    EXPECT_EQ(renderer->draw(0, 0), MetalTerminalRenderer::FrameResult::noDrawable);
    scheduler.advanceMs(100);
    EXPECT_EQ(redrawRequests, 1); // no busy loop
    EXPECT_EQ(renderer->draw(viewWidth, viewHeight), MetalTerminalRenderer::FrameResult::drawn);
    EXPECT_EQ(device.clearColor[3], 1);
}

TEST_F(GpuRenderer, PlacesGlyphsByCellAndPaintsRowsToTheGridEdge)
{
    // A q with a tilde (a base and a mark, no precomposed form) takes one cell; x must stay in the
    // next one.
    view->feed("q\xcc\x83x\x1b[44m\x1b[K");
    const DrawData data = frame();
    const auto cells = device.records<TextCell>(data.rows[0]->glyphGrayBuffer->id(), data.rows[0]->glyphGrayCount);
    ASSERT_GE(cells.size(), 3u);
    const TextCell& x = cells.back();
    EXPECT_GE(x.position[0], 8.f - 2.f);
    EXPECT_LT(x.position[0], 16.f);
    EXPECT_EQ(x.color, GpuGeometry::simdColor(view->nativeForegroundColor()));
    // The blue run reaches the last column: it paints on to the grid's right edge, not into the
    // scroller's margin. Rows are y up: row 0 is at the top.
    const auto backgrounds
        = device.records<ColorCell>(data.rows[0]->backgroundBuffer->id(), data.rows[0]->backgroundCount);
    ASSERT_FALSE(backgrounds.empty());
    const ColorCell& blue = backgrounds.back();
    EXPECT_FLOAT_EQ(blue.position[0] + blue.size[0], 640);
    EXPECT_FLOAT_EQ(blue.position[1], viewHeight - 16);
    EXPECT_FLOAT_EQ(blue.size[1], 16);
}

// Texts never drawn before take at most a frame's budget of time, one at least: the row waits for
// the rest, the next frame is asked for and brings them, and the settled frame is what a frame
// without a budget draws.
TEST_F(GpuRenderer, NewGlyphsArePlacedWithinAFramesBudget)
{
    // Every text costs 3 ms on this clock: two fit a budget of 4 ms.
    double now = 0;
    renderer->setNewGlyphBudget(0.004, [&] { return now += 0.003; });
    view->feed("abcde\r\nab");
    const auto glyphs = [&](const DrawData& data, int row) {
        return device.records<TextCell>(data.rows[row]->glyphGrayBuffer->id(), data.rows[row]->glyphGrayCount);
    };
    DrawData data = frame();
    EXPECT_EQ(glyphs(data, 0).size(), 2u);
    EXPECT_EQ(glyphs(data, 1).size(), 2u); // drawn before: no cost
    EXPECT_EQ(renderer->rowsDeferredLastFrame(), 1);
    // The next frame comes with the next output, or a frame interval later.
    EXPECT_EQ(redrawRequests, 0);
    scheduler.advanceMs(17);
    EXPECT_EQ(redrawRequests, 1);
    data = frame();
    EXPECT_EQ(glyphs(data, 0).size(), 4u);
    EXPECT_EQ(renderer->rowsBuiltLastFrame(), 1);
    data = frame();
    const auto settled = glyphs(data, 0);
    EXPECT_EQ(settled.size(), 5u);
    EXPECT_EQ(renderer->rowsDeferredLastFrame(), 0);
    // The frame that had to come sooner asked for none.
    scheduler.advanceMs(100);
    EXPECT_EQ(redrawRequests, 1);
    frame();
    EXPECT_EQ(renderer->rowsBuiltLastFrame(), 0);

    RecordingGpuDevice unbudgeted;
    auto fresh = MetalTerminalRenderer::create(unbudgeted, *view);
    ASSERT_TRUE(fresh);
    (*fresh)->setNewGlyphBudget(std::numeric_limits<double>::infinity(), [] { return 0.0; });
    const DrawData whole = (*fresh)->buildDrawData(1);
    EXPECT_EQ(unbudgeted.records<TextCell>(whole.rows[0]->glyphGrayBuffer->id(), whole.rows[0]->glyphGrayCount), settled);
}

// A frame of more than a screenful of output since the last is soon drawn over: it takes half the
// share of new texts.
TEST_F(GpuRenderer, AFrameOfMoreThanAScreenfulTakesHalfTheShare)
{
    // Every text costs 1 ms on this clock: four fit a budget of 4 ms, two half of it.
    double now = 0;
    renderer->setNewGlyphBudget(0.004, [&] { return now += 0.001; });
    const auto placed = [&] {
        const DrawData data = frame();
        return device.records<TextCell>(data.rows[0]->glyphGrayBuffer->id(), data.rows[0]->glyphGrayCount).size();
    };
    view->feed("abcdefgh");
    EXPECT_EQ(placed(), 4u);
    // Carriage returns move nothing but are output all the same: more than 80 x 24 bytes, then
    // new letters over the first.
    view->feed(std::string(80 * 24, '\r') + "ABCDEFGH");
    EXPECT_EQ(placed(), 2u);
}

// However slow the machine, a frame places a keystroke's echo or a short line whole before the
// budget counts: only what comes beyond that waits for the next frame.
TEST_F(GpuRenderer, AShortLineOfNewGlyphsIsDrawnWholeWhateverTheyCost)
{
    double now = 0;
    renderer->setNewGlyphBudget(0.004, [&] { return now += 0.003; }, MetalTerminalRenderer::newTextsAtLeast);
    const auto glyphs = [&](const DrawData& data, int row) {
        return device.records<TextCell>(data.rows[row]->glyphGrayBuffer->id(), data.rows[row]->glyphGrayCount).size();
    };
    view->feed("row five");
    DrawData data = frame();
    EXPECT_EQ(glyphs(data, 0), 7u);
    EXPECT_EQ(renderer->rowsDeferredLastFrame(), 0);

    // Twenty new letters: as many as a frame always places, and the rest in the next frame.
    static_assert(MetalTerminalRenderer::newTextsAtLeast == 16);
    view->feed("\r\nABCDEFGHIJKLMNOPQRST");
    data = frame();
    EXPECT_EQ(glyphs(data, 1), 16u);
    EXPECT_EQ(renderer->rowsDeferredLastFrame(), 1);
    data = frame();
    EXPECT_EQ(glyphs(data, 1), 20u);
    EXPECT_EQ(renderer->rowsDeferredLastFrame(), 0);
}

// Spaces other than the plain one shape to glyphs without ink: they draw nothing, cost the frame
// nothing after the first, and put no row off, so a steady screen of them settles and asks for
// no more frames.
TEST_F(GpuRenderer, GlyphsWithoutInkLetAFrameSettle)
{
    double now = 0;
    renderer->setNewGlyphBudget(0.004, [&] { return now += 0.003; });
    view->feed("\xc2\xa0\xc2\xa0\xe2\x80\x83\xe2\x80\x83\xc2\xa0\xc2\xa0\xe2\x80\x83"
               "ab");
    for (int i = 0; i < 3; ++i) {
        frame();
        scheduler.advanceMs(17);
    }
    const int requests = redrawRequests;
    const DrawData data = frame();
    EXPECT_EQ(renderer->rowsDeferredLastFrame(), 0);
    ASSERT_FALSE(data.rows.empty());
    EXPECT_EQ(data.rows[0]->glyphGrayCount, 2);
    scheduler.advanceMs(100);
    EXPECT_EQ(redrawRequests, requests);
}

// The glyphs a cell drew before are taken from what the renderer keeps of them only while a frame
// draws them as before: at another scale or in another font, a row's glyph cells are those of a
// renderer that never drew it (their places in its atlas aside).
TEST_F(GpuRenderer, KeptCellGlyphsFollowTheScaleAndTheFont)
{
    view->feed("Ag\xe6\x97\xa5");
    frame();
    const auto glyphCells = [&](MetalTerminalRenderer& drawing, double scale) {
        const DrawData data = drawing.buildDrawData(scale);
        std::vector<TextCell> cells = data.frame
            ? data.frame->glyphCellsGray
            : device.records<TextCell>(data.rows[0]->glyphGrayBuffer->id(), data.rows[0]->glyphGrayCount);
        for (TextCell& cell : cells)
            cell.texOrigin = {};
        return cells;
    };
    const std::vector<std::pair<const char*, std::function<double()>>> changes {
        { "scale", [] { return 2.0; } },
        { "font", [&] {
             QFont large = view->fontSet().normal;
             large.setPixelSize(30);
             view->setTerminalFont(large);
             return 1.0;
         } },
    };
    for (const auto& [name, change] : changes) {
        const double scale = change();
        const auto drawn = glyphCells(*renderer, scale);
        auto fresh = MetalTerminalRenderer::create(device, *view, GlyphAtlasSet::create(device, 1024, 2048));
        ASSERT_TRUE(fresh);
        EXPECT_EQ(drawn.size(), 3u) << name;
        EXPECT_EQ(drawn, glyphCells(**fresh, scale)) << name;
    }
}

TEST_F(GpuRenderer, ColourGlyphsGoToTheColourAtlasInWhite)
{
    if (!QFontDatabase::families().contains(QStringLiteral("Noto Color Emoji")))
        GTEST_SKIP() << "no colour emoji font installed (fonts-noto-color-emoji)";
    view->feed("\xf0\x9f\x98\x80");
    const DrawData data = frame();
    ASSERT_EQ(data.rows[0]->glyphColorCount, 1);
    const auto cells = device.records<TextCell>(data.rows[0]->glyphColorBuffer->id(), 1);
    EXPECT_EQ(cells[0].color, (Float4 { 1, 1, 1, 1 }));
}

// A text glyph's bitmap is the coverage a painter draws for it, pixel for pixel and in its place,
// so both drawing paths show the same text: Latin, accented, CJK and Hangul, plain and bold.
TEST(GlyphRasterizing, ATextGlyphIsTheCoverageAPainterDrawsInItsPlace)
{
    GlyphRasterizer rasterizer;
    int glyphs = 0;
    for (const int pixels : { 11, 14, 17 }) {
        for (const bool bold : { false, true }) {
            QFont font(QStringLiteral("DejaVu Sans Mono"));
            font.setPixelSize(pixels);
            font.setBold(bold);
            QTextLayout layout(QString::fromUtf8("Agj\xc3\xa9|@\xe6\x97\xa5\xe6\x9c\xac\xed\x95\x9c\xea\xb8\x80"), font);
            layout.beginLayout();
            layout.createLine().setLineWidth(1e6);
            layout.endLayout();
            for (const QGlyphRun& run : layout.glyphRuns()) {
                for (const quint32 glyph : run.glyphIndexes()) {
                    SCOPED_TRACE(testing::Message() << run.rawFont().familyName().toStdString() << " " << pixels
                                                    << (bold ? " bold" : "") << " glyph " << glyph);
                    const auto bitmap = rasterizer.rasterize(glyph, run.rawFont());
                    ASSERT_TRUE(bitmap.has_value());
                    ASSERT_FALSE(bitmap->isColor);
                    QImage painted(bitmap->width, bitmap->height, QImage::Format_ARGB32_Premultiplied);
                    painted.fill(Qt::transparent);
                    {
                        QPainter painter(&painted);
                        painter.setPen(Qt::white);
                        QGlyphRun one;
                        one.setRawFont(run.rawFont());
                        one.setGlyphIndexes({ glyph });
                        // The bitmap's lower-left corner sits at its bearing from the glyph's origin.
                        one.setPositions({ QPointF(-bitmap->bearing.x(), bitmap->height + bitmap->bearing.y()) });
                        painter.drawGlyphRun(QPointF(0, 0), one);
                    }
                    int differing = 0;
                    int inked = 0;
                    for (int y = 0; y < bitmap->height; ++y) {
                        for (int x = 0; x < bitmap->width; ++x) {
                            const int expected = qAlpha(painted.pixel(x, y));
                            const auto at = (static_cast<std::size_t>(y) * bitmap->width + x) * 4;
                            differing += bitmap->pixels[at + 3] != expected || bitmap->pixels[at] != expected;
                            inked += expected > 0;
                        }
                    }
                    EXPECT_GT(inked, 0);
                    EXPECT_EQ(differing, 0);
                    ++glyphs;
                }
            }
        }
    }
    EXPECT_EQ(glyphs, 3 * 2 * 10);
}

// Emoji are shaped once per font and text: the same emoji in another size or another sequence
// is shaped for that size and sequence, not handed the first one's glyphs.
// A character the cell font lacks comes from the fallback font that has it; one no installed font
// has is the cell font's own missing glyph at the cell's origin (without Qt loading every
// fallback font to look for it first).
TEST(CellShaping, ACharacterComesFromTheFontThatHasItOrIsTheCellFontsMissingGlyph)
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(14);
    const QString own = QRawFont::fromFont(font).familyName();
    QString uncovered;
    for (const char32_t candidate : { U'\u0905', U'\u0B85', U'\u1780', U'\u0785', U'\U00011400', U'\U0001E900' }) {
        const auto runs = CellGlyphCache::shapeCell(QString::fromUcs4(&candidate, 1), font);
        if (runs.size() == 1 && runs[0].glyphs == std::vector<std::uint32_t> { 0 } && runs[0].font.isValid()
            && runs[0].font.pixelSize() > 0 && runs[0].font.familyName() == own) {
            uncovered = QString::fromUcs4(&candidate, 1);
            break;
        }
    }
    if (uncovered.isEmpty())
        GTEST_SKIP() << "every candidate script has a font here";
    struct Case {
        QString text;
        std::vector<QString> families; // by run
        bool missing; // the last glyph is the missing glyph
    };
    const QString cjk = QString::fromUtf8("\xe4\xb8\xad");
    const QString cjkFamily = CellGlyphCache::shapeCell(cjk, QFont(QStringLiteral("Noto Sans CJK JP"))).front().font.familyName();
    const Case cases[] = {
        { uncovered, { own }, true },
        { QStringLiteral("x"), { own }, false },
        { cjk, { cjkFamily }, false },
    };
    for (const Case& c : cases) {
        const auto runs = CellGlyphCache::shapeCell(c.text, font);
        std::vector<QString> families;
        for (const auto& run : runs)
            families.push_back(run.font.familyName());
        EXPECT_EQ(families, c.families) << c.text.toStdString();
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.back().glyphs.back() == 0, c.missing) << c.text.toStdString();
        EXPECT_EQ(runs.front().positions.front(), QPointF(0, 0)) << c.text.toStdString();
    }
}

TEST(CellShaping, AnEmojiShapedBeforeKeepsToItsFontAndText)
{
    if (!QFontDatabase::families().contains(QStringLiteral("Noto Color Emoji")))
        GTEST_SKIP() << "no colour emoji font installed (fonts-noto-color-emoji)";
    QFont small(QStringLiteral("JetBrains Mono"));
    small.setPixelSize(12);
    QFont large = small;
    large.setPixelSize(24);
    const QString grin = QString::fromUtf8("\xf0\x9f\x98\x80");
    const QString family = QString::fromUtf8("\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7");
    const auto first = CellGlyphCache::shapeCell(grin, small);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(first[0].glyphs.size(), 1u);
    for (int again = 0; again < 2; ++again) {
        const auto shaped = CellGlyphCache::shapeCell(grin, small);
        ASSERT_EQ(shaped.size(), 1u);
        EXPECT_EQ(shaped[0].glyphs, first[0].glyphs);
        EXPECT_EQ(shaped[0].font.pixelSize(), first[0].font.pixelSize());
    }
    const auto bigger = CellGlyphCache::shapeCell(grin, large);
    ASSERT_EQ(bigger.size(), 1u);
    EXPECT_EQ(bigger[0].glyphs, first[0].glyphs);
    EXPECT_EQ(bigger[0].font.pixelSize(), 2 * first[0].font.pixelSize());
    const auto joined = CellGlyphCache::shapeCell(family, small);
    ASSERT_FALSE(joined.empty());
    EXPECT_NE(joined[0].glyphs, first[0].glyphs);
}

// Text no installed font covers is shaped in Qt's stand-in face, which draws boxes and names no
// family: the cell shows the box QPainter draws, at every scale, between its neighbours.
TEST_F(GpuRenderer, ACharacterNoFontCoversShowsTheBoxQPainterDraws)
{
    const QFont& font = view->fontSet().normal;
    QString letter;
    std::vector<CellGlyphCache::GlyphRun> runs;
    for (const char32_t candidate : { U'\u0905', U'\u0B85', U'\u1780', U'\u0785', U'\U00011400', U'\U0001E900' }) {
        runs = CellGlyphCache::shapeCell(QString::fromUcs4(&candidate, 1), font);
        // Qt's last-resort boxes, or the cell font's own missing-glyph box that stands in for them.
        if (runs.size() == 1 && runs[0].glyphs.size() == 1 && (GlyphRasterizer::drawsBoxes(runs[0].font) || runs[0].glyphs[0] == 0)) {
            letter = QString::fromUcs4(&candidate, 1);
            break;
        }
    }
    if (letter.isEmpty())
        GTEST_SKIP() << "every candidate script has a font here";
    view->feed(("a" + letter + "b").toStdString());
    const GlyphAtlas& atlas = renderer->grayscaleAtlas();
    for (const double scale : { 1.0, 2.0 }) {
        SCOPED_TRACE(scale);
        // A new scale builds every row again, the second time into the frame's own buffers.
        const DrawData data = renderer->buildDrawData(scale);
        std::vector<TextCell> cells;
        if (data.frame)
            cells = data.frame->glyphCellsGray;
        else if (!data.rows.empty() && data.rows[0]->glyphGrayBuffer)
            cells = device.records<TextCell>(data.rows[0]->glyphGrayBuffer->id(), data.rows[0]->glyphGrayCount);
        ASSERT_EQ(cells.size(), 3u);
        const TextCell& box = cells[1];
        EXPECT_GE(box.position[0], float(8 * scale - 1));
        EXPECT_LT(box.position[0], cells[2].position[0]);
        int atlasInk = 0;
        const auto texel = [&](float unit) { return int(std::lround(unit * float(atlas.size()))); };
        for (int y = texel(box.texOrigin[1]); y < texel(box.texOrigin[1] + box.texSize[1]); ++y) {
            for (int x = texel(box.texOrigin[0]); x < texel(box.texOrigin[0] + box.texSize[0]); ++x)
                atlasInk += atlas.data()[std::size_t(y) * std::size_t(atlas.size()) + std::size_t(x)] >= 128;
        }
        QImage painted(64, 64, QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::transparent);
        {
            QPainter painter(&painted);
            painter.scale(scale, scale);
            painter.setPen(Qt::white);
            QGlyphRun run;
            run.setRawFont(runs[0].font);
            run.setGlyphIndexes({ runs[0].glyphs[0] });
            run.setPositions({ QPointF(2, 24) });
            painter.drawGlyphRun(QPointF(0, 0), run);
        }
        int painterInk = 0;
        for (int y = 0; y < painted.height(); ++y) {
            for (int x = 0; x < painted.width(); ++x)
                painterInk += qAlpha(painted.pixel(x, y)) >= 128;
        }
        EXPECT_GT(painterInk, 0);
        // Qt's last-resort box is aliased and matches pixel for pixel; the font's own box is
        // smoothed, its edges falling on other fractions of a pixel.
        if (GlyphRasterizer::drawsBoxes(runs[0].font))
            EXPECT_EQ(atlasInk, painterInk);
        else
            EXPECT_NEAR(atlasInk, painterInk, painterInk / 4);
    }
}

TEST_F(GpuRenderer, CustomGlyphsAreDrawnOncePerCellSizeAndScale)
{
    EXPECT_TRUE(renderer->customGlyphEntry(0x2500, 8, 16, 1, 1.0, false));
    EXPECT_TRUE(renderer->customGlyphEntry(0x2500, 8, 16, 1, 1.49, false));
    EXPECT_EQ(renderer->customGlyphCacheSize(), 1u);
    EXPECT_TRUE(renderer->customGlyphEntry(0x2500, 8, 16, 1, 1.5, false));
    EXPECT_EQ(renderer->customGlyphCacheSize(), 2u);
    EXPECT_FALSE(renderer->customGlyphEntry(0x2600, 8, 16, 1, 1, false));
    EXPECT_FALSE(renderer->customGlyphEntry(0x2588, 0, 16, 0, 1, false));
    // Light shade: a quarter coverage everywhere.
    const auto shade = renderer->customGlyphEntry(0x2591, 8, 16, 0, 1, false);
    ASSERT_TRUE(shade);
    const GlyphAtlas& atlas = renderer->grayscaleAtlas();
    EXPECT_NEAR(atlas.data()[static_cast<std::size_t>(shade->region.y + 3) * atlas.size() + shade->region.x + 3], 64, 1);

    // In a row, a box cell sits on whole pixels of its column.
    view->feed("ab\xe2\x94\x80");
    const DrawData data = frame();
    const auto cells = device.records<TextCell>(data.rows[0]->glyphGrayBuffer->id(), data.rows[0]->glyphGrayCount);
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells.front().position, (Float2 { 16, viewHeight - 16 }));
    EXPECT_EQ(cells.front().size, (Float2 { 8, 16 }));
}

TEST_F(GpuRenderer, DoubleUnderlinesAndStrikethroughs)
{
    view->feed("\x1b[4:2ma\x1b[0m\x1b[9mb");
    const DrawData data = renderer->buildDrawData(2);
    const auto lines = device.records<ColorCell>(data.rows[0]->decorationBuffer->id(), data.rows[0]->decorationCount);
    ASSERT_EQ(lines.size(), 3u);
    // Two underlines under the first cell, 1 + thickness points apart; a strikethrough over the second.
    EXPECT_EQ(lines[0].position[0], 0);
    EXPECT_EQ(lines[1].position[0], 0);
    EXPECT_NEAR(std::abs(lines[0].position[1] - lines[1].position[1]), 2 * (1 + lines[0].size[1] / 2), 0.01);
    EXPECT_EQ(lines[2].position[0], 16);
    EXPECT_GT(lines[2].position[1], lines[0].position[1] + 4);
}

// Output that scrolls the screen on every frame builds every row each time: from the second such
// frame it goes up in the frame's own buffers with a draw for each kind of cell, not one for each
// row, and the keystroke after it still draws its own row only.
TEST_F(GpuRenderer, StreamingOutputIsDrawnInAFewDrawsAndTheKeystrokeAfterItOnlyItsRow)
{
    const auto stream = [&](int lines) {
        for (int i = 0; i < lines; ++i)
            view->feed("\x1b[3" + std::to_string(i % 8) + "mstreamed line " + std::to_string(i) + "\x1b[m\r\n");
    };
    stream(30);
    ASSERT_EQ(renderer->draw(viewWidth, viewHeight), MetalTerminalRenderer::FrameResult::drawn);
    EXPECT_GT(device.drawCount(), 20) << "a first whole frame draws row by row";
    const auto buffers = device.buffersCreated;

    stream(30);
    ASSERT_EQ(renderer->draw(viewWidth, viewHeight), MetalTerminalRenderer::FrameResult::drawn);
    EXPECT_FALSE(device.partialBand);
    EXPECT_LE(device.drawCount(), 4);
    EXPECT_LE(device.buffersCreated - buffers, 4) << "no buffers of their own for rows the next frame drops";

    // Every glyph of the screen: "streamed line 7" to "streamed line 29", 12 glyphs and the number's.
    std::int64_t glyphs = 0;
    bool text = false;
    for (const auto& call : device.calls) {
        if (call.kind == RecordingGpuDevice::Call::Kind::pipeline)
            text = call.pipeline == GpuPipeline::cellTextGray;
        else if (call.kind == RecordingGpuDevice::Call::Kind::draw && text)
            glyphs += call.count;
    }
    EXPECT_EQ(glyphs, 23 * 12 + 3 + 20 * 2);

    view->feed("x");
    ASSERT_EQ(renderer->draw(viewWidth, viewHeight), MetalTerminalRenderer::FrameResult::drawn);
    EXPECT_EQ(device.partialBand, (std::pair { 0, 16 }));
    EXPECT_EQ(renderer->rowsEncodedLastFrame(), 1);
}

TEST_F(GpuRenderer, LinesAreMeasuredAgainForANewFont)
{
    view->feed("\x1b[9mb");
    // The strikethrough's place and thickness, from the font's measures.
    const auto strikethrough = [&] {
        const DrawData data = frame();
        // Every row built two frames running goes up in the frame's own buffers.
        const auto lines = data.frame
            ? data.frame->decorationCells
            : device.records<ColorCell>(data.rows[0]->decorationBuffer->id(), data.rows[0]->decorationCount);
        return lines.empty() ? std::pair { -1.0f, -1.0f } : std::pair { lines[0].position[1], lines[0].size[1] };
    };
    const auto before = strikethrough();
    QFont large = view->fontSet().normal;
    large.setPixelSize(48);
    view->setTerminalFont(large);
    const auto after = strikethrough();
    EXPECT_NE(after, before);
    EXPECT_GT(after.first, 0);
}

TEST_F(GpuRenderer, CursorShapes)
{
    struct Case {
        const char* name;
        CursorStyle style;
        bool focused;
        bool tracksFocus;
        double scale;
        std::size_t colorVertices;
        float thickness; // of the first quad (height for underline and box, width for bar)
    };
    const std::vector<Case> cases {
        { "block", CursorStyle::steadyBlock, true, true, 1, 6, 16 },
        { "underline at 2", CursorStyle::steadyUnderline, true, true, 2, 6, 4 },
        { "bar at 2", CursorStyle::steadyBar, true, true, 2, 6, 4 },
        { "bar at 0.25", CursorStyle::steadyBar, true, true, 0.25, 6, 1 },
        { "hollow box", CursorStyle::steadyBar, false, true, 2, 24, 6 },
        { "hollow at 0.25", CursorStyle::steadyBlock, false, true, 0.25, 24, 1 },
        { "focus not tracked", CursorStyle::steadyUnderline, false, false, 1, 6, 2 },
    };
    for (const Case& c : cases) {
        view->getTerminal().setCursorStyle(c.style);
        view->setTerminalFocus(c.focused);
        view->setCaretViewTracksFocus(c.tracksFocus);
        const auto cursor = renderer->cursorVertices(0, 0, 23, c.scale, 8, 16, 4);
        ASSERT_EQ(cursor.color.size(), c.colorVertices) << c.name;
        const bool bar = c.style == CursorStyle::steadyBar && c.focused;
        const float extent = bar ? cursor.color[1].position[0] - cursor.color[0].position[0]
                                 : cursor.color[2].position[1] - cursor.color[0].position[1];
        EXPECT_FLOAT_EQ(extent, c.thickness) << c.name;
        EXPECT_TRUE(cursor.gray.empty()) << c.name;
    }
}

TEST_F(GpuRenderer, CursorVisibilityBlinkAndPlace)
{
    view->feed("\x1b#6\x1b[1;4H"); // a double-width line, cursor at column 3
    auto cursor = renderer->cursorVertices(0, 0, 23, 2, 8, 16, 4);
    ASSERT_EQ(cursor.color.size(), 6u);
    EXPECT_FLOAT_EQ(cursor.color[0].position[0], 6 * 8 * 2);
    EXPECT_FLOAT_EQ(cursor.color[1].position[0] - cursor.color[0].position[0], 8 * 2);
    EXPECT_TRUE(cursor.gray.empty()); // an empty cell: the block alone

    // A blinking style hides in its dark phase; a steady one does not.
    view->getTerminal().setCursorStyle(CursorStyle::blinkBar);
    renderer->updateCursorBlink(true);
    scheduler.advanceMs(700);
    EXPECT_FALSE(renderer->cursorBlinkOn());
    EXPECT_EQ(redrawRequests, 1);
    EXPECT_TRUE(renderer->cursorVertices(0, 0, 23, 1, 8, 16, 4).color.empty());
    renderer->restartCursorBlink();
    EXPECT_FALSE(renderer->cursorVertices(0, 0, 23, 1, 8, 16, 4).color.empty());
    view->getTerminal().setCursorStyle(CursorStyle::steadyBar);
    renderer->updateCursorBlink(false);
    EXPECT_FALSE(renderer->cursorBlinkTimerActive());
    EXPECT_TRUE(renderer->cursorBlinkOn());

    // Hidden, or scrolled out of view: nothing.
    EXPECT_TRUE(renderer->cursorVertices(0, 5, 23, 1, 8, 16, 4).color.empty());
    view->feed("\x1b[?25l");
    EXPECT_TRUE(renderer->cursorVertices(0, 0, 23, 1, 8, 16, 4).color.empty());
}

TEST_F(GpuRenderer, ABlockCursorRedrawsItsCharacterCutToTheCell)
{
    view->feed("W\x1b[1;1H");
    view->updateCaretView();
    const auto cursor = renderer->cursorVertices(0, 0, 23, 1, 8, 16, 4);
    ASSERT_EQ(cursor.gray.size(), 6u);
    for (const GlyphVertex& vertex : cursor.gray) {
        EXPECT_GE(vertex.position[0], 0);
        EXPECT_LE(vertex.position[0], 8);
        EXPECT_GE(vertex.position[1], viewHeight - 16);
    }
}

TEST(GpuShaperCache, EvictsInInsertionOrderAndShapesEachTextOnce)
{
    int shaped = 0;
    ShaperCache cache(3, [&](QStringView, const QFont&) {
        ++shaped;
        return std::vector<CellGlyphCache::GlyphRun>();
    });
    const QFont font;
    cache.shape(QStringLiteral("a"), font);
    cache.shape(QStringLiteral("a"), font);
    EXPECT_EQ(shaped, 1);
    EXPECT_EQ(cache.shape(QStringLiteral("a"), font)->glyphCount, 0);
    cache.shape(QStringLiteral("b"), font);
    cache.insert(ShaperRun {}, ShaperCache::keyFor(QStringLiteral("a"), font)); // keeps its place
    cache.shape(QStringLiteral("c"), font);
    for (int i = 0; i < 5; ++i)
        cache.shape(QStringLiteral("a"), font); // lookups do not refresh it
    cache.shape(QStringLiteral("d"), font);
    EXPECT_FALSE(cache.contains(ShaperCache::keyFor(QStringLiteral("a"), font)));
    EXPECT_TRUE(cache.contains(ShaperCache::keyFor(QStringLiteral("b"), font)));
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_FALSE(cache.shape(QString(), font));
}

TEST(GpuSwitch, AFailedSwitchLeavesTheViewOnQPainter)
{
    ManualScheduler scheduler;
    TerminalView view(QRect(0, 0, 400, 300), std::nullopt, nullptr, scheduler.timing());
    const auto saved = TerminalView::gpuProbe();
    TerminalView::gpuProbe() = [] { return std::expected<void, MetalError>(std::unexpected(MetalError { MetalError::Code::shaderLibraryMissing, {} })); };
    const bool caretShown = view.caretView()->isVisibleTo(&view);
    const auto result = view.setMetalRendererEnabled(true);
    TerminalView::gpuProbe() = saved;
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), QStringLiteral("Failed to locate a Metal library in bundle resources."));
    EXPECT_FALSE(view.useMetalRenderer());
    EXPECT_EQ(view.metalView(), nullptr);
    EXPECT_EQ(view.caretView()->isVisibleTo(&view), caretShown);
    // Off while off: nothing to do.
    EXPECT_TRUE(view.setMetalRendererEnabled(false));
}

TEST(GpuSwitch, TheEmbeddedShaderSourcesAreAllThere)
{
    for (const char* name : GlGpuDevice::requiredFunctions()) {
        const auto source = GlGpuDevice::shaderSource(name);
        ASSERT_TRUE(source) << name;
        EXPECT_TRUE(source->startsWith(QStringLiteral("#version 330 core"))) << name;
    }
    EXPECT_FALSE(GlGpuDevice::shaderSource("terminal_missing_vertex"));
}

} // namespace
} // namespace Marrowick
