/*
 * Buffers circulate: an upload takes one from the idle lists or the device and notes it in the
 * frame's list, and recycling files it under its length again.
 */
#include "Marrowick/View/Gpu/BufferPool.h"

namespace Marrowick {

std::shared_ptr<GpuBuffer> BufferPool::makeBuffer(std::size_t length)
{
    auto found = available_.find(length);
    if (found != available_.end() && !found->second.empty()) {
        auto buffer = std::move(found->second.back());
        found->second.pop_back();
        return buffer;
    }
    return GpuBuffer::make(device_, length);
}

std::shared_ptr<GpuBuffer> BufferPool::upload(const void* data, std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
    // Rounds up to a multiple of 256: 1 byte gives 256, 256 stays 256, 257 gives 512.
    const std::size_t length = (bytes + alignment - 1) / alignment * alignment;
    auto buffer = makeBuffer(length);
    if (!buffer)
        return nullptr;
    buffer->write(data, bytes);
    frameBuffers_.push_back(buffer);
    return buffer;
}

void BufferPool::recycle(std::vector<std::shared_ptr<GpuBuffer>> buffers)
{
    for (auto& buffer : buffers) {
        if (!buffer)
            continue;
        // Once four of this length are idle, a further one is left in the by-value vector and its
        // reference dropped on return.
        auto& idle = available_[buffer->length()];
        if (idle.size() < maxBuffersPerSize)
            idle.push_back(std::move(buffer));
    }
}

std::size_t BufferPool::idleCount(std::size_t length) const
{
    const auto found = available_.find(length);
    return found == available_.end() ? 0 : found->second.size();
}

} // namespace Marrowick
