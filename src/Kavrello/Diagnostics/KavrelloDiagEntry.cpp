#include "Kavrello/Diagnostics/KavrelloDiagEntry.h"

namespace Kavrello {

QString KavrelloDiagEntry::wallText(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODate);
}

QJsonObject KavrelloDiagEntry::jsonObject() const
{
    return jsonObject(wallText(wallclock));
}

QJsonObject KavrelloDiagEntry::jsonObject(const QString& wall) const
{
    const KavrelloDiagEvent::ExportRepresentation representation = event.exportRepresentation();
    return {
        { "tMs", timestampMs },
        { "wall", wall },
        { "thr", threadName },
        { "kind", representation.kind },
        { "data", representation.data },
    };
}

} // namespace Kavrello
