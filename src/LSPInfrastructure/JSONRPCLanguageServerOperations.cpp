// The language operations of the JSON-RPC client: each is one request or notification with fixed
// parameters, and each result goes through its decoder.
#include "LSPInfrastructure/JSONRPCLanguageServerClient.h"

#include "LSPDomain/LSPFutures.h"
#include "LSPInfrastructure/LSPJSONCodec.h"
#include "LSPInfrastructure/LSPResultDecoder.h"

namespace LSPInfrastructure {

using namespace LSPDomain;

namespace {

LSPJSONValue str(const QString& text) { return LSPJSONValue::string(text); }
LSPJSONValue integer(qint64 value) { return LSPJSONValue::integer(value); }
QString uriString(const QUrl& url) { return QString::fromUtf8(url.toEncoded(QUrl::FullyEncoded)); }

// The numbers go out as given, so a position must already count as the protocol does: from zero,
// with `character` in UTF-16 units, the one encoding offered in initializeParams().
LSPJSONValue positionJSON(const LSPPosition& position)
{
    return LSPJSONValue::object({ { "line", integer(position.line) }, { "character", integer(position.character) } });
}

LSPJSONValue rangeJSON(const LSPRange& range)
{
    return LSPJSONValue::object({ { "start", positionJSON(range.start) }, { "end", positionJSON(range.end) } });
}

LSPJSONValue documentJSON(const LSPDocumentIdentifier& document)
{
    return LSPJSONValue::object({ { "uri", str(uriString(document.uri)) } });
}

// The parameters shared by completion, hover, definition and references. The value is always an
// object, which references() relies on to add its own member.
LSPJSONValue positionParams(const LSPDocumentIdentifier& document, const LSPPosition& position)
{
    return LSPJSONValue::object({ { "textDocument", documentJSON(document) }, { "position", positionJSON(position) } });
}

// Writes an item back for `completionItem/resolve`. Unset optional fields are left out rather than
// sent as null, and `data` returns just as it is held, since a server may use it to recognise its
// own item.
LSPJSONValue completionItemJSON(const LSPCompletionItem& item)
{
    LSPJSONObject object { { "label", str(item.label) }, { "insertText", str(item.insertText) } };
    if (item.detail)
        object.set("detail", str(*item.detail));
    if (item.kind)
        object.set("kind", integer(*item.kind));
    if (item.sortText)
        object.set("sortText", str(*item.sortText));
    if (item.filterText)
        object.set("filterText", str(*item.filterText));
    if (item.insertTextFormat)
        object.set("insertTextFormat", integer(*item.insertTextFormat));
    if (item.textEdit)
        object.set("textEdit",
            LSPJSONValue::object({ { "range", rangeJSON(item.textEdit->range) }, { "newText", str(item.textEdit->newText) } }));
    if (item.data)
        object.set("data", *item.data);
    return LSPJSONValue::object(std::move(object));
}

// The "result" member of a response, or `requestFailed` with the whole "error" member as text.
LSPResult<const LSPJSONValue*> responseResult(const LSPResult<JSONRPCMessage>& response, const QString& fallback)
{
    // Three outcomes: a failure of the request itself is passed on, an "error" member becomes a
    // failure, and otherwise the result comes back as a pointer. That pointer is null when there
    // is no "result" member, and it points into the response, so it must be used while the
    // response lives.
    if (!response)
        return std::unexpected(response.error());
    if (const LSPJSONValue* error = response->object.find(u"error")) {
        QString text = renderJSON(*error);
        return std::unexpected(LSPClientError::requestFailed(text.isEmpty() ? fallback : text));
    }
    return response->object.find(u"result");
}

// The server may state the kind as a bare number or inside an object: `2` and `{"change": 2}` both
// give incremental. A missing value, one that is no whole number, or an unknown number such as 7
// gives full.
LanguageServerSyncKind syncKindOf(const LSPJSONValue* value, LanguageServerSyncKind current)
{
    Q_UNUSED(current);
    const LSPJSONValue* kind = value;
    if (value && value->isObject())
        kind = value->member(u"change");
    const auto number = kind && !kind->isObject() ? kind->wholeNumber() : std::nullopt;
    if (!number)
        return LanguageServerSyncKind::full;
    if (*number == 0)
        return LanguageServerSyncKind::none;
    if (*number == 2)
        return LanguageServerSyncKind::incremental;
    return LanguageServerSyncKind::full;
}

} // namespace

// Only builds the value and sends nothing. The capabilities must stay in step with what the client
// does with the answers, because the server shapes its responses by them.
LSPJSONValue JSONRPCLanguageServerClient::initializeParams(const std::optional<QUrl>& workspaceRoot) const
{
    // An empty object announces a feature without any options, whereas leaving the key out would
    // mean the client lacks it.
    const LSPJSONValue empty = LSPJSONValue::object({});
    // With `snippetSupport` false, servers should send plain text to insert. `resolveSupport`
    // names the fields that may come later through resolveCompletionItem(), and `dataSupport`
    // matches completionItemJSON(), which sends `data` back. UTF-16 is also how QString counts, so
    // columns need no conversion.
    const LSPJSONValue capabilities = LSPJSONValue::object({
        { "textDocument",
            LSPJSONValue::object({
                { "completion",
                    LSPJSONValue::object({ { "completionItem",
                        LSPJSONValue::object({
                            { "snippetSupport", LSPJSONValue::boolean(false) },
                            { "resolveSupport",
                                LSPJSONValue::object({ { "properties",
                                    LSPJSONValue::array(
                                        { str("documentation"), str("detail"), str("additionalTextEdits") }) } }) },
                            { "dataSupport", LSPJSONValue::boolean(true) },
                        }) } }) },
                { "hover", empty },
                { "definition", empty },
                { "references", empty },
                { "publishDiagnostics", empty },
                { "documentSymbol", empty },
            }) },
        { "workspace", LSPJSONValue::object({ { "symbol", empty }, { "workspaceFolders", LSPJSONValue::boolean(true) } }) },
        { "general", LSPJSONValue::object({ { "positionEncodings", LSPJSONValue::array({ str("utf-16") }) } }) },
    });
    LSPJSONObject params { { "processId", LSPJSONValue::null() }, { "capabilities", capabilities } };
    if (workspaceRoot) {
        const QString path = workspaceRoot->toLocalFile();
        QString name = QUrl(*workspaceRoot).adjusted(QUrl::StripTrailingSlash).fileName();
        if (workspaceRoot->fileName().isEmpty())
            name = path;
        // The root goes out in three forms, so that servers which read only the older `rootPath`
        // or `rootUri` find it as well as those that use `workspaceFolders`.
        params.set("rootPath", str(path));
        params.set("rootUri", str(uriString(*workspaceRoot)));
        params.set("workspaceFolders",
            LSPJSONValue::array({ LSPJSONValue::object({ { "uri", str(uriString(*workspaceRoot)) }, { "name", str(name) } }) }));
    } else {
        // No root is stated by explicit nulls, so the three keys are present either way.
        params.set("rootPath", LSPJSONValue::null());
        params.set("rootUri", LSPJSONValue::null());
        params.set("workspaceFolders", LSPJSONValue::null());
    }
    // Empty options are left out, not sent as `{}`.
    if (initializationOptions_ && !initializationOptions_->empty())
        params.set("initializationOptions", LSPJSONValue::object(*initializationOptions_));
    return LSPJSONValue::object(std::move(params));
}

// The handshake: the request, then the capabilities from its answer, then the `initialized`
// notification, whose write result is what the caller gets. It belongs before the other
// operations, which do not check for it. On failure `initialized_` stays false, and shutdown()
// then just closes the connection.
QFuture<LSPResult<void>> JSONRPCLanguageServerClient::initialize(const std::optional<QUrl>& workspaceRoot)
{
    return chainFuture<LSPResult<void>>(this, request("initialize", initializeParams(workspaceRoot)),
        [this](const LSPResult<JSONRPCMessage>& response) -> QFuture<LSPResult<void>> {
            const auto result = responseResult(response, "initialize failed");
            if (!result)
                return readyFuture<LSPResult<void>>(std::unexpected(result.error()));
            // An answer without a capabilities object is no failure: the earlier values stay, at
            // first full sync and no completion resolve.
            const LSPJSONValue* capabilities = *result && (*result)->isObject() ? (*result)->member(u"capabilities") : nullptr;
            if (capabilities && capabilities->isObject()) {
                negotiatedSyncKind_ = syncKindOf(capabilities->member(u"textDocumentSync"), negotiatedSyncKind_);
                const LSPJSONValue* provider = capabilities->member(u"completionProvider");
                const LSPJSONValue* resolve = provider && provider->isObject() ? provider->member(u"resolveProvider") : nullptr;
                // Only a literal true turns resolving on; a missing member, false or another type
                // leaves it off.
                supportsCompletionResolve_ = resolve && resolve->asBool() == true;
            }
            // Set before the notification is written, so even if that write fails, shutdown()
            // still asks the server to end.
            initialized_ = true;
            return notify("initialized", LSPJSONValue::object({}));
        });
}

// Ends the server in the order the protocol asks for: the `shutdown` request, its answer, the
// `exit` notification, then the close. Each path closes the connection, also those that report an
// error.
QFuture<LSPResult<void>> JSONRPCLanguageServerClient::shutdown()
{
    // A server asked to end that ends is no loss, even before the connection is closed.
    connectionLostObserver_ = {};
    // Without a completed handshake there is nothing to ask of the server, so the connection is
    // closed and the call succeeds.
    if (!initialized_) {
        closeConnection();
        return readyFuture<LSPResult<void>>({});
    }
    return chainFuture<LSPResult<void>>(this, request("shutdown", std::nullopt),
        [this](const LSPResult<JSONRPCMessage>& response) -> QFuture<LSPResult<void>> {
            // Only a request that got no response stops here. A response with an "error" member
            // still counts as an answer, and `exit` follows it.
            if (!response) {
                closeConnection();
                return readyFuture<LSPResult<void>>(std::unexpected(response.error()));
            }
            // The close waits for the write of `exit`; closing sooner could cut the message off.
            // The flag is cleared only when `exit` was written, and another shutdown() then takes
            // the short way.
            return mapFuture<LSPResult<void>>(this, notify("exit", std::nullopt), [this](LSPResult<void> sent) {
                if (sent)
                    initialized_ = false;
                closeConnection();
                return sent;
            });
        });
}

// Gives the server the whole text and the version that later changes continue from. The URI goes
// through the same uriString() as in didChange() and didClose(), so all three name the document
// alike.
QFuture<LSPResult<void>> JSONRPCLanguageServerClient::didOpen(const EditorDomain::OpenFileBuffer& buffer)
{
    return notify("textDocument/didOpen",
        LSPJSONValue::object({ { "textDocument",
            LSPJSONValue::object({
                { "uri", str(uriString(buffer.url)) },
                { "languageId", str(EditorDomain::lspLanguageID(buffer.language)) },
                { "version", integer(buffer.version) },
                { "text", str(buffer.text) },
            }) } }));
}

QFuture<LSPResult<void>> JSONRPCLanguageServerClient::didChange(
    const LSPDocumentIdentifier& document, qint64 version, const QList<LanguageServerContentChange>& changes)
{
    // Order matters: the server applies each change to the text the previous one left. In `ab`,
    // inserting `x` at 0:0 moves `b` from column 1 to column 2 for the next change. Nothing here
    // looks at the negotiated kind; callers choose full or ranged changes by syncKind().
    LSPJSONArray contentChanges;
    contentChanges.reserve(std::size_t(changes.size()));
    for (const auto& change : changes) {
        // The other branch dereferences `range`, so a change without one must count as full.
        if (change.isFull())
            contentChanges.push_back(LSPJSONValue::object({ { "text", str(change.text) } }));
        else
            contentChanges.push_back(LSPJSONValue::object({ { "range", rangeJSON(*change.range) }, { "text", str(change.text) } }));
    }
    return notify("textDocument/didChange",
        LSPJSONValue::object({
            { "textDocument", LSPJSONValue::object({ { "uri", str(uriString(document.uri)) }, { "version", integer(version) } }) },
            { "contentChanges", LSPJSONValue::array(std::move(contentChanges)) },
        }));
}

// Sends the notification only; diagnostics kept for the document stay until the server publishes a
// new list.
QFuture<LSPResult<void>> JSONRPCLanguageServerClient::didClose(const LSPDocumentIdentifier& document)
{
    return notify("textDocument/didClose", LSPJSONValue::object({ { "textDocument", documentJSON(document) } }));
}

QFuture<LSPResult<QList<LSPCompletionItem>>> JSONRPCLanguageServerClient::completion(
    const LSPDocumentIdentifier& document, const LSPPosition& position)
{
    // The pattern of the query operations: send, let responseResult() sort out failures, decode
    // the rest. The decoder gets a null pointer when the response has no "result" member. The
    // lambda needs nothing from the client.
    return mapFuture<LSPResult<QList<LSPCompletionItem>>>(this, request("textDocument/completion", positionParams(document, position)),
        [](const LSPResult<JSONRPCMessage>& response) -> LSPResult<QList<LSPCompletionItem>> {
            const auto result = responseResult(response, "completion failed");
            if (!result)
                return std::unexpected(result.error());
            return LSPResultDecoder::decodeCompletionItems(*result);
        });
}

QFuture<LSPResult<LSPCompletionItem>> JSONRPCLanguageServerClient::resolveCompletionItem(const LSPCompletionItem& item)
{
    // Without server support the item comes back unchanged at once, and nothing is sent.
    if (!supportsCompletionResolve_)
        return readyFuture<LSPResult<LSPCompletionItem>>(item);
    // The item is copied into the lambda as the fallback: a null or undecodable result returns it
    // as it was, and only an error fails the call. A decoded item replaces it whole; no fields are
    // merged here.
    return mapFuture<LSPResult<LSPCompletionItem>>(this, request("completionItem/resolve", completionItemJSON(item)),
        [item](const LSPResult<JSONRPCMessage>& response) -> LSPResult<LSPCompletionItem> {
            const auto result = responseResult(response, "resolve failed");
            if (!result)
                return std::unexpected(result.error());
            if (*result && (*result)->isObject())
                if (auto resolved = LSPResultDecoder::decodeCompletionItem(*result))
                    return *resolved;
            return item;
        });
}

// The two layers differ: an error means the request failed, an empty optional that it succeeded
// with no hover to show.
QFuture<LSPResult<std::optional<LSPHover>>> JSONRPCLanguageServerClient::hover(
    const LSPDocumentIdentifier& document, const LSPPosition& position)
{
    return mapFuture<LSPResult<std::optional<LSPHover>>>(this, request("textDocument/hover", positionParams(document, position)),
        [](const LSPResult<JSONRPCMessage>& response) -> LSPResult<std::optional<LSPHover>> {
            const auto result = responseResult(response, "hover failed");
            if (!result)
                return std::unexpected(result.error());
            return LSPResultDecoder::decodeHover(*result);
        });
}

QFuture<LSPResult<QList<LSPDefinitionLocation>>> JSONRPCLanguageServerClient::definition(
    const LSPDocumentIdentifier& document, const LSPPosition& position)
{
    return mapFuture<LSPResult<QList<LSPDefinitionLocation>>>(this,
        request("textDocument/definition", positionParams(document, position)),
        [](const LSPResult<JSONRPCMessage>& response) -> LSPResult<QList<LSPDefinitionLocation>> {
            const auto result = responseResult(response, "definition failed");
            if (!result)
                return std::unexpected(result.error());
            return LSPResultDecoder::decodeLocations(*result);
        });
}

QFuture<LSPResult<QList<LSPDefinitionLocation>>> JSONRPCLanguageServerClient::references(
    const LSPDocumentIdentifier& document, const LSPPosition& position, bool includeDeclaration)
{
    LSPJSONValue params = positionParams(document, position);
    // Added beside the document and position. The flag is only passed on; the returned locations
    // are not filtered by it here.
    params.asObject()->set("context", LSPJSONValue::object({ { "includeDeclaration", LSPJSONValue::boolean(includeDeclaration) } }));
    return mapFuture<LSPResult<QList<LSPDefinitionLocation>>>(this, request("textDocument/references", std::move(params)),
        [](const LSPResult<JSONRPCMessage>& response) -> LSPResult<QList<LSPDefinitionLocation>> {
            const auto result = responseResult(response, "references failed");
            if (!result)
                return std::unexpected(result.error());
            return LSPResultDecoder::decodeLocations(*result);
        });
}

// The query goes out as typed, an empty one too; matching is left to the server.
QFuture<LSPResult<QList<LSPWorkspaceSymbol>>> JSONRPCLanguageServerClient::workspaceSymbols(const QString& query)
{
    return mapFuture<LSPResult<QList<LSPWorkspaceSymbol>>>(this,
        request("workspace/symbol", LSPJSONValue::object({ { "query", str(query) } })),
        [](const LSPResult<JSONRPCMessage>& response) -> LSPResult<QList<LSPWorkspaceSymbol>> {
            const auto result = responseResult(response, "workspace/symbol failed");
            if (!result)
                return std::unexpected(result.error());
            return LSPResultDecoder::decodeWorkspaceSymbols(*result);
        });
}

QFuture<LSPResult<QList<LSPWorkspaceSymbol>>> JSONRPCLanguageServerClient::documentSymbols(const LSPDocumentIdentifier& document)
{
    // Copied because `document` is a reference that may be gone when the response arrives. The
    // decoder needs the URL since the protocol lets document symbols come without one of their
    // own.
    const QUrl url = document.uri;
    return mapFuture<LSPResult<QList<LSPWorkspaceSymbol>>>(this,
        request("textDocument/documentSymbol", LSPJSONValue::object({ { "textDocument", documentJSON(document) } })),
        [url](const LSPResult<JSONRPCMessage>& response) -> LSPResult<QList<LSPWorkspaceSymbol>> {
            const auto result = responseResult(response, "documentSymbol failed");
            if (!result)
                return std::unexpected(result.error());
            return LSPResultDecoder::decodeDocumentSymbols(*result, url);
        });
}

} // namespace LSPInfrastructure
