// Dirty-row tracking and synchronized output (mode 2026).
#include "Marrowick/Core/Terminal.h"

#include <cstring>
#include <string_view>

#include <algorithm>

namespace Marrowick {

namespace {
// Start of an empty range, paired with an end of -1. It is larger than any row, so the first row
// added becomes the start.
constexpr std::int64_t emptyStart = std::numeric_limits<std::int64_t>::max();
} // namespace

void Terminal::extendRefreshRange(std::int64_t row, bool scrolling)
{
    extendRefreshRange(*buffer_, row, scrolling);
}

void Terminal::markRowsDirty(std::int64_t start, std::int64_t end)
{
    // Marking the two ends is enough: the dirty rows are kept as one span, which then covers the
    // rows between them.
    extendRefreshRange(start);
    extendRefreshRange(end);
}

void Terminal::refreshAll()
{
    // The second pair holds the same rows shifted by the display offset: 24 rows at offset 100
    // give 0 to 24 and 100 to 124.
    refreshStart_ = 0;
    refreshEnd_ = rows_;
    scrollInvariantRefreshStart_ = buffer_->yDisp();
    scrollInvariantRefreshEnd_ = rows_ + buffer_->yDisp();
}

std::optional<Terminal::RowRange> Terminal::dirtyRange() const
{
    // Matches the pair of values that `clearDirtyRanges` stores; the two must change together.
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

// Looks ahead in the bytes still to be parsed for the sequence that ends the update, so
// `beginSynchronizedOutput` can do without a snapshot. Outside a feed there are no such bytes and
// the answer is no.
bool Terminal::synchronizedOutputEndsInThisFeed()
{
    if (feedDepth_ == 0)
        return false;
    const std::span<const std::uint8_t> rest = parser_->unparsedAfterDispatch();
    // A failed search remembers where its bytes ended. A later call with the same end has only a
    // tail of what was already searched, so many updates in one feed do not rescan it.
    if (rest.empty() || rest.data() + rest.size() == noSynchronizedOutputEndBefore_)
        return false;
    // Found by its '?', which the rest of a frame rarely holds: a search for the whole sequence
    // stepped through every ESC of the frame's colours.
    static constexpr std::string_view end = "\x1b[?2026l";
    const auto* const first = rest.data();
    const auto* const last = first + rest.size();
    // Starts two bytes in because the '?' is the third byte of the sequence and the comparison
    // steps back over the ESC and '['.
    for (const std::uint8_t* at = first + 2; at < last;) {
        const auto* mark = static_cast<const std::uint8_t*>(std::memchr(at, '?', static_cast<std::size_t>(last - at)));
        if (mark == nullptr)
            break;
        // From the '?' on, 6 of the sequence's 8 bytes must still be there, which keeps `memcmp`
        // inside the data.
        if (static_cast<std::size_t>(last - mark) >= end.size() - 2 && std::memcmp(mark - 2, end.data(), end.size()) == 0)
            return true;
        at = mark + 1;
    }
    noSynchronizedOutputEndBefore_ = last;
    return false;
}

void Terminal::beginSynchronizedOutput()
{
    const bool wasActive = synchronizedOutputActive_;
    synchronizedOutputActive_ = true;
    if (synchronizedOutputEndsInThisFeed()) {
        // Deferred only when no snapshot is held; one taken by an earlier begin stays in use.
        synchronizedOutputDeferred_ = !synchronizedOutputBuffer_;
    } else {
        synchronizedOutputDeferred_ = false;
        // A repeated begin keeps the first snapshot, the screen from before the update, and only
        // moves the deadline.
        if (!synchronizedOutputBuffer_)
            takeSynchronizedOutputSnapshot();
        armSynchronizedOutputTimeout();
    }
    if (!wasActive && tdel_ != nullptr)
        tdel_->synchronizedOutputChanged(*this, true);
}

void Terminal::endSynchronizedOutput()
{
    if (!synchronizedOutputActive_)
        return;
    // Cleared before the delegate is told, so the host sees the finished state. A pending timeout
    // is not cancelled here; its callback finds the flag false and returns.
    synchronizedOutputActive_ = false;
    synchronizedOutputDeferred_ = false;
    releaseSynchronizedOutputSnapshot();
    synchronizedOutputBufferIsAlternate_ = false;
    // First and last row together mark the whole screen, whose contents may have changed since the
    // snapshot.
    extendRefreshRange(0);
    extendRefreshRange(rows_ - 1);
    if (tdel_ != nullptr)
        tdel_->synchronizedOutputChanged(*this, false);
}

void Terminal::takeSynchronizedOutputSnapshot()
{
    Buffer& source = *buffer_;
    // The spare from the last update is tried first to avoid building a new buffer; when
    // `snapshotInto` refuses it, a fresh snapshot is made.
    std::unique_ptr<Buffer> copy = std::move(spareSynchronizedOutputBuffer_);
    if (copy && source.snapshotInto(*copy))
        synchronizedOutputBuffer_ = std::move(copy);
    else
        synchronizedOutputBuffer_ = snapshotBuffer(source);
    synchronizedOutputSource_ = &source;
    synchronizedOutputBufferIsAlternate_ = isAlternateBufferActive();
}

void Terminal::releaseSynchronizedOutputSnapshot()
{
    if (!synchronizedOutputBuffer_)
        return;
    Buffer* source = synchronizedOutputSource_;
    synchronizedOutputSource_ = nullptr;
    // The source is a plain pointer, so it is compared with the terminal's two current buffers
    // before it is used; a buffer replaced in the meantime matches neither.
    if (source != nullptr && (source == normalBuffer_.get() || source == altBuffer_.get())) {
        // As many spares as the screen has rows: enough for an update that rewrites every row.
        source->lines().takeBackLines(synchronizedOutputBuffer_->lines(), static_cast<std::size_t>(std::max<std::int64_t>(rows_, 0)));
        spareSynchronizedOutputBuffer_ = std::move(synchronizedOutputBuffer_);
    } else {
        synchronizedOutputBuffer_.reset();
    }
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
    if (scheduler_ == nullptr) {
        cancelSynchronizedOutputTimeout();
        return;
    }
    // A pending item is kept and only the deadline moves. With a timeout of 1 second and begins at
    // 0 and 0.3, the item fires at 1, finds 0.3 left and schedules itself again for 1.3.
    synchronizedOutputDeadline_ = scheduler_->secondsNow() + synchronizedOutputTimeoutSeconds;
    if (!synchronizedOutputTimeoutItem_)
        scheduleSynchronizedOutputTimeout(synchronizedOutputTimeoutSeconds);
}

void Terminal::scheduleSynchronizedOutputTimeout(double seconds)
{
    // The callback may run after the terminal is gone, so it holds a weak reference and reaches
    // the terminal only while `self_` is alive.
    std::weak_ptr<Terminal*> weak = self_;
    synchronizedOutputTimeoutItem_ = scheduler_->scheduleAfter(seconds, [weak] {
        const auto alive = weak.lock();
        if (!alive)
            return;
        Terminal& terminal = **alive;
        // Dropped first because this item has fired; a new one can then be stored, and
        // `armSynchronizedOutputTimeout` does not take it for pending.
        terminal.synchronizedOutputTimeoutItem_.reset();
        if (!terminal.synchronizedOutputActive_ || terminal.scheduler_ == nullptr)
            return;
        const double left = terminal.synchronizedOutputDeadline_ - terminal.scheduler_->secondsNow();
        if (left > 0)
            terminal.scheduleSynchronizedOutputTimeout(left);
        else
            terminal.endSynchronizedOutput();
    });
}

} // namespace Marrowick
