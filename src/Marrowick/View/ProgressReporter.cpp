/*
 * Turns each progress report into a state and value for the bar, stores them and announces them
 * through the view's signal. Every report but a removal also restarts the timeout; removal and
 * timeout both end in clearProgressReport, which forgets the remembered value as well.
 */
#include "Marrowick/View/ProgressReporter.h"

#include "Marrowick/View/TerminalProgressBarView.h"
#include "Marrowick/View/TerminalView.h"

namespace Marrowick {

ProgressReporter::ProgressReporter(TerminalView& view) : view_(view)
{
    // Made after the scroller, so it lies over it.
    bar_ = new TerminalProgressBarView(&view);
    bar_->setObjectName(QStringLiteral("marrowick.progressBar"));
    bar_->hide();
    bar_->raise();
    layoutProgressBar();
}

void ProgressReporter::layoutProgressBar()
{
    bar_->setGeometry(0, 0, view_.width(), 2);
}

void ProgressReporter::showProgressReport(const ProgressReport& report)
{
    using State = ProgressReport::State;
    std::optional<std::uint8_t> shown;
    switch (report.state) {
    case State::remove:
        clearProgressReport();
        return;
    case State::set:
        shown = report.progress.value_or(0);
        lastProgressValue_ = shown;
        break;
    case State::error:
        if (report.progress) {
            shown = report.progress;
            lastProgressValue_ = shown;
        } else {
            // An error without a value keeps the last remembered one, which may be none.
            shown = lastProgressValue_;
        }
        break;
    case State::indeterminate:
        break;
    case State::pause:
        // After a set of 40 a bare pause shows 40; with nothing remembered it shows 100 and
        // remembers that.
        shown = report.progress ? report.progress : lastProgressValue_.value_or(100);
        lastProgressValue_ = shown;
        break;
    }
    setState(ProgressBarState { report.state, shown });
    scheduleProgressReportTimer();
}

void ProgressReporter::scheduleProgressReportTimer()
{
    // Assigning destroys the former handle, which cancels its task, so a new report replaces the
    // old timeout.
    timer_ = view_.scheduler().scheduleAfter(progressReportTimeoutSeconds, [this] {
        // Keeps the running task's handle until the callback ends, since clearProgressReport
        // resets timer_.
        const auto finished = std::move(timer_);
        clearProgressReport();
    });
}

void ProgressReporter::clearProgressReport()
{
    timer_.reset();
    lastProgressValue_.reset();
    setState(ProgressBarState {});
}

void ProgressReporter::setState(const ProgressBarState& state)
{
    state_ = state;
    bar_->showState(state_.state, state_.progress);
    Q_EMIT view_.progressBarStateChanged();
}

ProgressReporter::~ProgressReporter()
{
    delete bar_;
}

} // namespace Marrowick
