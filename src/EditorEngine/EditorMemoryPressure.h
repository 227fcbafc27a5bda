#pragma once

#include <QObject>

namespace EditorEngine {

// The process-wide memory-pressure notice of the editor ("editor.memoryPressure"): level 0
// normal, 1 warning, 2 critical. Owners of undo histories trim them when it fires.
class EditorMemoryPressure final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* name = "editor.memoryPressure";

    // Created on first use, also under concurrent first use; lives for the whole process.
    static EditorMemoryPressure& instance();

    void post(int level) { emit memoryPressure(level); }

    // What an undo history is trimmed to at a level: 20 MiB, or 5 MiB above warning.
    static constexpr qint64 undoByteBudget(int level) { return level > 1 ? 5'242'880 : 20'971'520; }

signals:
    void memoryPressure(int level);

private:
    EditorMemoryPressure() = default;
};

inline EditorMemoryPressure& editorMemoryPressure()
{
    return EditorMemoryPressure::instance();
}

} // namespace EditorEngine
