/*
 * Turns an id with the file prefix back into a local file URL, and hashes and codes an id as its
 * bare string.
 */
#include "EditorDomain/EditorDocumentID.h"

#include <QHash>

namespace EditorDomain {

std::optional<QUrl> EditorDocumentID::fileURL() const
{
    static const QLatin1String scheme("file://");
    if (!rawValue.startsWith(scheme) || rawValue.size() == scheme.size())
        return std::nullopt;
    return QUrl::fromLocalFile(rawValue.mid(scheme.size()));
}

size_t qHash(const EditorDocumentID& id, size_t seed)
{
    return qHash(id.rawValue, seed);
}

QJsonValue toJson(const EditorDocumentID& id)
{
    return QJsonValue(id.rawValue);
}

EditorDocumentID fromJson(const JsonNode& node, std::type_identity<EditorDocumentID>)
{
    return EditorDocumentID(node.string());
}

} // namespace EditorDomain
