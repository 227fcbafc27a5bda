#include "EditorDomain/EditorRange.h"

#include <QHash>

namespace EditorDomain {

size_t qHash(const EditorRange& range, size_t seed)
{
    return qHashMulti(seed, range.start.line, range.start.column, range.end.line, range.end.column);
}

QJsonValue toJson(const EditorRange& range)
{
    return QJsonObject { { QLatin1String("start"), toJson(range.start) }, { QLatin1String("end"), toJson(range.end) } };
}

DomainCoding::Decoded<EditorRange> EditorRange::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    EditorRange range;
    range.start = in.decode<EditorPosition>(u"start", EditorPosition::fromJson);
    range.end = in.decode<EditorPosition>(u"end", EditorPosition::fromJson);
    return in.finish(std::move(range));
}

} // namespace EditorDomain
