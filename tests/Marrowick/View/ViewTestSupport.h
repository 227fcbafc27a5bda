#pragma once

// Fixtures for the terminal view tests: a manual clock and scheduler, a recording client, a view
// with a fixed cell size and window scale, and a way to run the event loop until something holds.

#include "Marrowick/Core/MainLoopScheduler.h"
#include "Marrowick/View/TerminalView.h"
#include "Marrowick/View/TerminalViewDelegate.h"
#include "../LogCapture.h"
#include "../../EventLoopTestSupport.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Marrowick::Testing {

// Time moves only when a test says so; due tasks run in deadline order from `advance`.
class ManualScheduler final : public MainLoopScheduler {
public:
    std::unique_ptr<Task> scheduleAfter(double seconds, std::function<void()> task) override
    {
        const auto delay = static_cast<std::uint64_t>(std::llround(std::max(0.0, seconds) * 1e9));
        auto entry = std::make_shared<Entry>(Entry { nowNs + delay, std::move(task), false });
        entries.push_back(entry);
        return std::make_unique<Handle>(entry);
    }
    double secondsNow() const override { return static_cast<double>(nowNs) / 1e9; }

    void advanceMs(double ms) { advanceNs(static_cast<std::uint64_t>(std::llround(ms * 1e6))); }

    void advanceNs(std::uint64_t ns)
    {
        const std::uint64_t until = nowNs + ns;
        for (;;) {
            std::shared_ptr<Entry> next;
            for (const auto& entry : entries) {
                if (!entry->cancelled && entry->task && entry->due <= until && (!next || entry->due < next->due))
                    next = entry;
            }
            if (!next)
                break;
            nowNs = next->due;
            auto task = std::move(next->task);
            next->task = nullptr;
            task();
        }
        nowNs = until;
        std::erase_if(entries, [](const auto& entry) { return entry->cancelled || !entry->task; });
    }

    std::size_t pendingCount() const
    {
        return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(),
            [](const auto& entry) { return !entry->cancelled && entry->task; }));
    }

    // Deadlines of pending tasks, relative to now, in milliseconds.
    std::vector<double> pendingDelaysMs() const
    {
        std::vector<double> delays;
        for (const auto& entry : entries) {
            if (!entry->cancelled && entry->task)
                delays.push_back(static_cast<double>(entry->due - nowNs) / 1e6);
        }
        std::sort(delays.begin(), delays.end());
        return delays;
    }

    TerminalViewTiming timing()
    {
        return TerminalViewTiming { this, [this] { return nowNs; } };
    }

    // Starts well past zero, as a real uptime does.
    std::uint64_t nowNs = 1'000'000'000'000;

private:
    struct Entry {
        std::uint64_t due;
        std::function<void()> task;
        bool cancelled;
    };
    class Handle final : public Task {
    public:
        explicit Handle(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) { }
        ~Handle() override { cancel(); }
        void cancel() override { entry_->cancelled = true; }

    private:
        std::shared_ptr<Entry> entry_;
    };
    std::vector<std::shared_ptr<Entry>> entries;
};

// A client that records what the view tells it.
class RecordingViewDelegate : public TerminalViewDelegate {
public:
    void sizeChanged(TerminalView&, std::int64_t newCols, std::int64_t newRows) override
    {
        sizes.push_back({ newCols, newRows });
    }
    void setTerminalTitle(TerminalView&, const std::string& title) override { titles.push_back(title); }
    void hostCurrentDirectoryUpdate(TerminalView&, const std::optional<std::string>& directory) override
    {
        directories.push_back(directory);
    }
    void send(TerminalView&, std::span<const std::uint8_t> data) override { sent.append(data.begin(), data.end()); }
    void scrolled(TerminalView&, double position) override { positions.push_back(position); }
    void clipboardCopy(TerminalView&, std::span<const std::uint8_t> content) override
    {
        copies.emplace_back(content.begin(), content.end());
    }
    std::optional<std::vector<std::uint8_t>> clipboardRead(TerminalView&) override
    {
        ++clipboardReads;
        return clipboard;
    }
    void rangeChanged(TerminalView&, std::int64_t startY, std::int64_t endY) override
    {
        ranges.push_back({ startY, endY });
    }

    std::vector<std::pair<std::int64_t, std::int64_t>> sizes;
    std::vector<std::string> titles;
    std::vector<std::optional<std::string>> directories;
    std::string sent;
    std::vector<double> positions;
    std::vector<std::string> copies;
    std::optional<std::vector<std::uint8_t>> clipboard;
    int clipboardReads = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
};

// Keeps every send apart, so "ESC then x" and "ESC x" differ.
class SendRecorder : public RecordingViewDelegate {
public:
    void send(TerminalView& source, std::span<const std::uint8_t> data) override
    {
        RecordingViewDelegate::send(source, data);
        sends.emplace_back(data.begin(), data.end());
    }
    std::vector<std::string> sends;
};

// A view whose cells have a chosen size and whose window has a chosen scale. The base class
// sizes itself with the real font first; `useFixedCell` then applies the chosen cell size the
// way a font change does.
template <typename Base = TerminalView>
class FixedCellView : public Base {
public:
    template <typename... Args>
    explicit FixedCellView(QSizeF cell, std::optional<double> windowScale, Args&&... args)
        : Base(std::forward<Args>(args)...), cell_(cell), windowScale_(windowScale)
    {
        this->applyFontMetrics();
    }

    QSizeF computeFontDimensions() const override { return cell_; }
    std::optional<double> windowScaleFactor() const override { return windowScale_; }

    void setCell(QSizeF cell)
    {
        cell_ = cell;
        this->applyFontMetrics();
    }

    // Paint regions seen since the last `paints.clear()`.
    std::vector<QRegion> paints;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        paints.push_back(event->region());
        Base::paintEvent(event);
    }

private:
    QSizeF cell_;
    std::optional<double> windowScale_;
};

using ::Testing::processEventsUntil;

// The text of a screen row of the view's terminal, trailing blanks trimmed.
inline std::string screenRowText(TerminalView& view, std::int64_t row)
{
    const Terminal& terminal = view.getTerminal();
    const BufferLine* line = terminal.line(row);
    if (line == nullptr)
        return {};
    return line->text(true, 0, -1, true,
        [&terminal](const CharData& cell) { return cell.code == 0 ? std::string(" ") : terminal.stringForCharacterCode(cell.code); });
}

} // namespace Marrowick::Testing
