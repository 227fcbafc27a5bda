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

DomainCoding::Decoded<EditorDocumentID> EditorDocumentID::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    auto rawValue = DomainCoding::decodeString(value, codingPath);
    if (!rawValue)
        return std::unexpected(std::move(rawValue.error()));
    return EditorDocumentID(std::move(*rawValue));
}

} // namespace EditorDomain
