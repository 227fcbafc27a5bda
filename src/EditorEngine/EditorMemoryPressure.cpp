/*
 * Creates the shared notifier on the heap and never deletes it, so references outlast static
 * destruction.
 */
#include "EditorEngine/EditorMemoryPressure.h"

namespace EditorEngine {

EditorMemoryPressure& EditorMemoryPressure::instance()
{
    static EditorMemoryPressure* const shared = new EditorMemoryPressure;
    return *shared;
}

} // namespace EditorEngine
