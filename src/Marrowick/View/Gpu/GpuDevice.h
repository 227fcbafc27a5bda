#pragma once

#include "Marrowick/View/Gpu/GpuRecords.h"

#include <cstddef>
#include <cstdint>

namespace Marrowick {

// The six ways the renderer draws: which records a draw reads and how it blends. Text pipelines
// take premultiplied colour from their fragment stage, colour pipelines straight colour.
enum class GpuPipeline : std::uint8_t {
    text, // GlyphVertex, colour texture
    textGray, // GlyphVertex, coverage texture
    cellText, // TextCell, colour texture
    cellTextGray, // TextCell, coverage texture
    color, // ColorVertex
    cellColor, // ColorCell
};

enum class GpuTextureFormat : std::uint8_t {
    r8, // one byte of coverage a pixel
    bgra8, // four bytes a pixel, B G R A in memory, premultiplied
};

// How a texture is read between its texels. Glyphs are drawn texel for pixel and read exactly (a
// software driver reads one texel where a blend reads four); pictures are scaled and blend.
enum class GpuTextureFilter : std::uint8_t { nearest, linear };

// What the renderer asks of the graphics library. The OpenGL device does it with a current
// context; tests give a recording fake, so atlases, pools, row caches, pacing and the cursor are
// tested without one. Ids of 0 mean "none".
class GpuDevice {
public:
    virtual ~GpuDevice() = default;

    // A width x height texture with undefined content; 0 when the library refuses.
    virtual GpuTextureId createTexture(GpuTextureFormat format, int width, int height, GpuTextureFilter filter) = 0;
    // Writes a rectangle of the texture from pixels whose rows are `rowLength` pixels apart.
    virtual void uploadTexture(GpuTextureId texture, GpuTextureFormat format, int x, int y, int width, int height,
        int rowLength, const std::uint8_t* pixels)
        = 0;
    virtual void deleteTexture(GpuTextureId texture) = 0;

    virtual std::uint32_t createBuffer(std::size_t length) = 0;
    virtual void writeBuffer(std::uint32_t buffer, const void* data, std::size_t length) = 0;
    virtual void deleteBuffer(std::uint32_t buffer) = 0;

    // A fence after everything submitted so far; tested without waiting.
    virtual std::uint64_t insertFence() = 0;
    virtual bool fenceSignaled(std::uint64_t fence) = 0;
    virtual void deleteFence(std::uint64_t fence) = 0;

    // A frame into a framebuffer of that many pixels, cleared to the colour (straight, opaque).
    virtual void beginFrame(int width, int height, const Float4& clearColor) = 0;
    // A frame that changes only the band of rows from `bottom` to `top` (pixels, y up) of a
    // framebuffer that kept the last frame: the band is cleared, and draws reach nothing outside it.
    virtual void beginPartialFrame(int width, int height, const Float4& clearColor, int bottom, int top) = 0;
    // The pipeline of the following draws, with the drawable size the vertex stage maps from.
    virtual void setPipeline(GpuPipeline pipeline, const Float2& viewport) = 0;
    // The texture the following textured draws sample.
    virtual void setTexture(GpuTextureId texture) = 0;
    // Cell pipelines draw `count` records of six vertices; vertex pipelines draw `count` vertices.
    virtual void draw(std::uint32_t buffer, std::int64_t count) = 0;
    virtual void endFrame() = 0;
};

// A buffer of the device, deleted when the last holder lets go. The device outlives it.
class GpuBuffer {
public:
    GpuBuffer(GpuDevice& device, std::uint32_t id, std::size_t length) : device_(device), id_(id), length_(length) { }
    ~GpuBuffer() { device_.deleteBuffer(id_); }
    GpuBuffer(const GpuBuffer&) = delete;
    GpuBuffer& operator=(const GpuBuffer&) = delete;

    std::uint32_t id() const { return id_; }
    std::size_t length() const { return length_; }
    void write(const void* data, std::size_t length) { device_.writeBuffer(id_, data, length); }

    // A new buffer of exactly that length; none when the device cannot make one.
    static std::shared_ptr<GpuBuffer> make(GpuDevice& device, std::size_t length)
    {
        const std::uint32_t id = device.createBuffer(length);
        if (id == 0)
            return nullptr;
        return std::make_shared<GpuBuffer>(device, id, length);
    }

private:
    GpuDevice& device_;
    std::uint32_t id_;
    std::size_t length_;
};

} // namespace Marrowick
