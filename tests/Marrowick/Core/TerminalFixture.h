/*
 * Input goes in through `feed`, the terminal answers by calling the delegate, and the delegate
 * turns each call into a name and a text that tests compare afterwards. Timed work goes to a
 * scheduler whose clock stands still until `advance`, so no test waits or depends on real time.
 * `TerminalHarness` owns the delegate, the scheduler and the terminal, and hands the terminal
 * pointers to the other two. `makeTerminal` may be called again within a test; it swaps in a new
 * terminal and empties the logs, while the clock and the delegate's preset answers carry over.
 */
#pragma once

// A terminal wired to a recording delegate and a manual clock, with helpers to feed it and read
// the screen, the cursor and the replies. Every terminal test builds on this.

#include "Marrowick/Core/MainLoopScheduler.h"
#include "Marrowick/Core/Terminal.h"
#include "Marrowick/Core/TerminalDelegate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Marrowick::Testing {

// A clock that moves only when a test says so. Tasks run in deadline order from `advance`.
class ManualScheduler final : public MainLoopScheduler {
public:
    // The entry is shared by the queue and the returned handle. Destroying the handle cancels the
    // task, so the caller must keep it for as long as the task should still run.
    std::unique_ptr<Task> scheduleAfter(double seconds, std::function<void()> task) override
    {
        // The deadline is absolute: a delay of 0.5 requested when `now` is 2 falls due at 2.5.
        auto entry = std::make_shared<Entry>(Entry { now + seconds, std::move(task), false });
        entries.push_back(entry);
        ++scheduledCount;
        return std::make_unique<Handle>(entry);
    }
    double secondsNow() const override { return now; }

    // Moves the clock and runs every task that falls due, each once.
    void advance(double seconds)
    {
        const double until = now + seconds;
        // The queue is searched afresh on each pass because a task may schedule or cancel others.
        // Something scheduled by a running task still runs in this same call if it falls due by
        // `until`.
        for (;;) {
            std::shared_ptr<Entry> next;
            for (const auto& entry : entries) {
                // The strict `<` keeps the first match on a tie, so tasks with equal deadlines run
                // in the order they were scheduled.
                if (!entry->cancelled && entry->task && entry->due <= until && (!next || entry->due < next->due))
                    next = entry;
            }
            if (!next)
                break;
            // The clock stops at each deadline, so a task that reads the time or schedules again
            // counts from its own due time. With `now` at 0, a task that re-arms itself every 0.5
            // seconds runs at 0.5 and 1.0 during `advance(1.2)` and is left waiting for 1.5.
            now = next->due;
            // Taken out first: the task may cancel or drop its own handle while it runs.
            auto task = std::move(next->task);
            // A moved-from `std::function` is not guaranteed to be empty. Clearing it marks the
            // entry as done; otherwise the search above could pick it again.
            next->task = nullptr;
            task();
        }
        // The last deadline may lie before the requested time, or nothing may have been due, so
        // the clock is brought to the end of the span here.
        now = until;
        // Entries are removed after the loop, not while tasks run. A handle that outlives its
        // entry's place in the queue still shares ownership, so cancelling late writes to a live
        // object.
        std::erase_if(entries, [](const auto& entry) { return entry->cancelled || !entry->task; });
    }

    // Filters instead of using the queue's size, because a cancelled entry stays queued until the
    // next `advance`.
    std::size_t pendingCount() const
    {
        return static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(),
            [](const auto& entry) { return !entry->cancelled && entry->task; }));
    }

    double now = 0;
    // Tasks ever scheduled, cancelled ones included.
    std::size_t scheduledCount = 0;

