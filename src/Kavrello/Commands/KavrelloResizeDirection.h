#pragma once

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace Kavrello {

// Which way the focused surface grows or shrinks.
enum class KavrelloResizeDirection {
    left,
    right,
    up,
    down,
};

QString rawValue(KavrelloResizeDirection direction);
// Exactly "left", "right", "up" or "down" (case-sensitive); no value for any other string.
std::optional<KavrelloResizeDirection> resizeDirectionFromRawValue(QStringView rawValue);

inline size_t qHash(KavrelloResizeDirection direction, size_t seed = 0) { return ::qHash(rawValue(direction), seed); }

} // namespace Kavrello
