#include "EditorDomain/EditorPosition.h"

#include <QHash>

namespace EditorDomain {

size_t qHash(const EditorPosition& position, size_t seed)
{
    return qHashMulti(seed, position.line, position.column);
}

QJsonValue toJson(const EditorPosition& position)
{
    return QJsonObject { { QLatin1String("line"), position.line }, { QLatin1String("column"), position.column } };
}

DomainCoding::Decoded<EditorPosition> EditorPosition::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    EditorPosition position;
    position.line = in.integer(u"line");
    position.column = in.integer(u"column");
    return in.finish(std::move(position));
}

} // namespace EditorDomain
