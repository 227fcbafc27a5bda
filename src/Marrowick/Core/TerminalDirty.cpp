// Dirty-row tracking and synchronized output (mode 2026).
#include "Marrowick/Core/Terminal.h"

#include <cstring>
#include <string_view>

#include <algorithm>

namespace Marrowick {

namespace {
constexpr std::int64_t emptyStart = std::numeric_limits<std::int64_t>::max();
} // namespace

void Terminal::extendRefreshRange(std::int64_t row, bool scrolling)
{
    extendRefreshRange(*buffer_, row, scrolling);
}

void Terminal::extendRefreshRange(const Buffer& buffer, std::int64_t row, bool scrolling)
{
    if (!scrolling) {
        const std::int64_t absolute = row + buffer.yDisp();
        if (absolute >= 0) {
            scrollInvariantRefreshStart_ = std::min(scrollInvariantRefreshStart_, absolute);
            scrollInvariantRefreshEnd_ = std::max(scrollInvariantRefreshEnd_, absolute);
        }
    }
    if (row >= 0) {
        refreshStart_ = std::min(refreshStart_, row);
        refreshEnd_ = std::max(refreshEnd_, row);
    }
}

void Terminal::markRowsDirty(std::int64_t start, std::int64_t end)
{
    extendRefreshRange(start);
    extendRefreshRange(end);
}

void Terminal::refreshAll()
{
    refreshStart_ = 0;
    refreshEnd_ = rows_;
    scrollInvariantRefreshStart_ = buffer_->yDisp();
    scrollInvariantRefreshEnd_ = rows_ + buffer_->yDisp();
}

std::optional<Terminal::RowRange> Terminal::dirtyRange() const
{
    if (refreshStart_ == emptyStart && refreshEnd_ == -1)
        return std::nullopt;
    return RowRange { refreshStart_, refreshEnd_ };
}

std::optional<Terminal::RowRange> Terminal::scrollInvariantDirtyRange() const
{
    if (scrollInvariantRefreshStart_ == emptyStart && scrollInvariantRefreshEnd_ == -1)
        return std::nullopt;
    return RowRange { scrollInvariantRefreshStart_, scrollInvariantRefreshEnd_ };
}

void Terminal::clearDirtyRanges()
{
    refreshStart_ = emptyStart;
    refreshEnd_ = -1;
    scrollInvariantRefreshStart_ = emptyStart;
    scrollInvariantRefreshEnd_ = -1;
}

std::unique_ptr<Buffer> Terminal::snapshotBuffer(const Buffer& source) const
{
    return source.snapshot();
}

bool Terminal::synchronizedOutputEndsInThisFeed()
{
    if (feedDepth_ == 0)
        return false;
    const std::span<const std::uint8_t> rest = parser_->unparsedAfterDispatch();
    if (rest.empty() || rest.data() + rest.size() == noSynchronizedOutputEndBefore_)
        return false;
    static constexpr std::string_view end = "\x1b[?2026l";
    if (memmem(rest.data(), rest.size(), end.data(), end.size()) != nullptr)
        return true;
    noSynchronizedOutputEndBefore_ = rest.data() + rest.size();
    return false;
}

void Terminal::beginSynchronizedOutput()
{
    const bool wasActive = synchronizedOutputActive_;
    synchronizedOutputActive_ = true;
    if (synchronizedOutputEndsInThisFeed()) {
        synchronizedOutputDeferred_ = !synchronizedOutputBuffer_;
    } else {
        synchronizedOutputDeferred_ = false;
        if (!synchronizedOutputBuffer_) {
            synchronizedOutputBuffer_ = snapshotBuffer(*buffer_);
            synchronizedOutputBufferIsAlternate_ = isAlternateBufferActive();
        }
        armSynchronizedOutputTimeout();
    }
    if (!wasActive && tdel_ != nullptr)
        tdel_->synchronizedOutputChanged(*this, true);
}

void Terminal::endSynchronizedOutput()
{
    if (!synchronizedOutputActive_)
        return;
    synchronizedOutputActive_ = false;
    synchronizedOutputDeferred_ = false;
    synchronizedOutputBuffer_.reset();
    synchronizedOutputBufferIsAlternate_ = false;
    cancelSynchronizedOutputTimeout();
    extendRefreshRange(0);
    extendRefreshRange(rows_ - 1);
    if (tdel_ != nullptr)
        tdel_->synchronizedOutputChanged(*this, false);
}

void Terminal::cancelSynchronizedOutputTimeout()
{
    if (synchronizedOutputTimeoutItem_) {
        synchronizedOutputTimeoutItem_->cancel();
        synchronizedOutputTimeoutItem_.reset();
    }
}

void Terminal::armSynchronizedOutputTimeout()
{
    cancelSynchronizedOutputTimeout();
    if (scheduler_ == nullptr)
        return;
    std::weak_ptr<Terminal*> weak = self_;
    synchronizedOutputTimeoutItem_ = scheduler_->scheduleAfter(synchronizedOutputTimeoutSeconds, [weak] {
        const auto alive = weak.lock();
        if (!alive)
            return;
        Terminal& terminal = **alive;
        if (terminal.synchronizedOutputActive_)
            terminal.endSynchronizedOutput();
    });
}

} // namespace Marrowick
