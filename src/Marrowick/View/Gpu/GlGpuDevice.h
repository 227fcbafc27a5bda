#pragma once

#include "Marrowick/View/Gpu/GpuDevice.h"
#include "Marrowick/View/Gpu/MetalError.h"

#include <QString>

#include <array>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

class QOpenGLFramebufferObject;
class QOpenGLFunctions_3_3_Core;
class QSize;

namespace Marrowick {

// The linked programs with their uniform places, linked once and shared by every view drawing with
// the context; the context frees them as it goes. One a pipeline, the cell pipelines once more
// drawn instanced, and the partial frame's clear.
struct GlPrograms {
    static constexpr std::size_t count = 10;
    static constexpr std::size_t clearSlot = 9;
    struct Program {
        unsigned id = 0;
        int viewportLocation = -1;
        int atlasLocation = -1;
        int clearColorLocation = -1;
    };
    // Where a pipeline's program is: cell pipelines read their records from a buffer texture
    // unless `instanced`.
    static std::size_t slot(GpuPipeline pipeline, bool instanced);
    std::array<Program, count> programs {};
};

// The renderer's device on OpenGL 3.3 core: linked programs, one vertex array, textures, buffers
// and fences. Made and used with its context current; `ensureCurrent` makes it current for
// calls that come from timers.
class GlGpuDevice final : public GpuDevice {
public:
    // Names of the shader stages, in the order the lookup requires them.
    static const std::array<const char*, 9>& requiredFunctions();
    // The source of one stage from the embedded resources; none when it is missing.
    static std::optional<QString> shaderSource(const char* function);

    // Needs a current 3.3 core context. Fails with the error of the first step that fails. Programs
    // given (linked in the same context) are used as they are; otherwise they are compiled and
    // linked here.
    static std::expected<std::unique_ptr<GlGpuDevice>, MetalError> create(
        std::function<void()> ensureCurrent = {}, std::shared_ptr<const GlPrograms> programs = {});
    // Compiles and links the programs in the current context.
    static std::expected<std::shared_ptr<const GlPrograms>, MetalError> compilePrograms(QOpenGLFunctions_3_3_Core& gl);
    // The bytes a buffer asked for with `length` takes: at least as many, whole texels, and a size
    // whose buffer texture the driver draws with the code it made for every other.
    static std::size_t storageLength(std::size_t length);
    const std::shared_ptr<const GlPrograms>& programs() const { return programs_; }
    ~GlGpuDevice() override;

    // A framebuffer for frames to draw into, with the current context; invalid when the driver
    // has none of that size.
    static std::unique_ptr<QOpenGLFramebufferObject> makeTarget(const QSize& size);
    // The framebuffer frames draw into (the view's, or one of a chosen scale), made by `makeTarget`.
    void setTargetFramebuffer(unsigned framebuffer) { targetFramebuffer_ = framebuffer; }
    // Cells whose buffer holds more four-float texels than this are drawn instanced: the driver's
    // largest buffer texture at first.
    void limitCellTexels(std::int64_t texels) { maxCellTexels_ = texels; }
    // Cell draws that read their records through a buffer texture so far.
    std::int64_t cellDrawsFromTexture() const { return cellDrawsFromTexture_; }

    GpuTextureId createTexture(GpuTextureFormat format, int width, int height, GpuTextureFilter filter) override;
    void uploadTexture(GpuTextureId texture, GpuTextureFormat format, int x, int y, int width, int height, int rowLength,
        const std::uint8_t* pixels) override;
    void deleteTexture(GpuTextureId texture) override;
    std::uint32_t createBuffer(std::size_t length) override;
    void writeBuffer(std::uint32_t buffer, const void* data, std::size_t length) override;
    void deleteBuffer(std::uint32_t buffer) override;
    std::uint64_t insertFence() override;
    bool fenceSignaled(std::uint64_t fence) override;
    void deleteFence(std::uint64_t fence) override;
    void beginFrame(int width, int height, const Float4& clearColor) override;
    void beginPartialFrame(int width, int height, const Float4& clearColor, int bottom, int top) override;
    void setPipeline(GpuPipeline pipeline, const Float2& viewport) override;
    void setTexture(GpuTextureId texture) override;
    void draw(std::uint32_t buffer, std::int64_t count) override;
    void endFrame() override;

private:
    GlGpuDevice(QOpenGLFunctions_3_3_Core* gl, std::function<void()> ensureCurrent, std::shared_ptr<const GlPrograms> programs);
    void current();
    // Viewport and the state every frame starts with.
    void beginFrameState(int width, int height);
    // Every vertex array off, for draws that read none.
    void disableArrays();
    void useProgram(std::size_t slot);
    // Draws cells as a vertex list reading their buffer as a texture; false where the buffer is too
    // large for one.
    bool drawCellsFromTexture(std::uint32_t buffer, std::int64_t count);

    struct BufferRecord {
        std::size_t length = 0;
        // The buffer texture cells read it through; made at its first draw.
        unsigned cellTexture = 0;
    };

    QOpenGLFunctions_3_3_Core* gl_;
    std::function<void()> ensureCurrent_;
    std::shared_ptr<const GlPrograms> programs_;
    unsigned vertexArray_ = 0;
    unsigned targetFramebuffer_ = 0;
    GpuPipeline pipeline_ = GpuPipeline::cellColor;
    Float2 viewport_ {};
    std::optional<std::size_t> boundProgram_;
    // The pipeline whose vertex arrays are on in the vertex array object; none at a frame's start.
    std::optional<GpuPipeline> attributeLayout_;
    // Every array known to be off (cells read from a texture).
    bool arraysOff_ = false;
    std::unordered_map<std::uint32_t, BufferRecord> buffers_;
    unsigned boundCellTexture_ = 0;
    std::int64_t maxCellTexels_ = 0;
    std::int64_t cellDrawsFromTexture_ = 0;
    std::unordered_map<std::uint64_t, void*> fences_;
    std::uint64_t nextFence_ = 1;
};

} // namespace Marrowick
