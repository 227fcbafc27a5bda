/*
 * Stands in for a GPU by keeping textures, buffers and fences in maps keyed by id and logging the
 * calls of the current frame. Beginning a frame clears that log, setPipeline, setTexture and draw
 * append to it, and it stays readable after endFrame until the next begin. The counters run on
 * across frames. A device built on another one keeps its own buffers, fences, log and counters but
 * puts its textures in the other's map.
 */
#pragma once

// A GpuDevice that keeps what it is asked in memory: textures as byte arrays, buffers as bytes, the
// calls of each frame as a list, fences that signal when the test says so. The renderer's logic runs
// on it without an OpenGL context.

#include "Marrowick/View/Gpu/GpuDevice.h"

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Marrowick::Testing {

class RecordingGpuDevice final : public GpuDevice {
public:
    struct Texture {
        GpuTextureFormat format;
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> bytes;
    };
    struct Call {
        // Tells which fields count: `pipeline` for a pipeline call, `id` for a texture call, `id`
        // and `count` for a draw. The others hold placeholders.
        enum class Kind { pipeline, texture, draw } kind;
        GpuPipeline pipeline = GpuPipeline::cellColor;
        std::uint32_t id = 0; // texture or buffer
        std::int64_t count = 0;
    };

    // Textures live in the given device's store, as two views' devices in one context see one set
    // of textures.
    explicit RecordingGpuDevice(RecordingGpuDevice* sharesTexturesWith = nullptr) : sharing_(sharesTexturesWith) { }

    GpuTextureId createTexture(GpuTextureFormat format, int width, int height, GpuTextureFilter filter) override
    {
        // The owner allocates the id and its failTextures decides; the flag on this device has no
        // effect while sharing.
        if (sharing_ != nullptr)
            return sharing_->createTexture(format, width, height, filter);
        if (failTextures)
            return 0;
        // Ids start at 1, which leaves 0 free to mean failure. Textures, buffers and fences draw
        // on the same counter.
        const GpuTextureId id = nextId_++;
        // Zero-filled and tightly packed, one byte a pixel for r8 and four otherwise: 8 x 4 pixels
        // take 32 or 128 bytes.
        textures[id] = Texture { format, width, height,
            std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * (format == GpuTextureFormat::r8 ? 1 : 4)) };
        return id;
    }
    void uploadTexture(GpuTextureId texture, GpuTextureFormat, int x, int y, int width, int height, int rowLength,
        const std::uint8_t* pixels) override
    {
        // at() throws for an id that was never created or is already deleted. The pixel size comes
        // from the stored format, not from the argument.
        Texture& t = (sharing_ != nullptr ? sharing_->textures : textures).at(texture);
        const int bpp = t.format == GpuTextureFormat::r8 ? 1 : 4;
        // rowLength is the source stride in pixels. With width 3, rowLength 8 and four bytes a
        // pixel, each row copies 12 bytes and the source advances 32. The rectangle must lie
        // inside the texture, as memcpy checks nothing.
        for (int row = 0; row < height; ++row)
            std::memcpy(t.bytes.data() + (static_cast<std::size_t>(y + row) * t.width + x) * bpp,
                pixels + static_cast<std::size_t>(row) * rowLength * bpp, static_cast<std::size_t>(width) * bpp);
        ++uploads;
    }
    void deleteTexture(GpuTextureId texture) override { (sharing_ != nullptr ? sharing_->textures : textures).erase(texture); }

    std::uint32_t createBuffer(std::size_t length) override
    {
        if (failBuffers)
            return 0;
        const std::uint32_t id = nextId_++;
        buffers[id].resize(length);
        ++buffersCreated;
        return id;
    }
    void writeBuffer(std::uint32_t buffer, const void* data, std::size_t length) override
    {
        // Writes from the start of the buffer and never grows it, so length must not exceed the
        // size given to createBuffer.
        std::memcpy(buffers.at(buffer).data(), data, length);
    }
    void deleteBuffer(std::uint32_t buffer) override { buffers.erase(buffer); }

    std::uint64_t insertFence() override
    {
        const std::uint64_t id = nextId_++;
        // The flag is read at insertion: clearing signalFences later affects new fences only, and
        // signalAll() is what completes the existing ones.
        fences[id] = signalFences;
        return id;
    }
    bool fenceSignaled(std::uint64_t fence) override
    {
        ++fenceTests;
        // An unknown or deleted fence counts as signalled. The contains() test keeps operator[]
        // from adding an entry for it.
        return fences.contains(fence) ? fences[fence] : true;
    }
    void deleteFence(std::uint64_t fence) override { fences.erase(fence); }
    void signalAll()
    {
        for (auto& [id, signalled] : fences)
            signalled = true;
    }

    void beginFrame(int width, int height, const Float4& clear) override
    {
        ++frames;
        frameSize = { width, height };
        clearColor = clear;
        partialBand.reset();
        calls.clear();
    }
    void beginPartialFrame(int width, int height, const Float4& clear, int bottom, int top) override
    {
        beginFrame(width, height, clear);
        // Set after beginFrame, which resets the band.
        partialBand = std::pair { bottom, top };
    }
    void setPipeline(GpuPipeline pipeline, const Float2&) override { calls.push_back({ Call::Kind::pipeline, pipeline }); }
    void setTexture(GpuTextureId texture) override { calls.push_back({ Call::Kind::texture, {}, texture }); }
    void draw(std::uint32_t buffer, std::int64_t count) override
    {
        calls.push_back({ Call::Kind::draw, {}, buffer, count });
    }
    void endFrame() override { }

    // The records a buffer holds.
    template <typename Record>
    std::vector<Record> records(std::uint32_t buffer, std::int64_t count) const
    {
        std::vector<Record> result(static_cast<std::size_t>(count));
        // Copies raw bytes, so Record must be trivially copyable and laid out as it was written,
        // and `count` records must fit in the buffer.
        std::memcpy(result.data(), buffers.at(buffer).data(), result.size() * sizeof(Record));
        return result;
    }
    std::int64_t pipelineCount(GpuPipeline pipeline) const
    {
        std::int64_t n = 0;
        for (const Call& call : calls)
            n += call.kind == Call::Kind::pipeline && call.pipeline == pipeline;
        return n;
    }
    std::int64_t drawCount() const
    {
        std::int64_t n = 0;
        for (const Call& call : calls)
            n += call.kind == Call::Kind::draw;
        return n;
    }

    bool failTextures = false;
    bool failBuffers = false;
    bool signalFences = true;
    std::map<GpuTextureId, Texture> textures;
    std::map<std::uint32_t, std::vector<std::uint8_t>> buffers;
    std::map<std::uint64_t, bool> fences;
    std::vector<Call> calls;
    std::int64_t buffersCreated = 0;
    std::int64_t uploads = 0;
    std::int64_t frames = 0;
    std::int64_t fenceTests = 0;
    std::pair<int, int> frameSize {};
    Float4 clearColor {};
    // The band (bottom, top) a partial frame was limited to; none for a whole frame.
    std::optional<std::pair<int, int>> partialBand;

private:
    // Not owned: the other device must outlive this one, and must hold its own textures, since
    // uploads and deletions look in its map directly.
    RecordingGpuDevice* sharing_ = nullptr;
    std::uint32_t nextId_ = 1;
};

} // namespace Marrowick::Testing
