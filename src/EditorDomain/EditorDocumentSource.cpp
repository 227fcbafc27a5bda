/*
 * Maps a document source to its URI, its hash and its JSON by testing which alternative the
 * variant holds. File and virtual are tested for, and whatever remains counts as scratch, so a new
 * alternative would pass for scratch until these functions handle it.
 */
#include "EditorDomain/EditorDocumentSource.h"

#include <QHash>

namespace EditorDomain {

QString EditorDocumentSource::documentURI() const
{
    if (const auto* file = std::get_if<File>(&value))
        return QStringLiteral("file://") + file->path;
    if (const auto* virtualDocument = std::get_if<Virtual>(&value))
        return virtualDocument->uri;
    return QStringLiteral("scratch://untitled");
}

size_t qHash(const EditorDocumentSource& source, size_t seed)
{
    // Mixing in the index first gives a file and a virtual document with the same string different
    // seeds. The `::` is needed because the overloads in this namespace hide the global one for
    // integers.
    seed = ::qHash(source.value.index(), seed);
    if (const auto* file = std::get_if<EditorDocumentSource::File>(&source.value))
        return qHash(file->path, seed);
    if (const auto* virtualDocument = std::get_if<EditorDocumentSource::Virtual>(&source.value))
        return qHash(virtualDocument->uri, seed);
    return seed;
}

QJsonValue toJson(const EditorDocumentSource& source)
{
    if (const auto* file = std::get_if<EditorDocumentSource::File>(&source.value))
        return caseObject("file", QJsonObject { { QLatin1String("path"), file->path } });
    if (const auto* virtualDocument = std::get_if<EditorDocumentSource::Virtual>(&source.value))
        return caseObject("virtual", QJsonObject { { QLatin1String("uri"), virtualDocument->uri } });
    return caseObject("scratch", QJsonObject {});
}

EditorDocumentSource fromJson(const JsonNode& node, std::type_identity<EditorDocumentSource>)
{
    const auto [index, payload] = node.caseKey({ "file", "virtual", "scratch" });
    // `index` is the position in the list given to `caseKey`, so the labels must follow that
    // list's order.
    switch (index) {
    case 0:
        return EditorDocumentSource::file(payload["path"].string());
    case 1:
        return EditorDocumentSource::virtualDocument(payload["uri"].string());
    default:
        payload.expectObject();
        return EditorDocumentSource::scratch();
    }
}

} // namespace EditorDomain