private:
    // An entry is waiting while `cancelled` is false and `task` is non-empty; a task that has run
    // leaves an empty function behind.
    struct Entry {
        double due;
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

// One delegate call: the requirement's name and its arguments as text.
struct DelegateCall {
    std::string name;
    std::string detail;
    friend bool operator==(const DelegateCall&, const DelegateCall&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison shows `bell()` or
// `linefeed()` and not a dump of the object's bytes.
inline void PrintTo(const DelegateCall& call, std::ostream* os)
{
    *os << call.name << "(" << call.detail << ")";
}

// Records every delegate call in order, and the bytes sent. Answers are settable; colour calls
// keep the default behaviour (writing the colour back) so the re-entry guards are exercised.
class RecordingDelegate : public TerminalDelegate {
public:
    // Holds the calls in the order they came. The three lists below keep the full arguments of
    // some of the same calls, where the text in `detail` is only a summary.
    std::vector<DelegateCall> calls;
    std::vector<std::vector<std::uint8_t>> sentSlices;
    std::vector<WindowManipulationCommand> windowCommands;
    std::vector<ProgressReport> progressReports;

    // This and the next three fields are answers given to the terminal. `clear` leaves them alone,
    // so a test may set them before calling `makeTerminal`.
    bool trusted = true;
    std::optional<CellPixelSize> cellSize;
    std::optional<std::vector<std::uint8_t>> windowReply;
    std::optional<std::vector<std::uint8_t>> clipboard;

    std::size_t count(std::string_view name) const
    {
        return static_cast<std::size_t>(std::count_if(calls.begin(), calls.end(), [&](const auto& call) { return call.name == name; }));
    }
    // Gives an empty list when the call was not made, so comparing with an empty list also checks
    // that nothing was reported.
    std::vector<std::string> details(std::string_view name) const
    {
        std::vector<std::string> found;
        for (const auto& call : calls) {
            if (call.name == name)
                found.push_back(call.detail);
        }
        return found;
    }
    // Every byte sent so far, as one text.
    std::string sentText() const
    {
        std::string text;
        // Joining loses the boundaries between single `send` calls; look at `sentSlices` when they
        // matter.
        for (const auto& slice : sentSlices)
            text.append(slice.begin(), slice.end());
        return text;
    }
    // Empties the logs but not the preset answers, nor `snapshotAtLastBegin`.
    void clear()
    {
        calls.clear();
        sentSlices.clear();
        windowCommands.clear();
        progressReports.clear();
    }

    void showCursor(Terminal&) override { record("showCursor"); }
    void hideCursor(Terminal&) override { record("hideCursor"); }
    void setTerminalTitle(Terminal&, const std::string& title) override { record("setTerminalTitle", title); }
    void setTerminalIconTitle(Terminal&, const std::string& title) override { record("setTerminalIconTitle", title); }
    std::optional<std::vector<std::uint8_t>> windowCommand(Terminal&, const WindowManipulationCommand& command) override
    {
        record("windowCommand", std::to_string(static_cast<int>(command.kind)));
        windowCommands.push_back(command);
        return windowReply;
    }
    void sizeChanged(Terminal&) override { record("sizeChanged"); }
    void send(Terminal&, std::span<const std::uint8_t> data) override
    {
        record("send", std::string(data.begin(), data.end()));
        sentSlices.emplace_back(data.begin(), data.end());
    }
    void scrolled(Terminal&, std::int64_t yDisp) override { record("scrolled", std::to_string(yDisp)); }
    void linefeed(Terminal&) override { record("linefeed"); }
    void bufferActivated(Terminal&) override { record("bufferActivated"); }
    void synchronizedOutputChanged(Terminal& source, bool active) override
    {
        record("synchronizedOutputChanged", active ? "true" : "false");
        // The terminal is asked during the callback because a later look could find a different
        // state. The end of synchronized output leaves the flag as it was.
        if (active)
            snapshotAtLastBegin = source.synchronizedOutputBuffer() != nullptr;
    }
    // Whether the terminal held a snapshot when it last told of synchronized output beginning.
    bool snapshotAtLastBegin = false;
    void bell(Terminal&) override { record("bell"); }
    void selectionChanged(Terminal&) override { record("selectionChanged"); }
    bool isProcessTrusted(Terminal&) override
    {
        record("isProcessTrusted");
        return trusted;
    }
    std::optional<CellPixelSize> cellSizeInPixels(Terminal&) override
    {
        record("cellSizeInPixels");
        return cellSize;
    }
    void mouseModeChanged(Terminal&) override { record("mouseModeChanged"); }
    void cursorStyleChanged(Terminal&, CursorStyle style) override
    {
        record("cursorStyleChanged", std::to_string(static_cast<int>(style)));
    }
    void hostCurrentDirectoryUpdate(Terminal& source) override
    {
        // The call carries no directory, so it is read from the terminal now; the log keeps the
        // value as it stood at this notification.
        record("hostCurrentDirectoryUpdate", source.hostCurrentDirectory.value_or("<none>"));
    }
    void hostCurrentDocumentUpdate(Terminal& source) override
    {
        record("hostCurrentDocumentUpdate", source.hostCurrentDocument.value_or("<none>"));
    }
    void colorChanged(Terminal&, std::optional<std::int64_t> idx) override
    {
        record("colorChanged", idx ? std::to_string(*idx) : "all");
    }
    void setForegroundColor(Terminal& source, const Color& color) override
    {
        // Recorded before the base class acts, so whatever calls that sets off appear after this
        // one in the log.
        record("setForegroundColor", color.xtermRGBString());
        TerminalDelegate::setForegroundColor(source, color);
    }
    void setBackgroundColor(Terminal& source, const Color& color) override
    {
        record("setBackgroundColor", color.xtermRGBString());
        TerminalDelegate::setBackgroundColor(source, color);
    }
    void setCursorColor(Terminal& source, const std::optional<Color>& color) override
    {
        record("setCursorColor", color ? color->xtermRGBString() : "none");
        TerminalDelegate::setCursorColor(source, color);
    }
    DefaultColors getColors(Terminal& source) override
    {
        record("getColors");
        return TerminalDelegate::getColors(source);
    }
    void osc1337Content(Terminal&, std::span<const std::uint8_t> content) override
    {
        record("osc1337Content", std::string(content.begin(), content.end()));
    }
    void clipboardCopy(Terminal&, std::span<const std::uint8_t> content) override
    {
        record("clipboardCopy", std::string(content.begin(), content.end()));
    }
    std::optional<std::vector<std::uint8_t>> clipboardRead(Terminal&) override
    {
        record("clipboardRead");
        return clipboard;
    }
    void notify(Terminal&, const std::string& title, const std::string& body) override
    {
        record("notify", title + "|" + body);
    }
    void progressReport(Terminal&, const ProgressReport& report) override
    {
        // The text is the state's number, a colon and the progress: state 1 at 50 gives `1:50`,
        // and without a progress value `1:none`.
        record("progressReport", std::to_string(static_cast<int>(report.state)) + ":"
                + (report.progress ? std::to_string(*report.progress) : "none"));
        progressReports.push_back(report);
    }
    void createImageFromBitmap(Terminal&, std::vector<std::uint8_t>& bytes, std::int64_t width, std::int64_t height) override
    {
        // A 2 by 3 bitmap held in 24 bytes is logged as `2x3:24`.
        record("createImageFromBitmap", std::to_string(width) + "x" + std::to_string(height) + ":" + std::to_string(bytes.size()));
    }
    void createImage(Terminal&, std::span<const std::uint8_t> data, ImageSizeRequest, ImageSizeRequest, bool preserveAspectRatio) override
    {
        // The two size requests are not recorded, so a test cannot check them through this log.
        record("createImage", std::to_string(data.size()) + (preserveAspectRatio ? ":keep" : ":stretch"));
    }

private:
    void record(std::string name, std::string detail = {}) { calls.push_back({ std::move(name), std::move(detail) }); }
};

// The text of a row as a person would read it: cluster cells as their text, empty cells as
// spaces, spacers skipped, trailing spaces trimmed.
inline std::string rowTextOf(const Terminal& terminal, const BufferLine& line)
{
    std::string text;
    for (const CharData& cell : line.cellSpan()) {
        // A wide character fills two cells but adds its text once, so an index into the result is
        // not a column number once such a character has appeared.
        if (cell.width == 0)
            continue;
        text += cell.code == 0 ? std::string(" ") : terminal.stringForCharacterCode(cell.code);
    }
    // For a blank row `find_last_not_of` returns `npos`, and adding 1 wraps to 0, which erases the
    // whole text. Blanks that were really printed at the end are trimmed as well, so they look the
    // same as untouched cells.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// A terminal with a recording delegate and a manual scheduler.
struct TerminalHarness {
    // Declaration order matters: members are destroyed in reverse, so the terminal goes first,
    // while the delegate and scheduler it points to still exist.
    RecordingDelegate delegate;
    ManualScheduler scheduler;
    std::unique_ptr<Terminal> terminal;

    explicit TerminalHarness(TerminalOptions options = smallOptions()) { makeTerminal(std::move(options)); }

    // 20 columns, 5 rows, 100 lines of scrollback: small enough to read in a failure message.
    static TerminalOptions smallOptions()
    {
        TerminalOptions options;
        options.cols = 20;
        options.rows = 5;
        options.scrollback = 100;
        return options;
    }

    void makeTerminal(TerminalOptions options)
    {
        // The old terminal is destroyed before the new one is built, so the two do not share the
        // delegate and scheduler at the same time. References taken earlier through `t()` or
        // `buffer()` dangle afterwards.
        terminal.reset();
        terminal = std::make_unique<Terminal>(&delegate, std::move(options), &scheduler);
        // Drops whatever was logged during teardown and construction, so a test's counts start
        // with its own input.
        delegate.clear();
        terminal->clearDirtyRanges();
    }

    Terminal& t() { return *terminal; }
    Buffer& buffer() { return terminal->buffer(); }

    void feed(std::string_view text) { terminal->feed(text); }
    void feedBytes(std::initializer_list<std::uint8_t> bytes) { terminal->feed(std::vector<std::uint8_t>(bytes)); }

    // Screen row of the active buffer (view row: yDisp + row).
    std::string row(std::int64_t screenRow) const
    {
        const BufferLine* line = terminal->line(screenRow);
        return line ? rowTextOf(*terminal, *line) : std::string("<none>");
    }
    // Row of any buffer, counted from its yDisp.
    std::string row(const Buffer& buffer, std::int64_t viewRow) const
    {
        const std::int64_t index = buffer.yDisp() + viewRow;
        if (index < 0 || index >= buffer.lines().count())
            return "<none>";
        return rowTextOf(*terminal, buffer.lines().read(index));
    }
    // Every screen row, joined by '|'.
    std::string screen() const
    {
        std::string text;
        // Blank rows still get their separators, so an empty five-row screen reads `||||`.
        for (std::int64_t r = 0; r < terminal->rows(); ++r) {
            if (r > 0)
                text += '|';
            text += row(r);
        }
        return text;
    }
    CharData cell(std::int64_t col, std::int64_t screenRow) const
    {
        // A position without a cell reads as a default `CharData`, so this cannot show whether the
        // cell exists.
        return terminal->charData(col, screenRow).value_or(CharData {});
    }
    Terminal::CursorPosition cursor() const { return terminal->cursorPosition(); }
    std::string sent() const { return delegate.sentText(); }
};

// GoogleTest builds a new object for each test, so the terminal, clock and logs start fresh.
// Inheriting the harness lets test bodies call `feed`, `row` and the rest directly.
class TerminalFixture : public ::testing::Test, public TerminalHarness { };

} // namespace Marrowick::Testing
