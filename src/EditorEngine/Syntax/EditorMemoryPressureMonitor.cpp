/*
 * Turns the signals of a platform pressure source into one report for each rise of the stored
 * level. Events can only raise that level and lead to the callback and the notice; level changes
 * can only lower it, which lets a later rise be reported again. The source exists from start to
 * stop, and stopping resets the level.
 */
#include "EditorEngine/Syntax/EditorMemoryPressureMonitor.h"

#include "EditorEngine/EditorMemoryPressure.h"

namespace EditorEngine {

namespace {

EditorMemoryPressureLevel editorLevel(Platform::MemoryPressureLevel level)
{
    switch (level) {
    case Platform::MemoryPressureLevel::Normal:
        return EditorMemoryPressureLevel::normal;
    case Platform::MemoryPressureLevel::Warning:
        return EditorMemoryPressureLevel::warning;
    case Platform::MemoryPressureLevel::Critical:
        return EditorMemoryPressureLevel::critical;
    }
    return EditorMemoryPressureLevel::normal;
}

} // namespace

EditorMemoryPressureMonitor::EditorMemoryPressureMonitor(QObject* parent)
    : EditorMemoryPressureMonitor(Platform::MemoryPressureSource::Options {}, parent)
{
}

EditorMemoryPressureMonitor::EditorMemoryPressureMonitor(Platform::MemoryPressureSource::Options options, QObject* parent)
    : QObject(parent)
    , options_(std::move(options))
{
}

EditorMemoryPressureMonitor::~EditorMemoryPressureMonitor()
{
    stop();
}

void EditorMemoryPressureMonitor::start()
{
    if (source_)
        return;
    source_ = new Platform::MemoryPressureSource(options_, this);
    connect(source_, &Platform::MemoryPressureSource::pressureReported, this, &EditorMemoryPressureMonitor::handlePressureEvent);
    connect(source_, &Platform::MemoryPressureSource::levelChanged, this, &EditorMemoryPressureMonitor::handleLevelChanged);
    // Started after both connections, so that nothing it emits from here on is missed.
    source_->start();
}

void EditorMemoryPressureMonitor::stop()
{
    if (source_) {
        // Disconnected first: the source's own return to normal is not an event of ours.
        source_->disconnect(this);
        // The QPointer clears itself when the source dies, so isRunning() turns false and start()
        // can make a new one.
        delete source_;
    }
    currentLevel_ = EditorMemoryPressureLevel::normal;
}

void EditorMemoryPressureMonitor::handlePressureEvent(Platform::MemoryPressureLevel level)
{
    // Unlike editorLevel, this never gives normal: whatever is not Critical counts as a warning.
    const EditorMemoryPressureLevel reported
        = level == Platform::MemoryPressureLevel::Critical ? EditorMemoryPressureLevel::critical : EditorMemoryPressureLevel::warning;
    // Relies on the levels being ordered from normal up to critical. Warning then critical reports
    // twice; critical then warning reports once.
    if (reported <= currentLevel_)
        return;
    // Stored before the report, so that a callback reading currentLevel() sees the new level.
    currentLevel_ = reported;
    report(reported);
}

// With critical stored, a change to Warning leaves warning, and the next critical event is
// reported again. With normal stored, a change to Critical leaves normal.
void EditorMemoryPressureMonitor::handleLevelChanged(Platform::MemoryPressureLevel level)
{
    // Only falls here: rises are reported from the events themselves.
    currentLevel_ = std::min(currentLevel_, editorLevel(level));
}

void EditorMemoryPressureMonitor::report(EditorMemoryPressureLevel level)
{
    if (onPressure)
        onPressure(level);
    editorMemoryPressure().post(static_cast<int>(level));
}

} // namespace EditorEngine
