/*
 * Builds the JSON object of one recorded entry: the event supplies kind and data, the entry adds
 * its time and thread.
 */
#include "Kavrello/Diagnostics/KavrelloDiagEntry.h"

namespace Kavrello {

QString KavrelloDiagEntry::wallText(const QDateTime& time)
{
    // Converting first makes the text end in "Z": 14:00:00.750 at UTC+2 gives a time of 12:00:00Z.
    return time.toUTC().toString(Qt::ISODate);
}

QJsonObject KavrelloDiagEntry::jsonObject() const
{
    const KavrelloDiagEvent::ExportRepresentation representation = event.exportRepresentation();
    return {
        { "tMs", timestampMs },
        { "wall", wallText(wallclock) },
        { "thr", threadName },
        { "kind", representation.kind },
        { "data", representation.data },
    };
}

} // namespace Kavrello
