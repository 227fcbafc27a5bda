#pragma once

#include "EditorDomain/EditorLanguageIdentifier.h"
#include "WorkspaceIndexingDomain/WorkspaceSymbolKind.h"
#include "WorkspaceIndexingDomain/WorkspaceSymbolLocation.h"

#include <optional>

namespace WorkspaceIndexingDomain {

// One symbol found in an indexed file, identified by `id`.
struct WorkspaceIndexedSymbol {
    QString id;
    QString name; // as written in the file
    WorkspaceSymbolKind kind = WorkspaceSymbolKind::unknown;
    EditorDomain::EditorLanguageIdentifier language = EditorDomain::EditorLanguageIdentifier::plaintext;
    WorkspaceSymbolLocation location;

    WorkspaceIndexedSymbol() = default;
    // Without an id the symbol takes "relativePath:line:column:name" of its location.
    WorkspaceIndexedSymbol(std::optional<QString> id, QString name, WorkspaceSymbolKind kind, EditorDomain::EditorLanguageIdentifier language,
        WorkspaceSymbolLocation location);

    bool operator==(const WorkspaceIndexedSymbol&) const = default;

    // Keys "id", "name", "kind", "language", "location" (an object).
    QJsonObject toJson() const;
    static DomainCoding::Decoded<WorkspaceIndexedSymbol> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

size_t qHash(const WorkspaceIndexedSymbol& symbol, size_t seed = 0);

} // namespace WorkspaceIndexingDomain
