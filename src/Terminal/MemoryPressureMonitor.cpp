/*
 * Relays pressure reports from a platform source to two optional handlers. start() connects the
 * signal before it starts the source, so a report sent during that start is not missed. Handlers
 * are looked up as each report arrives, so one set after start() still takes effect.
 */
#include "Terminal/MemoryPressureMonitor.h"

#include "Platform/MemoryPressureSource.h"

namespace Terminal {

MemoryPressureMonitor& MemoryPressureMonitor::shared()
{
    // Never destroyed: the process keeps its subscription to the end.
    static MemoryPressureMonitor* monitor = new MemoryPressureMonitor(std::make_unique<Platform::MemoryPressureSource>());
    return *monitor;
}

MemoryPressureMonitor::MemoryPressureMonitor(std::unique_ptr<Platform::MemoryPressureSource> source, QObject* parent)
    : QObject(parent)
    , source_(std::move(source))
{
}

MemoryPressureMonitor::~MemoryPressureMonitor() = default;

void MemoryPressureMonitor::start()
{
    // A monitor given a null source stays unstarted, and isStarted() goes on answering false.
    if (started_ || !source_)
        return;
    started_ = true;
    connect(source_.get(), &Platform::MemoryPressureSource::pressureReported, this,
        &MemoryPressureMonitor::handlePressureEvent);
    source_->start();
}

void MemoryPressureMonitor::handlePressureEvent(Platform::MemoryPressureLevel level)
{
    switch (level) {
    case Platform::MemoryPressureLevel::Critical:
        if (onCritical)
            onCritical();
        break;
    case Platform::MemoryPressureLevel::Warning:
        if (onWarning)
            onWarning();
        break;
    // The return to normal is told to nobody.
    case Platform::MemoryPressureLevel::Normal:
        break;
    }
}

} // namespace Terminal
