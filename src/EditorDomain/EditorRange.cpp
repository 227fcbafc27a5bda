/*
 * Hashes a range by its four numbers and nests its two positions as JSON objects.
 */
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

EditorRange fromJson(const JsonNode& node, std::type_identity<EditorRange>)
{
    // The ends are assigned singly because the two-position constructor would swap a start of 5:1
    // with an end of 2:1.
    EditorRange range;
    range.start = node["start"].as<EditorPosition>();
    range.end = node["end"].as<EditorPosition>();
    return range;
}

} // namespace EditorDomain
