#pragma once

#include "EditorDomain/EditorDocumentID.h"
#include "EditorDomain/EditorLanguageIdentifier.h"

#include <optional>

namespace EditorDomain {

// What an editor needs to know about an open document.
struct EditorDocumentDescriptor {
    EditorDocumentID id;
    QString displayName;
    EditorLanguageIdentifier language = EditorLanguageIdentifier::plaintext;

    // The descriptor of a file: id "file://" + path as plain text; the display name defaults to
    // the path's last component and the language to the one the shared registry detects.
    static EditorDocumentDescriptor file(const QString& path, std::optional<QString> displayName = std::nullopt,
        std::optional<EditorLanguageIdentifier> language = std::nullopt);

    bool operator==(const EditorDocumentDescriptor&) const = default;
};

size_t qHash(const EditorDocumentDescriptor& descriptor, size_t seed = 0);

QJsonValue toJson(const EditorDocumentDescriptor& descriptor);
EditorDocumentDescriptor fromJson(const JsonNode& node, std::type_identity<EditorDocumentDescriptor>);

} // namespace EditorDomain
