// The GPU records' shared geometry: render-mode transforms, clipping, image quads, decorations.

#include "Marrowick/View/Gpu/GpuGeometry.h"

#include <gtest/gtest.h>

namespace Marrowick {
namespace {

using namespace GpuGeometry;
using Mode = BufferLine::RenderLineMode;

// The arguments are two opposite corners, not an origin and a size: rect(5, 0, 10, 8) is 5 wide
// and 8 high.
FloatRect rect(float x0, float y0, float x1, float y1)
{
    return FloatRect { { x0, y0 }, { x1, y1 } };
}

TEST(GpuGeometry, CornersAndColourSitWhereTheShadersReadThem)
{
    std::vector<ColorVertex> quad;
    appendQuad(quad, rect(0, 0, 2, 3), Float4 { 1, 0.5f, 0, 1 });
    // Two triangles make six vertices of 32 bytes each.
    ASSERT_EQ(quad.size() * sizeof(ColorVertex), 192u);
    float raw[8];
    // Vertex 4 is the corner (2, 3). Its colour starts at the fifth float, byte 16; floats 2 and 3
    // lie between position and colour and are not compared.
    std::memcpy(raw, &quad[4], sizeof(raw));
    EXPECT_EQ((Float2 { raw[0], raw[1] }), (Float2 { 2, 3 }));
    EXPECT_EQ((Float4 { raw[4], raw[5], raw[6], raw[7] }), (Float4 { 1, 0.5f, 0, 1 }));
    EXPECT_EQ(simdColor(QColor(255, 0, 51)), (Float4 { 1, 0, 0.2f, 1 }));
    // A colour held as HSV has to arrive as RGB: hue 0 at full saturation and value is pure red.
    EXPECT_EQ(simdColor(QColor::fromHsvF(0, 1, 1)), (Float4 { 1, 0, 0, 1 }));
}

TEST(GpuGeometry, RenderModesDoubleAboutTheAnchor)
{
    EXPECT_EQ(renderModeRect(Mode::single, 1, 90, 2, 110, 100), rect(1, 90, 2, 110));
    EXPECT_EQ(renderModeRect(Mode::doubleWidth, 1, 90, 2, 110, 100), rect(2, 90, 4, 110));
    // Heights double about y = 100, so 90 goes to 100 - 2 * 10 = 80 and 110 to 120, while x
    // doubles from zero.
    EXPECT_EQ(renderModeRect(Mode::doubledTop, 1, 90, 2, 110, 100), rect(2, 80, 4, 120));
    // The y values go in with the larger first, and the result still has the smaller one first.
    EXPECT_EQ(renderModeRect(Mode::doubledDown, 1, 110, 2, 90, 100), rect(2, 80, 4, 120));
}

TEST(GpuGeometry, ClippingDropsEmptyResultsAndKeepsTextureProportions)
{
    // Rectangles that only touch, here at x = 10, share no area and give no result. With the last
    // argument true the rectangle comes back uncut.
    EXPECT_FALSE(clipRect(rect(0, 0, 10, 10), rect(10, 0, 20, 10), false));
    EXPECT_EQ(clipRect(rect(0, 0, 10, 10), rect(10, 0, 20, 10), true), rect(0, 0, 10, 10));
    EXPECT_EQ(clipRect(rect(0, 0, 10, 10), rect(5, -5, 20, 8), false), rect(5, 0, 10, 8));

    const auto cut = clipTextCell(TexturedRect { rect(0, 0, 10, 10), rect(0.5f, 0, 1, 0.5f) }, rect(5, 0, 20, 10), false);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->quad, rect(5, 0, 10, 10));
    // Half the quad's width is cut from the left, so the left texture edge moves half way from 0.5
    // to 1, to 0.75.
    EXPECT_EQ(cut->texture, rect(0.75f, 0, 1, 0.5f));

