#pragma once

#include "Kavrello/Diagnostics/KavrelloDiagEvent.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace Kavrello {

// One event of the diagnostics log as it was recorded.
struct KavrelloDiagEntry {
    // Since the log's time origin, on the monotonic clock.
    double timestampMs = 0;
    QDateTime wallclock;
    QString threadName;
    KavrelloDiagEvent event;

    // {"data", "kind", "tMs", "thr", "wall"}: "wall" in UTC with whole seconds and "Z".
    QJsonObject jsonObject() const;
    static QString wallText(const QDateTime& time);
};

} // namespace Kavrello
