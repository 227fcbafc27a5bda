#pragma once

#include "EditorEngine/CompletionProvider.h"
#include "EditorEngine/DefinitionProvider.h"
#include "EditorEngine/ReferenceProvider.h"
#include "EditorEngine/TextBuffer.h"
#include "LSPDomain/LanguageServerClient.h"

#include <QHash>
#include <QMutex>

#include <memory>

namespace LSPApplication {

// Editor positions (one-based, clamped to the buffer) to protocol positions and back; a range
// that runs backwards is turned round.
LSPDomain::LSPPosition serverPosition(const EditorDomain::EditorPosition& position, const EditorEngine::TextBuffer& buffer);
EditorDomain::EditorRange editorRange(const LSPDomain::LSPRange& range);
EditorEngine::CompletionItemKind completionKind(std::optional<qint64> kind);
// The engine's item for the server's item at `index` of its answer.
EditorEngine::CompletionItem completionItem(const LSPDomain::LSPCompletionItem& item, qsizetype index);

// The server's items of the last completion answer by the id of the engine item made of each.
class OriginalItemStore {
public:
    void replace(QHash<QString, LSPDomain::LSPCompletionItem> items)
    {
        QMutexLocker lock(&mutex_);
        items_ = std::move(items);
    }
    std::optional<LSPDomain::LSPCompletionItem> item(const QString& id) const
    {
        QMutexLocker lock(&mutex_);
        const auto it = items_.find(id);
        return it == items_.end() ? std::nullopt : std::optional(*it);
    }
    qsizetype size() const
    {
        QMutexLocker lock(&mutex_);
        return items_.size();
    }

private:
    mutable QMutex mutex_;
    QHash<QString, LSPDomain::LSPCompletionItem> items_;
};

// Completions of one document from a language server, in the engine's terms; a failing server
// gives an empty list, and resolving sends back the server's own item.
class LSPCompletionProvider final : public EditorEngine::CompletionProvider {
public:
    LSPCompletionProvider(std::shared_ptr<LSPDomain::LanguageServerClient> client, LSPDomain::LSPDocumentIdentifier document);

    QFuture<QList<EditorEngine::CompletionItem>> completions(
        const EditorEngine::CompletionRequest& request, const EditorEngine::TextBuffer& buffer) override;
    QFuture<EditorEngine::CompletionItem> resolve(const EditorEngine::CompletionItem& item) override;

    const OriginalItemStore& originals() const { return *originals_; }

private:
    std::shared_ptr<LSPDomain::LanguageServerClient> client_;
    LSPDomain::LSPDocumentIdentifier document_;
    std::shared_ptr<OriginalItemStore> originals_;
};

class LSPDefinitionProvider final : public EditorEngine::DefinitionProvider {
public:
    LSPDefinitionProvider(std::shared_ptr<LSPDomain::LanguageServerClient> client, LSPDomain::LSPDocumentIdentifier document)
        : client_(std::move(client)), document_(std::move(document))
    {
    }
    QFuture<QList<EditorDomain::EditorDefinitionLocation>> definitions(
        const EditorDomain::EditorDefinitionRequest& request, const EditorEngine::TextBuffer& buffer) override;

private:
    std::shared_ptr<LSPDomain::LanguageServerClient> client_;
    LSPDomain::LSPDocumentIdentifier document_;
};

class LSPReferenceProvider final : public EditorEngine::ReferenceProvider {
public:
    LSPReferenceProvider(std::shared_ptr<LSPDomain::LanguageServerClient> client, LSPDomain::LSPDocumentIdentifier document)
        : client_(std::move(client)), document_(std::move(document))
    {
    }
    QFuture<QList<EditorDomain::EditorReferenceLocation>> references(
        const EditorDomain::EditorReferenceRequest& request, const EditorEngine::TextBuffer& buffer) override;

private:
    std::shared_ptr<LSPDomain::LanguageServerClient> client_;
    LSPDomain::LSPDocumentIdentifier document_;
};

// Asks a client for completions and hands back the server's items as they are.
struct RequestCompletions {
    std::shared_ptr<LSPDomain::LanguageServerClient> client;
    QFuture<LSPDomain::LSPResult<QList<LSPDomain::LSPCompletionItem>>> run(
        const LSPDomain::LSPDocumentIdentifier& document, const LSPDomain::LSPPosition& position) const
    {
        return client->completion(document, position);
    }
};

} // namespace LSPApplication