    // An image half outside its row keeps the texture of its visible half.
    const auto image = imageDraw(7, Mode::single, rect(0, 0, 100, 5), false, QRectF(0, 0, 4, 10), QRectF(0, 0, 1, 1), 0, 1);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->texture, 7u);
    ASSERT_EQ(image->vertices.size(), 6u);
    EXPECT_EQ(image->vertices[4].position, (Float2 { 4, 5 }));
    // The row ends at y = 5 of an image 10 high, so its far corner samples v = 5 / 10.
    EXPECT_EQ(image->vertices[4].texCoord, (Float2 { 1, 0.5f }));
    EXPECT_FALSE(imageDraw(7, Mode::single, rect(0, 20, 100, 30), false, QRectF(0, 0, 4, 10), QRectF(0, 0, 1, 1), 0, 1));
}

TEST(GpuGeometry, DecorationPatterns)
{
    struct Case {
        UnderlineStyle style;
        double thickness;
        double scale;
        double maxX;
        std::vector<std::pair<float, float>> xSpans; // first segments, left and right
    };
    const std::vector<Case> cases {
        { UnderlineStyle::single, 2, 2, 10, { { 0, 10 } } },
        { UnderlineStyle::dotted, 1, 2, 10, { { 0, 2 }, { 6, 8 } } },
        { UnderlineStyle::dashed, 1, 1, 10, { { 0, 2 }, { 4, 6 }, { 8, 10 } } },
        { UnderlineStyle::curly, 2, 2, 8, { { 0, 2 }, { 2, 4 }, { 4, 6 }, { 6, 8 } } },
        { UnderlineStyle::none, 1, 1, 10, {} },
    };
    for (const Case& c : cases) {
        std::vector<ColorCell> cells;
        appendDecorationCells(c.style, Mode::single, {}, true, cells, 0, c.maxX, 20, c.thickness, Float4 { 1, 1, 1, 1 },
            c.scale, 0);
        // The loop below indexes xSpans by cell, so a differing count has to stop the test here.
        ASSERT_EQ(cells.size(), c.xSpans.size()) << static_cast<int>(c.style);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            EXPECT_FLOAT_EQ(cells[i].position[0], c.xSpans[i].first);
            EXPECT_FLOAT_EQ(cells[i].position[0] + cells[i].size[0], c.xSpans[i].second);
            EXPECT_FLOAT_EQ(cells[i].size[1], static_cast<float>(c.thickness));
        }
    }
    // The curly line swings by its amplitude (2) around the centre: up at a quarter wave.
    std::vector<ColorCell> curly;
    appendDecorationCells(UnderlineStyle::curly, Mode::single, {}, true, curly, 0, 8, 20, 2, Float4 {}, 2, 0);
    // A cell's position is its lower edge; adding half the thickness of 2 gives the line's centre,
    // 20 + 2.
    EXPECT_FLOAT_EQ(curly[1].position[1] + 1, 22);
    // A doubled-height row stretches a decoration about its anchor and cuts it to the row.
    std::vector<ColorCell> cut;
    appendDecorationCells(UnderlineStyle::single, Mode::doubledTop, rect(0, 90, 100, 100), false, cut, 0, 10, 96, 2,
        Float4 {}, 1, 100);
    ASSERT_EQ(cut.size(), 1u);
    // The line covers y 95 to 97; doubled about 100 that is 90 to 94, inside the row.
    EXPECT_EQ(cut[0].position, (Float2 { 0, 90 }));
    EXPECT_EQ(cut[0].size, (Float2 { 20, 4 }));
}

TEST(GpuGeometry, AspectFit)
{
    // The width limits the scale to 100 / 200, giving 100 x 50, centred with 25 above and below.
    EXPECT_EQ(aspectFitRect(QSizeF(200, 100), QRectF(0, 0, 100, 100)), QRectF(0, 25, 100, 50));
    // A size without width has no proportions to keep, so the bounds come back unchanged.
    EXPECT_EQ(aspectFitRect(QSizeF(0, 100), QRectF(3, 4, 100, 100)), QRectF(3, 4, 100, 100));
}

} // namespace
} // namespace Marrowick
