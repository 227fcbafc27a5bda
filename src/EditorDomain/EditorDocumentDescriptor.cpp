#include "EditorDomain/EditorDocumentDescriptor.h"

#include "EditorDomain/EditorLanguageRegistry.h"
#include "EditorDomain/FilePaths.h"

#include <QHash>

namespace EditorDomain {

EditorDocumentDescriptor EditorDocumentDescriptor::file(const QString& path, std::optional<QString> displayName,
    std::optional<EditorLanguageIdentifier> language)
{
    EditorDocumentDescriptor descriptor;
    descriptor.id = EditorDocumentID(QStringLiteral("file://") + path);
    const QString name = lastPathComponent(path);
    descriptor.displayName = displayName ? *displayName : name;
    descriptor.language = language ? *language : EditorLanguageRegistry::shared().languageForFileName(name);
    return descriptor;
}

size_t qHash(const EditorDocumentDescriptor& descriptor, size_t seed)
{
    return qHashMulti(seed, descriptor.id.rawValue, descriptor.displayName, DomainCoding::rawValue(descriptor.language));
}

QJsonValue toJson(const EditorDocumentDescriptor& descriptor)
{
    QJsonObject object;
    object.insert(QLatin1String("id"), toJson(descriptor.id));
    object.insert(QLatin1String("displayName"), descriptor.displayName);
    object.insert(QLatin1String("language"), DomainCoding::rawValue(descriptor.language));
    return object;
}

DomainCoding::Decoded<EditorDocumentDescriptor> EditorDocumentDescriptor::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    EditorDocumentDescriptor descriptor;
    descriptor.id = in.decode<EditorDocumentID>(u"id", EditorDocumentID::fromJson);
    descriptor.displayName = in.string(u"displayName");
    descriptor.language = in.decode<EditorLanguageIdentifier>(u"language", DomainCoding::decodeRawValue<EditorLanguageIdentifier>);
    return in.finish(std::move(descriptor));
}

} // namespace EditorDomain
