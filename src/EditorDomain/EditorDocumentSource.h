#pragma once

#include "EditorDomain/JsonCoding.h"

#include <QString>

#include <variant>

namespace EditorDomain {

// Where a document's text comes from: a file, a virtual document named by a URI, or the scratch
// document.
struct EditorDocumentSource {
    struct File {
        QString path;
        bool operator==(const File&) const = default;
    };
    struct Virtual {
        QString uri;
        bool operator==(const Virtual&) const = default;
    };
    struct Scratch {
        bool operator==(const Scratch&) const = default;
    };

    std::variant<File, Virtual, Scratch> value;

    static EditorDocumentSource file(QString path) { return { File { std::move(path) } }; }
    static EditorDocumentSource virtualDocument(QString uri) { return { Virtual { std::move(uri) } }; }
    static EditorDocumentSource scratch() { return { Scratch {} }; }

    // "file://" + path, the virtual URI unchanged, or "scratch://untitled".
    QString documentURI() const;

    bool operator==(const EditorDocumentSource&) const = default;
};

size_t qHash(const EditorDocumentSource& source, size_t seed = 0);

// {"file":{"path":…}}, {"virtual":{"uri":…}} or {"scratch":{}}.
QJsonValue toJson(const EditorDocumentSource& source);
EditorDocumentSource fromJson(const JsonNode& node, std::type_identity<EditorDocumentSource>);

} // namespace EditorDomain
