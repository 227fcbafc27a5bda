#pragma once

#include "Marrowick/View/Gpu/GpuDevice.h"

#include <map>
#include <memory>
#include <span>
#include <vector>

namespace Marrowick {

// Transient buffers of a frame, reused by exact length. Lengths are rounded up to `alignment`, so
// slightly different record counts share buffers; at most `maxBuffersPerSize` idle buffers stay per
// length. A frame's buffers come back through `recycle` once the fence behind that frame has
// signalled, never earlier: the GPU may still read them.
class BufferPool {
public:
    static constexpr std::size_t alignment = 256;
    static constexpr std::size_t maxBuffersPerSize = 4;

    explicit BufferPool(GpuDevice& device) : device_(device) { }

    // An idle buffer of exactly that length, or a new one; none when the device cannot make one.
    std::shared_ptr<GpuBuffer> makeBuffer(std::size_t length);
    // Records copied into a pooled buffer that joins this frame's list; none for no records.
    template <typename Record>
    std::shared_ptr<GpuBuffer> uploadRecords(std::span<const Record> records)
    {
        return upload(records.data(), records.size_bytes());
    }
    void recycle(std::vector<std::shared_ptr<GpuBuffer>> buffers);

    // The buffers handed out for the frame being built.
    std::vector<std::shared_ptr<GpuBuffer>>& frameBuffers() { return frameBuffers_; }
    std::size_t idleCount(std::size_t length) const;

private:
    std::shared_ptr<GpuBuffer> upload(const void* data, std::size_t bytes);

    GpuDevice& device_;
    std::map<std::size_t, std::vector<std::shared_ptr<GpuBuffer>>> available_;
    std::vector<std::shared_ptr<GpuBuffer>> frameBuffers_;
};

} // namespace Marrowick
