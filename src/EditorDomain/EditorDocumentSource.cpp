#include "EditorDomain/EditorDocumentSource.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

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
        return QJsonObject { { u"file"_s, QJsonObject { { u"path"_s, file->path } } } };
    if (const auto* virtualDocument = std::get_if<EditorDocumentSource::Virtual>(&source.value))
        return QJsonObject { { u"virtual"_s, QJsonObject { { u"uri"_s, virtualDocument->uri } } } };
    return QJsonObject { { u"scratch"_s, QJsonObject {} } };
}

DomainCoding::Decoded<EditorDocumentSource> EditorDocumentSource::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    auto found = DomainCoding::decodeCaseKey(value, codingPath, { u"file", u"virtual", u"scratch" });
    if (!found)
        return std::unexpected(std::move(found.error()));
    const DomainCoding::CodingPath payloadPath(codingPath, found->key);
    DomainCoding::KeyedDecoder in(found->payload, payloadPath);
    switch (found->index) {
    case 0: {
        QString path = in.string(u"path");
        return in.finish(file(std::move(path)));
    }
    case 1: {
        QString uri = in.string(u"uri");
        return in.finish(virtualDocument(std::move(uri)));
    }
    default:
        return in.finish(scratch());
    }
}

} // namespace EditorDomain
