#include "EditorDomain/EditorDefinitionRequest.h"
#include "EditorDomain/EditorLocation.h"
#include "EditorDomain/EditorOpenDocumentRequest.h"
#include "EditorDomain/EditorReferenceRequest.h"

#include <QHash>

namespace EditorDomain {

size_t qHash(const EditorOpenDocumentRequest& request, size_t seed)
{
    seed = qHashMulti(seed, request.document, request.source, request.initialSelection.has_value());
    return request.initialSelection ? qHash(*request.initialSelection, seed) : seed;
}

QJsonValue toJson(const EditorOpenDocumentRequest& request)
{
    QJsonObject object { { QLatin1String("document"), toJson(request.document) }, { QLatin1String("source"), toJson(request.source) } };
    if (request.initialSelection)
        object.insert(QLatin1String("initialSelection"), toJson(*request.initialSelection));
    return object;
}

EditorOpenDocumentRequest fromJson(const JsonNode& node, std::type_identity<EditorOpenDocumentRequest>)
{
    EditorOpenDocumentRequest request;
    request.document = node["document"].as<EditorDocumentDescriptor>();
    request.source = node["source"].as<EditorDocumentSource>();
    request.initialSelection = node.optionalAs<EditorRange>("initialSelection");
    return request;
}

size_t qHash(const EditorDefinitionRequest& request, size_t seed)
{
    return qHashMulti(seed, request.document, request.position);
}

QJsonValue toJson(const EditorDefinitionRequest& request)
{
    return QJsonObject { { QLatin1String("document"), toJson(request.document) }, { QLatin1String("position"), toJson(request.position) } };
}

EditorDefinitionRequest fromJson(const JsonNode& node, std::type_identity<EditorDefinitionRequest>)
{
    EditorDefinitionRequest request;
    request.document = node["document"].as<EditorDocumentDescriptor>();
    request.position = node["position"].as<EditorPosition>();
    return request;
}

size_t qHash(const EditorReferenceRequest& request, size_t seed)
{
    return qHashMulti(seed, request.document, request.position, request.includeDeclaration);
}

QJsonValue toJson(const EditorReferenceRequest& request)
{
    return QJsonObject {
        { QLatin1String("document"), toJson(request.document) },
        { QLatin1String("position"), toJson(request.position) },
        { QLatin1String("includeDeclaration"), request.includeDeclaration },
    };
}

EditorReferenceRequest fromJson(const JsonNode& node, std::type_identity<EditorReferenceRequest>)
{
    EditorReferenceRequest request;
    request.document = node["document"].as<EditorDocumentDescriptor>();
    request.position = node["position"].as<EditorPosition>();
    request.includeDeclaration = node["includeDeclaration"].boolean();
    return request;
}

size_t qHash(const EditorLocationFields& location, size_t seed)
{
    seed = qHashMulti(seed, location.document, location.range, location.uri.has_value());
    return location.uri ? qHash(*location.uri, seed) : seed;
}

QJsonValue toJson(const EditorLocationFields& location)
{
    QJsonObject object { { QLatin1String("document"), toJson(location.document) }, { QLatin1String("range"), toJson(location.range) } };
    if (location.uri)
        object.insert(QLatin1String("uri"), *location.uri);
    return object;
}

EditorLocationFields fromJson(const JsonNode& node, std::type_identity<EditorLocationFields>)
{
    EditorLocationFields location;
    location.document = node["document"].as<EditorDocumentDescriptor>();
    location.range = node["range"].as<EditorRange>();
    location.uri = node.optionalAs<QString>("uri");
    return location;
}

QString EditorReferenceLocation::id() const
{
    // Concatenated, not formatted: a URI may hold "%2" of its own.
    return (uri ? *uri : document.id.rawValue) + u'#' + QString::number(range.start.line) + u':' + QString::number(range.start.column)
        + u'-' + QString::number(range.end.line) + u':' + QString::number(range.end.column);
}

} // namespace EditorDomain
