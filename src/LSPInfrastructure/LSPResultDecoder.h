#pragma once

#include "LSPDomain/LSPCompletionItem.h"
#include "LSPDomain/LSPDefinitionLocation.h"
#include "LSPDomain/LSPDiagnostic.h"
#include "LSPDomain/LSPHover.h"
#include "LSPDomain/LSPJSONValue.h"
#include "LSPDomain/LSPWorkspaceSymbol.h"

#include <QList>
#include <QUrl>

#include <optional>

namespace LSPInfrastructure {

// A decoded "textDocument/publishDiagnostics" notification.
struct LSPDiagnosticsNotification {
    QUrl uri;
    QList<LSPDomain::LSPDiagnostic> diagnostics;
    bool operator==(const LSPDiagnosticsNotification&) const = default;
};

// Lenient decoders of server results: a malformed element is dropped and the rest kept, a
// malformed optional field is absent, and nothing ever fails. A null pointer stands for an absent
// value.
namespace LSPResultDecoder {

using LSPDomain::LSPJSONValue;

std::optional<LSPDomain::LSPPosition> decodePosition(const LSPJSONValue* value);
std::optional<LSPDomain::LSPRange> decodeRange(const LSPJSONValue* value);
std::optional<LSPDomain::LSPTextEdit> decodeTextEdit(const LSPJSONValue* value);
QList<LSPDomain::LSPTextEdit> decodeTextEdits(const LSPJSONValue* value);
std::optional<QString> decodeDocumentation(const LSPJSONValue* value);
QList<LSPDomain::LSPCompletionItem> decodeCompletionItems(const LSPJSONValue* value);
std::optional<LSPDomain::LSPCompletionItem> decodeCompletionItem(const LSPJSONValue* value);
std::optional<LSPDomain::LSPDiagnostic> decodeDiagnostic(const LSPJSONValue* value);
std::optional<LSPDiagnosticsNotification> decodeDiagnosticsNotification(const LSPJSONValue& message);
std::optional<QString> decodeHoverContents(const LSPJSONValue* value);
std::optional<LSPDomain::LSPHover> decodeHover(const LSPJSONValue* value);
std::optional<LSPDomain::LSPDefinitionLocation> decodeLocation(const LSPJSONValue* value);
QList<LSPDomain::LSPDefinitionLocation> decodeLocations(const LSPJSONValue* value);
std::optional<LSPDomain::LSPDefinitionLocation> decodeSymbolLocation(const LSPJSONValue* value);
std::optional<LSPDomain::LSPWorkspaceSymbol> decodeWorkspaceSymbol(const LSPJSONValue* value);
QList<LSPDomain::LSPWorkspaceSymbol> decodeWorkspaceSymbols(const LSPJSONValue* value);
// Hierarchical symbols carry no document of their own: they belong to the requested one. A flat
// answer's symbols keep the document of their own location.
std::optional<LSPDomain::LSPWorkspaceSymbol> decodeDocumentSymbol(
    const LSPJSONValue* value, const std::optional<QString>& containerName, const QUrl& document);
QList<LSPDomain::LSPWorkspaceSymbol> decodeDocumentSymbols(const LSPJSONValue* value, const QUrl& document);

// A URI string as a URL: a valid URL with a scheme; nothing otherwise.
std::optional<QUrl> parseURI(const QString& text);

} // namespace LSPResultDecoder

} // namespace LSPInfrastructure
