#pragma once

#include "Platform/MemoryPressureLevel.h"

#include <QObject>

#include <functional>
#include <memory>

namespace Platform {
class MemoryPressureSource;
}

namespace Terminal {

// Turns the system's memory-pressure reports into the application's two handlers: one for the
// warning level, one for the critical level (a critical report calls only `onCritical`). One
// instance serves the process (`shared()`); the handlers may be set or replaced at any time.
// Main thread only.
class MemoryPressureMonitor : public QObject {
    Q_OBJECT
public:
    // The process's monitor over the platform's pressure source; made on first use.
    static MemoryPressureMonitor& shared();

    // A monitor over the given source (tests inject one and call its `report`).
    explicit MemoryPressureMonitor(std::unique_ptr<Platform::MemoryPressureSource> source, QObject* parent = nullptr);
    ~MemoryPressureMonitor() override;

    std::function<void()> onWarning;
    std::function<void()> onCritical;

    // Subscribes to the source once; later calls do nothing.
    void start();
    bool isStarted() const { return started_; }

private:
    void handlePressureEvent(Platform::MemoryPressureLevel level);

    std::unique_ptr<Platform::MemoryPressureSource> source_;
    bool started_ = false;
};

} // namespace Terminal
