/*
 * Describes a named symbol by kind and location, with an optional container name; the kind is
 * `file` until set.
 */
#pragma once

#include "LSPDomain/LSPDefinitionLocation.h"
#include "LSPDomain/LSPSymbolKind.h"

#include <QString>

#include <optional>

namespace LSPDomain {

// A workspace or document symbol.
struct LSPWorkspaceSymbol {
    QString name;
    LSPSymbolKind kind = LSPSymbolKind::file;
    LSPDefinitionLocation location;
    std::optional<QString> containerName;
    bool operator==(const LSPWorkspaceSymbol&) const = default;
};

} // namespace LSPDomain
