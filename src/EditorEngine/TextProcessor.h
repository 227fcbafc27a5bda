#pragma once

#include "EditorEngine/CompletionProvider.h"
#include "EditorEngine/FileEditorState.h"
#include "EditorEngine/TextBuffer.h"

#include <QFuture>

#include <memory>

namespace EditorEngine {

// One file's text as the editor coordinator sees it: the snapshot, the breakpoints and folds,
// an optional completion source, completions at a position and line/column edits.
class TextProcessor {
public:
    virtual ~TextProcessor() = default;
    virtual const TextBuffer& buffer() const = 0;
    virtual const FileEditorState& state() const = 0;
    virtual std::shared_ptr<CompletionProvider> completionProvider() const = 0;
    virtual void setCompletionProvider(std::shared_ptr<CompletionProvider> provider) = 0;
    // Asks the source with the snapshot as it is now; an empty list at once without a source.
    virtual QFuture<QList<CompletionItem>> completions(const EditorDomain::EditorPosition& position) = 0;
    // Applies the edit to the buffer and returns the state, which edits leave as it is.
    virtual FileEditorState apply(const TextEdit& edit) = 0;
};

class DefaultTextProcessor final : public TextProcessor {
public:
    explicit DefaultTextProcessor(const QString& text = QString()) : buffer_(text) { }
    explicit DefaultTextProcessor(const TextBuffer& buffer) : buffer_(buffer) { }

    const TextBuffer& buffer() const override { return buffer_; }
    void setBuffer(const TextBuffer& buffer) { buffer_ = buffer; }
    const FileEditorState& state() const override { return state_; }
    std::shared_ptr<CompletionProvider> completionProvider() const override { return provider_; }
    void setCompletionProvider(std::shared_ptr<CompletionProvider> provider) override { provider_ = std::move(provider); }
    QFuture<QList<CompletionItem>> completions(const EditorDomain::EditorPosition& position) override;
    FileEditorState apply(const TextEdit& edit) override;

private:
    TextBuffer buffer_;
    FileEditorState state_;
    std::shared_ptr<CompletionProvider> provider_;
};

} // namespace EditorEngine
