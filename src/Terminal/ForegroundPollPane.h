#pragma once

#include <QString>

#include <optional>

namespace Terminal {

// What one reading of a pane's pseudo-terminal says about its foreground.
struct ForegroundProbe {
    // The terminal answered: a live shell and a foreground process group (`tcgetpgrp` ≥ 1).
    bool valid = false;
    // A program other than the shell holds the foreground (its group differs from the shell's).
    bool foregroundJob = false;
    // The foreground process group, when valid.
    int foregroundGroup = 0;

    bool operator==(const ForegroundProbe&) const = default;
};

// A pane as the foreground poll sees it: its terminal's foreground and the activity times its view
// keeps (seconds of the monotonic clock, 0 for never). The pane's terminal view implements it; the
// poll's tests use a fake.
class ForegroundPollPane {
public:
    virtual ~ForegroundPollPane() = default;
    virtual ForegroundProbe probeForeground() const = 0;
    // The foreground program's name as the agent logic knows it ("claude" for Claude Code); asked
    // only while a foreground job runs.
    virtual std::optional<QString> foregroundProgramName() const = 0;
    virtual double lastOutputAt() const = 0;
    virtual double lastUserInputAt() const = 0;
    // The last key that stops an agent's turn (Esc, Ctrl+C); any other key may be typed ahead.
    virtual double lastInterruptAt() const = 0;
    virtual double lastSilentAt() const = 0;
    virtual void setLastSilentAt(double seconds) = 0;
    virtual void setPrefersArrowCursor(bool prefers) = 0;
};

} // namespace Terminal
