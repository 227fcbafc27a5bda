/*
 * Gives the editor's request values and its locations a hash and a JSON form that can be read
 * back. The writers build plain QJsonObject values, nesting the JSON of the parts. The readers run
 * the other way: a KeyedDecoder opens the object at the given coding path, a local value is filled
 * key by key, and in.finish makes the returned result from it. The key strings are spelled once in
 * the writer and once in the reader, so a renamed key has to change in both. A reference location
 * also gets a text id here, made from where it points.
 */
#include "EditorDomain/EditorDefinitionRequest.h"
#include "EditorDomain/EditorLocation.h"
#include "EditorDomain/EditorOpenDocumentRequest.h"
#include "EditorDomain/EditorReferenceRequest.h"

#include <QHash>
#include <QStringBuilder>

namespace EditorDomain {

size_t qHash(const EditorOpenDocumentRequest& request, size_t seed)
{
    // Whether there is a selection goes into the seed first, and the selection's own hash is
    // chained on after it only when there is one. A request without a selection thus ends at the
    // first step, with false mixed in.
    seed = qHashMulti(seed, request.document, request.source, request.initialSelection.has_value());
    return request.initialSelection ? qHash(*request.initialSelection, seed) : seed;
}

QJsonValue toJson(const EditorOpenDocumentRequest& request)
{
    QJsonObject object { { QLatin1String("document"), toJson(request.document) }, { QLatin1String("source"), toJson(request.source) } };
    // An absent selection leaves its key out instead of writing null; the reader takes the key
    // through decodeIfPresent to match.
    if (request.initialSelection)
        object.insert(QLatin1String("initialSelection"), toJson(*request.initialSelection));
    return object;
}

DomainCoding::Decoded<EditorOpenDocumentRequest> EditorOpenDocumentRequest::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    EditorOpenDocumentRequest request;
    request.document = in.decode<EditorDocumentDescriptor>(u"document", EditorDocumentDescriptor::fromJson);
    request.source = in.decode<EditorDocumentSource>(u"source", EditorDocumentSource::fromJson);
    request.initialSelection = in.decodeIfPresent<EditorRange>(u"initialSelection", EditorRange::fromJson);
    return in.finish(std::move(request));
}

size_t qHash(const EditorDefinitionRequest& request, size_t seed)
{
    return qHashMulti(seed, request.document, request.position);
}

QJsonValue toJson(const EditorDefinitionRequest& request)
{
    return QJsonObject { { QLatin1String("document"), toJson(request.document) }, { QLatin1String("position"), toJson(request.position) } };
}

DomainCoding::Decoded<EditorDefinitionRequest> EditorDefinitionRequest::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    EditorDefinitionRequest request;
    request.document = in.decode<EditorDocumentDescriptor>(u"document", EditorDocumentDescriptor::fromJson);
    request.position = in.decode<EditorPosition>(u"position", EditorPosition::fromJson);
    return in.finish(std::move(request));
}

size_t qHash(const EditorReferenceRequest& request, size_t seed)
{
    return qHashMulti(seed, request.document, request.position, request.includeDeclaration);
}

QJsonValue toJson(const EditorReferenceRequest& request)
{
    // The flag is written even when false, so an object written here has three keys in either
    // case, and the reader asks for the flag without an IfPresent form.
    return QJsonObject {
        { QLatin1String("document"), toJson(request.document) },
        { QLatin1String("position"), toJson(request.position) },
        { QLatin1String("includeDeclaration"), request.includeDeclaration },
    };
}

DomainCoding::Decoded<EditorReferenceRequest> EditorReferenceRequest::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    EditorReferenceRequest request;
    request.document = in.decode<EditorDocumentDescriptor>(u"document", EditorDocumentDescriptor::fromJson);
    request.position = in.decode<EditorPosition>(u"position", EditorPosition::fromJson);
    request.includeDeclaration = in.boolean(u"includeDeclaration");
    return in.finish(std::move(request));
}

size_t qHash(const EditorLocationFields& location, size_t seed)
{
    // The same two steps as for an open request: the presence of the URI is mixed in, then the URI
    // itself if it is there.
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

DomainCoding::Decoded<EditorLocationFields> EditorLocationFields::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    EditorLocationFields location;
    location.document = in.decode<EditorDocumentDescriptor>(u"document", EditorDocumentDescriptor::fromJson);
    location.range = in.decode<EditorRange>(u"range", EditorRange::fromJson);
    location.uri = in.decodeIfPresent<QString>(u"uri", DomainCoding::decodeString);
    return in.finish(std::move(location));
}

QString EditorReferenceLocation::id() const
{
    // Concatenated, not formatted: a URI may hold "%2" of its own. Built in one allocation: a
    // references result asks for thousands.
    return QString((uri ? *uri : document.id.rawValue) % u'#' % QString::number(range.start.line) % u':' % QString::number(range.start.column)
        % u'-' % QString::number(range.end.line) % u':' % QString::number(range.end.column));
}

} // namespace EditorDomain
