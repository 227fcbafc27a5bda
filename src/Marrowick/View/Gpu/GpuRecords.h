#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Marrowick {

// The records the GPU reads. Positions are drawable pixels with the origin at the lower-left corner
// and y up; texture coordinates are normalised, the lowest y of a quad taking the lowest v; colours
// are four floats. The shaders mirror these layouts byte for byte.
using Float2 = std::array<float, 2>;
using Float4 = std::array<float, 4>;

// One corner of a textured triangle.
struct GlyphVertex {
    Float2 position {};
    Float2 texCoord {};
    Float4 color {};
    friend bool operator==(const GlyphVertex&, const GlyphVertex&) = default;
};

// One corner of a flat triangle; the colour is aligned to 16 bytes.
struct ColorVertex {
    Float2 position {};
    Float2 padding {};
    Float4 color {};
    friend bool operator==(const ColorVertex&, const ColorVertex&) = default;
};

// One textured rectangle of the cell grid, expanded to six vertices by its vertex function.
struct TextCell {
    Float2 position {}; // lower-left corner
    Float2 size {};
    Float2 texOrigin {}; // texture coordinate of the lower-left corner
    Float2 texSize {};
    Float4 color {}; // multiplied with the atlas sample
    friend bool operator==(const TextCell&, const TextCell&) = default;
};

// One flat rectangle of the cell grid.
struct ColorCell {
    Float2 position {};
    Float2 size {};
    Float4 color {};
    friend bool operator==(const ColorCell&, const ColorCell&) = default;
};

static_assert(sizeof(GlyphVertex) == 32 && offsetof(GlyphVertex, texCoord) == 8 && offsetof(GlyphVertex, color) == 16);
static_assert(sizeof(ColorVertex) == 32 && offsetof(ColorVertex, color) == 16);
static_assert(sizeof(TextCell) == 48 && offsetof(TextCell, size) == 8 && offsetof(TextCell, texOrigin) == 16
    && offsetof(TextCell, texSize) == 24 && offsetof(TextCell, color) == 32);
static_assert(sizeof(ColorCell) == 32 && offsetof(ColorCell, size) == 8 && offsetof(ColorCell, color) == 16);

// Vertices a cell record expands to.
inline constexpr int verticesPerCell = 6;

enum class GlyphAtlasKind : std::uint8_t { grayscale = 0, color = 1 };

// A texture the device made; 0 is none.
using GpuTextureId = std::uint32_t;

class GpuBuffer;

// A textured quad list (images), six vertices a quad.
struct ImageDraw {
    GpuTextureId texture = 0;
    std::vector<GlyphVertex> vertices;
};

// The same with its vertices in a buffer of its own.
struct ImageDrawBuffer {
    GpuTextureId texture = 0;
    std::shared_ptr<GpuBuffer> buffer;
    std::int64_t vertexCount = 0;
};

// Everything one frame draws, in drawing order.
struct FrameDrawData {
    std::vector<ColorCell> backgroundCells;
    std::vector<TextCell> glyphCellsGray;
    std::vector<TextCell> glyphCellsColor;
    std::vector<ColorCell> decorationCells;
    std::vector<ImageDraw> underImageDraws;
    std::vector<ImageDraw> placeholderImageDraws;
    std::vector<ImageDraw> overImageDraws;
    std::vector<ImageDraw> otherImageDraws;
};

// One row's share of a frame: the same eight lists.
using RowDrawData = FrameDrawData;

// One row's cell lists in buffers of their own, kept across frames.
struct RowDrawBuffers {
    std::shared_ptr<GpuBuffer> backgroundBuffer;
    std::int64_t backgroundCount = 0;
    std::shared_ptr<GpuBuffer> glyphGrayBuffer;
    std::int64_t glyphGrayCount = 0;
    std::shared_ptr<GpuBuffer> glyphColorBuffer;
    std::int64_t glyphColorCount = 0;
    std::shared_ptr<GpuBuffer> decorationBuffer;
    std::int64_t decorationCount = 0;
    std::vector<ImageDrawBuffer> underImageBuffers;
    std::vector<ImageDrawBuffer> placeholderImageBuffers;
    std::vector<ImageDrawBuffer> overImageBuffers;
    std::vector<ImageDrawBuffer> otherImageBuffers;
};

// What a frame build hands to the drawing: per-row buffers, or one aggregated frame, and the
// cursor.
struct DrawData {
    // Shared with the row cache: a frame takes each row without copying its buffers' holders.
    std::vector<std::shared_ptr<const RowDrawBuffers>> rows;
    // Per entry of `rows`: built anew for this frame, so its pixels may differ from the last frame's.
    std::vector<bool> rowsChanged;
    // Per entry of `rows`: the lowest and highest y (pixels, up) its cells reach, at least its own
    // span; a glyph reaching out of its row makes the row's neighbours part of its change.
    std::vector<std::pair<double, double>> rowExtents;
    // Where the rows lie in the drawable (pixels, y up): the first row's top edge and one row's
    // height; row i spans [gridTop - (i + 1) * rowHeight, gridTop - i * rowHeight].
    double gridTop = 0;
    double rowHeight = 0;
    std::optional<FrameDrawData> frame;
    std::vector<ColorVertex> cursorColorVertices;
    std::vector<GlyphVertex> cursorGlyphVerticesGray;
    std::vector<GlyphVertex> cursorGlyphVerticesColor;
};

// The kitty graphics state's counters; part of the row cache's signature.
struct KittyCacheStamp {
    std::int64_t imagesCount = 0;
    std::int64_t placementsCount = 0;
    std::uint32_t nextImageId = 0;
    std::uint32_t nextPlacementId = 0;
    // The store's next image stamp: moves with every store, also under an id already used.
    std::uint64_t nextImageStamp = 0;
    friend bool operator==(const KittyCacheStamp&, const KittyCacheStamp&) = default;
};

// What a cached kitty texture was made from: the payload's kind, size and byte count, and the
// stamp the store gave it (a new one at every store under the id, whatever the bytes).
struct KittyImageSignature {
    std::uint8_t kind = 0; // 1 PNG, 2 RGBA
    std::int64_t width = 0; // RGBA only
    std::int64_t height = 0;
    std::int64_t byteCount = 0;
    std::uint64_t stamp = 0;
    friend bool operator==(const KittyImageSignature&, const KittyImageSignature&) = default;
};

} // namespace Marrowick
