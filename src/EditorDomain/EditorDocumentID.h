#pragma once

#include "EditorDomain/JsonCoding.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace EditorDomain {

// The identity of a document: "file://" and the path for files on disk, a URI of the producer's
// choosing for virtual documents, "scratch://untitled" for the scratch document. Any string is
// accepted as it stands.
struct EditorDocumentID {
    QString rawValue;

    EditorDocumentID() = default;
    explicit EditorDocumentID(QString rawValue) : rawValue(std::move(rawValue)) { }

    // The file of a "file://" id, the rest of the id taken as a path unchanged (no percent
    // decoding); nothing for other ids and for "file://" alone.
    std::optional<QUrl> fileURL() const;

    bool operator==(const EditorDocumentID&) const = default;
};

size_t qHash(const EditorDocumentID& id, size_t seed = 0);

// A bare JSON string.
QJsonValue toJson(const EditorDocumentID& id);
EditorDocumentID fromJson(const JsonNode& node, std::type_identity<EditorDocumentID>);

} // namespace EditorDomain
