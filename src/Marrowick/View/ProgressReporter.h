#pragma once

#include "Marrowick/Core/MainLoopScheduler.h"
#include "Marrowick/Core/ProgressReport.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace Marrowick {

class TerminalProgressBarView;
class TerminalView;

// The progress a program reports (OSC 9;4) on a terminal view: the value each report shows, the
// bar along the view's top edge, and the quiet period after which a report that is not refreshed
// goes away.
class ProgressReporter {
public:
    static constexpr double progressReportTimeoutSeconds = 15;

    // What the progress bar shows: a report's state and the value picked for it.
    struct ProgressBarState {
        ProgressReport::State state = ProgressReport::State::remove;
        std::optional<std::uint8_t> progress;
        friend bool operator==(const ProgressBarState&, const ProgressBarState&) = default;
    };

    explicit ProgressReporter(TerminalView& view);
    ~ProgressReporter();
    ProgressReporter(const ProgressReporter&) = delete;
    ProgressReporter& operator=(const ProgressReporter&) = delete;

    void showProgressReport(const ProgressReport& report);
    void clearProgressReport();
    const ProgressBarState& progressBarState() const { return state_; }
    std::optional<std::uint8_t> lastProgressValue() const { return lastProgressValue_; }
    bool progressReportTimerActive() const { return timer_ != nullptr; }
    TerminalProgressBarView* progressBarView() const { return bar_; }
    // Places the bar along the view's top edge.
    void layoutProgressBar();

private:
    void scheduleProgressReportTimer();
    void setState(const ProgressBarState& state);

    TerminalView& view_;
    TerminalProgressBarView* bar_ = nullptr;
    std::unique_ptr<MainLoopScheduler::Task> timer_;
    std::optional<std::uint8_t> lastProgressValue_;
    ProgressBarState state_;
};

} // namespace Marrowick
