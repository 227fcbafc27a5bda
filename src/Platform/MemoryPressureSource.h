#pragma once

#include "Platform/MemoryPressureLevel.h"
#include "Platform/UniqueFd.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QSocketNotifier;
class QTimer;

namespace Platform {

// Tells its owner when the system runs short of memory. Lives on a thread with an event loop (the
// main thread); everything it emits comes from that loop.
//
// Where the kernel offers pressure-stall triggers (/proc/pressure/memory), two are installed: time
// during which some task stalled on memory ("some") over `warningStall` within a window raises a
// warning, time during which every task stalled ("full") over `criticalStall` a critical report. An
// ordinary user may only use windows that are multiples of 2 s on recent kernels (a 1 s window is
// refused), and older kernels refuse ordinary users altogether: when either trigger is refused,
// MemAvailable in /proc/meminfo is read every `pollInterval` instead, and a value under
// `warningAvailableFraction` of MemTotal is a warning, under `criticalAvailableFraction` critical.
// A stall alone is no shortage (a busy machine stalls reading files back with memory to spare): a
// trigger's event counts only while MemAvailable is under `warningAvailableFraction` too.
//
// Levels: each report is emitted as `pressureReported`. `level()` is the highest level reported
// within the last `quietPeriod`, so once stall events stop it falls back to Normal (a later rise
// is a change again). When polling, the level follows each reading at once.
class MemoryPressureSource : public QObject {
    Q_OBJECT
public:
    enum class Mode { Stopped, PressureStall, Polling };

    struct Options {
        QString pressurePath = QStringLiteral("/proc/pressure/memory");
        QString meminfoPath = QStringLiteral("/proc/meminfo");
        std::chrono::microseconds warningStall{150'000};
        std::chrono::microseconds criticalStall{200'000};
        std::chrono::microseconds window{2'000'000};
        std::chrono::milliseconds quietPeriod{10'000};
        std::chrono::milliseconds pollInterval{2'000};
        double warningAvailableFraction = 0.10;
        double criticalAvailableFraction = 0.05;
        // Opens one trigger: given its text ("some 150000 2000000"), returns a descriptor that
        // signals POLLPRI on each event, or -errno when refused. Empty: `pressurePath` is opened
        // and the text written to it. Tests put a socket here.
        std::function<int(const QByteArray& trigger)> openTrigger;
    };

    explicit MemoryPressureSource(QObject* parent = nullptr);
    explicit MemoryPressureSource(Options options, QObject* parent = nullptr);
    ~MemoryPressureSource() override;

    // Installs the triggers, else starts polling. Does nothing when running.
    void start();
    // Releases the triggers or stops polling; the level returns to Normal.
    void stop();

    Mode mode() const { return mode_; }
    MemoryPressureLevel level() const { return level_; }

    // One pressure event at `level` (Warning or Critical), as the kernel's triggers deliver them;
    // public so other feeds and tests can inject events.
    void report(MemoryPressureLevel level);

Q_SIGNALS:
    // Every warning or critical event.
    void pressureReported(Platform::MemoryPressureLevel level);
    // The level moved, up or back down.
    void levelChanged(Platform::MemoryPressureLevel level);

private:
    using Clock = std::chrono::steady_clock;
    struct Trigger {
        UniqueFd fd;
        QSocketNotifier* notifier = nullptr;
        MemoryPressureLevel level;
    };

    bool installTriggers();
    void releaseTriggers();
    void triggered(Trigger& trigger);
    void poll();
    // MemAvailable / MemTotal now; none when /proc/meminfo cannot be read.
    std::optional<double> availableFraction() const;
    void reevaluate();
    void setLevel(MemoryPressureLevel level);

    Options options_;
    Mode mode_ = Mode::Stopped;
    MemoryPressureLevel level_ = MemoryPressureLevel::Normal;
    Trigger triggers_[2];
    // Until when a report of Warning [0] or Critical [1] keeps the level up.
    std::optional<Clock::time_point> holdUntil_[2];
    QTimer* decay_ = nullptr;
    QTimer* poller_ = nullptr;
};

} // namespace Platform
