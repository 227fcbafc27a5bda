/*
 * Hashes a position and converts it to and from a JSON object with a line and a column.
 */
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

EditorPosition fromJson(const JsonNode& node, std::type_identity<EditorPosition>)
{
    // Filled field by field because the two-number constructor would turn a line of 0 into 1.
    EditorPosition position;
    position.line = node["line"].integer();
    position.column = node["column"].integer();
    return position;
}

} // namespace EditorDomain
