#pragma once

#include <QMetaType>

namespace Platform {

// How short of memory the system is, in rising order.
enum class MemoryPressureLevel { Normal = 0, Warning = 1, Critical = 2 };

} // namespace Platform

Q_DECLARE_METATYPE(Platform::MemoryPressureLevel)
