/*
 * Translates between the editor's completion, definition and reference requests and a language
 * server's. Each provider turns the one-based editor position into a protocol position, asks the
 * client, and converts the answer in a continuation made by transform. A server error ends as an
 * empty list, or for resolve as the unchanged item, so callers see no error value. Completion also
 * keeps the server's items by generated id, because resolve needs the item from the last stored
 * answer.
 */
#include "LSPApplication/LSPEditorProviders.h"

#include <QStringList>

namespace LSPApplication {

using namespace LSPDomain;
using namespace EditorEngine;
using EditorDomain::EditorPosition;
using EditorDomain::EditorRange;

namespace {

// Continuations run where the client finished the request; nothing here needs a thread.
template <typename T, typename R, typename F>
QFuture<R> transform(QFuture<T> source, F f)
{
    return source.then([f](QFuture<T> finished) -> R {
        // A future that finished without a result reaches f as nullopt, since result() would have
        // nothing to return.
        if (finished.isCanceled() || finished.resultCount() == 0)
            return f(std::nullopt);
        return f(std::optional<T>(finished.result()));
    });
}

EditorDomain::TextEdit editorEdit(const LSPTextEdit& edit) { return { editorRange(edit.range), edit.newText }; }

// Lets one provider answer for other files too: a descriptor whose id is a valid file URL is asked
// about under that URL and its own language. Other ids fall back to the provider's own document.
LSPDocumentIdentifier requestDocument(const EditorDomain::EditorDocumentDescriptor& descriptor, const LSPDocumentIdentifier& own)
{
    const QUrl url(descriptor.id.rawValue, QUrl::StrictMode);
    if (url.isValid() && url.isLocalFile())
        return { url, EditorDomain::lspLanguageID(descriptor.language) };
    return own;
}

// The id is the fully encoded URL, a form requestDocument can parse strictly, so a file reached
// through one answer can be the subject of the next request.
EditorDomain::EditorDocumentDescriptor locationDocument(const QUrl& url)
{
    EditorDomain::EditorDocumentDescriptor descriptor;
    descriptor.id = EditorDomain::EditorDocumentID(QString::fromUtf8(url.toEncoded(QUrl::FullyEncoded)));
    descriptor.displayName = url.fileName();
    descriptor.language = EditorDomain::detectLanguage(url);
    return descriptor;
}

} // namespace

LSPPosition serverPosition(const EditorPosition& position, const TextBuffer& buffer)
{
    const EditorPosition clamped = buffer.lineColumn(buffer.offset(position.line, position.column));
    return { std::max<qint64>(0, clamped.line - 1), std::max<qint64>(0, clamped.column - 1) };
}

// Adds one to each line and character. A range from 4:2 back to 4:0 becomes 5:1 to 5:3, so the
// result has its start no later than its end.
EditorRange editorRange(const LSPRange& range)
{
    EditorPosition start(range.start.line + 1, range.start.character + 1);
    EditorPosition end(range.end.line + 1, range.end.character + 1);
    if (end < start)
        std::swap(start, end);
    return { start, end };
}

// Protocol kinds 1 to 25 map to the enumerators valued 0 to 24, so CompletionItemKind has to keep
// the protocol's order. A missing or unknown kind becomes text.
CompletionItemKind completionKind(std::optional<qint64> kind)
{
    if (!kind || *kind < 1 || *kind > 25)
        return CompletionItemKind::text;
    return static_cast<CompletionItemKind>(*kind - 1);
}

// Builds an id from the parts that are present. The index comes last and keeps otherwise equal
// items of one answer apart: sort text "a", label "foo", kind 3 at index 0 give "a|foo|3|0".
CompletionItem completionItem(const LSPCompletionItem& item, qsizetype index)
{
    QStringList parts;
    for (const auto& part : { item.sortText, item.filterText, std::optional<QString>(item.label), item.detail })
        if (part)
            parts.append(*part);
    if (item.kind)
        parts.append(QString::number(*item.kind));
    parts.append(QString::number(index));

    CompletionItem converted;
    converted.id = parts.join(u'|');
    converted.label = item.label;
    converted.detail = item.detail;
    converted.kind = completionKind(item.kind);
    // The text of a textEdit wins over insertText, so the inserted text agrees with the edit that
    // is converted below.
    converted.insertText = item.textEdit ? item.textEdit->newText : item.insertText;
    converted.filterText = item.filterText;
    converted.insertTextFormat = item.insertTextFormat == 2 ? InsertTextFormat::snippet : InsertTextFormat::plainText;
    if (item.textEdit)
        converted.textEdit = editorEdit(*item.textEdit);
    for (const auto& edit : item.additionalTextEdits)
        converted.additionalTextEdits.append(editorEdit(edit));
    return converted;
}

LSPCompletionProvider::LSPCompletionProvider(std::shared_ptr<LanguageServerClient> client, LSPDocumentIdentifier document)
    : client_(std::move(client)), document_(std::move(document)), originals_(std::make_shared<OriginalItemStore>())
{
}

QFuture<QList<CompletionItem>> LSPCompletionProvider::completions(const CompletionRequest& request, const TextBuffer& buffer)
{
    // The continuation holds the store itself and not the provider, so it can still finish after
    // the provider is gone.
    auto store = originals_;
    return transform<LSPResult<QList<LSPCompletionItem>>, QList<CompletionItem>>(
        client_->completion(document_, serverPosition(request.position, buffer)),
        [store](std::optional<LSPResult<QList<LSPCompletionItem>>> answer) {
            QList<CompletionItem> items;
            // A failed answer leaves the store as it was, so items from the earlier answer can
            // still be resolved.
            if (!answer || !*answer)
                return items;
            QHash<QString, LSPCompletionItem> originals;
            items.reserve((*answer)->size());
            for (qsizetype i = 0; i < (*answer)->size(); ++i) {
                items.append(completionItem((*answer)->at(i), i));
                originals.insert(items.back().id, (*answer)->at(i));
            }
            // The whole map is swapped at once; ids from the answer before it no longer lead to a
            // server item unless they recur here.
            store->replace(std::move(originals));
            return items;
        });
}

QFuture<CompletionItem> LSPCompletionProvider::resolve(const CompletionItem& item)
{
    // An id the store does not know is answered at once with the item as given, without asking the
    // server.
    const auto original = originals_->item(item.id);
    if (!original)
        return QtFuture::makeReadyFuture(item);
    return transform<LSPResult<LSPCompletionItem>, CompletionItem>(
        client_->resolveCompletionItem(*original), [item](std::optional<LSPResult<LSPCompletionItem>> answer) {
            if (!answer || !*answer)
                return item;
            CompletionItem resolved = item;
            const LSPCompletionItem& server = **answer;
            if (server.detail)
                resolved.detail = server.detail;
            if (server.documentation)
                resolved.documentation = server.documentation;
            // Edits from the server replace those already on the item, as appending could apply
            // the same edit twice. An empty list says nothing new and keeps the old ones.
            if (!server.additionalTextEdits.isEmpty()) {
                resolved.additionalTextEdits.clear();
                for (const auto& edit : server.additionalTextEdits)
                    resolved.additionalTextEdits.append(editorEdit(edit));
            }
            return resolved;
        });
}

// The locations may lie in other files, so each carries a descriptor made from its own URL. A
// failed request looks the same as one that found nothing.
QFuture<QList<EditorDomain::EditorDefinitionLocation>> LSPDefinitionProvider::definitions(
    const EditorDomain::EditorDefinitionRequest& request, const TextBuffer& buffer)
{
    return transform<LSPResult<QList<LSPDefinitionLocation>>, QList<EditorDomain::EditorDefinitionLocation>>(
        client_->definition(requestDocument(request.document, document_), serverPosition(request.position, buffer)),
        [](std::optional<LSPResult<QList<LSPDefinitionLocation>>> answer) {
            QList<EditorDomain::EditorDefinitionLocation> locations;
            if (answer && *answer)
                for (const auto& location : **answer)
                    locations.append({ locationDocument(location.uri), editorRange(location.range),
                        QString::fromUtf8(location.uri.toEncoded(QUrl::FullyEncoded)) });
            return locations;
        });
}

// Works as definitions does, down to the location type the server answers with; the caller's
// includeDeclaration decides whether the declaration is asked for too.
QFuture<QList<EditorDomain::EditorReferenceLocation>> LSPReferenceProvider::references(
    const EditorDomain::EditorReferenceRequest& request, const TextBuffer& buffer)
{
    return transform<LSPResult<QList<LSPDefinitionLocation>>, QList<EditorDomain::EditorReferenceLocation>>(
        client_->references(requestDocument(request.document, document_), serverPosition(request.position, buffer),
            request.includeDeclaration),
        [](std::optional<LSPResult<QList<LSPDefinitionLocation>>> answer) {
            QList<EditorDomain::EditorReferenceLocation> locations;
            if (answer && *answer)
                for (const auto& location : **answer)
                    locations.append({ locationDocument(location.uri), editorRange(location.range),
                        QString::fromUtf8(location.uri.toEncoded(QUrl::FullyEncoded)) });
            return locations;
        });
}

} // namespace LSPApplication
