#pragma once

#include "EditorEngine/Syntax/EditorMemoryPressureLevel.h"

#include "Platform/MemoryPressureSource.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace EditorEngine {

// Tells the editor when the system runs short of memory: each rise of the level calls
// `onPressure` and posts the editor's memory-pressure notice ("editor.memoryPressure"). Listens
// to the platform's memory-pressure source; lives on the main thread, where everything it calls
// runs.
//
// Each rise is reported once while the pressure lasts; once the source says it has subsided
// (no stall event for its quiet period, or available memory back above its threshold) the level
// falls with it, so a later rise is reported, and trims, again.
class EditorMemoryPressureMonitor final : public QObject {
    Q_OBJECT

public:
    explicit EditorMemoryPressureMonitor(QObject* parent = nullptr);
    // Listens through a source made with these options (tests give their own trigger feed).
    explicit EditorMemoryPressureMonitor(Platform::MemoryPressureSource::Options options, QObject* parent = nullptr);
    ~EditorMemoryPressureMonitor() override;

    // Set by the owner before starting.
    std::function<void(EditorMemoryPressureLevel)> onPressure;

    // Begins listening; does nothing when already listening.
    void start();
    // Stops listening; the level returns to normal.
    void stop();

    bool isRunning() const { return source_ != nullptr; }
    EditorMemoryPressureLevel currentLevel() const { return currentLevel_; }
    // The source while running, for feeds and tests that inject events.
    Platform::MemoryPressureSource* source() const { return source_; }

    // The reactions to one rise: the callback, then the notice.
    void report(EditorMemoryPressureLevel level);

private:
    void handlePressureEvent(Platform::MemoryPressureLevel level);
    void handleLevelChanged(Platform::MemoryPressureLevel level);

    Platform::MemoryPressureSource::Options options_;
    QPointer<Platform::MemoryPressureSource> source_;
    EditorMemoryPressureLevel currentLevel_ = EditorMemoryPressureLevel::normal;
};

} // namespace EditorEngine
