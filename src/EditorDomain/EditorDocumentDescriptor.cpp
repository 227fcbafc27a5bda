/*
 * Builds the descriptor of a file from its path, filling in the name and language the caller
 * leaves out, and gives descriptors their hash and JSON form.
 */
#include "EditorDomain/EditorDocumentDescriptor.h"

#include "EditorDomain/EditorLanguageRegistry.h"
#include "EditorDomain/FilePaths.h"

#include <QHash>

namespace EditorDomain {

EditorDocumentDescriptor EditorDocumentDescriptor::file(const QString& path, std::optional<QString> displayName,
    std::optional<EditorLanguageIdentifier> language)
{
    EditorDocumentDescriptor descriptor;
    // The path is appended without percent encoding, which `EditorDocumentID::fileURL` counts on
    // when it cuts the prefix off again.
    descriptor.id = EditorDocumentID(QStringLiteral("file://") + path);
    const QString name = lastPathComponent(path);
    descriptor.displayName = displayName ? *displayName : name;
    // Detection uses the path's last component, not the display name: "/a/main.cpp" shown as
    // "Draft" is still looked up as "main.cpp".
    descriptor.language = language ? *language : EditorLanguageRegistry::shared().languageForFileName(name);
    return descriptor;
}

size_t qHash(const EditorDocumentDescriptor& descriptor, size_t seed)
{
    // Covers the same three fields that equality compares, so equal descriptors hash alike.
    return qHashMulti(seed, descriptor.id.rawValue, descriptor.displayName, rawValue(descriptor.language));
}

QJsonValue toJson(const EditorDocumentDescriptor& descriptor)
{
    QJsonObject object;
    object.insert(QLatin1String("id"), toJson(descriptor.id));
    object.insert(QLatin1String("displayName"), descriptor.displayName);
    object.insert(QLatin1String("language"), toJson(descriptor.language));
    return object;
}

EditorDocumentDescriptor fromJson(const JsonNode& node, std::type_identity<EditorDocumentDescriptor>)
{
    EditorDocumentDescriptor descriptor;
    descriptor.id = node["id"].as<EditorDocumentID>();
    descriptor.displayName = node["displayName"].string();
    descriptor.language = node["language"].as<EditorLanguageIdentifier>();
    return descriptor;
}

} // namespace EditorDomain
