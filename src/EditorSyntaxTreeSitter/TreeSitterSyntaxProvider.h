#pragma once

#include "EditorSyntaxTreeSitter/TreeSitterGrammarRegistry.h"

#include "EditorEngine/Syntax/EditorSyntaxProviderRegistry.h"
#include "EditorEngine/Syntax/SyntaxTokenProvider.h"

#include <QStringView>

#include <memory>
#include <optional>

namespace EditorSyntaxTreeSitter {

// Tokens from tree-sitter for Swift, TypeScript, TSX, JavaScript, JSX and JSON: the text is parsed
// (incrementally when its document was parsed before), the language's highlight query runs over
// the requested lines, and every capture becomes a token whose kind follows from the capture's
// name. Overlapping tokens are all kept; the consumer chooses among them.
class TreeSitterSyntaxProvider final : public EditorEngine::SyntaxTokenProvider {
public:
    explicit TreeSitterSyntaxProvider(std::shared_ptr<TreeSitterGrammarRegistry> registry) : registry_(std::move(registry)) { }

    const std::shared_ptr<TreeSitterGrammarRegistry>& registry() const { return registry_; }

    // Builds and keeps the language's grammar on first use.
    bool supports(const QString& languageID) const override;
    // Texts beyond the grammars' parse limit are declined: the regex fallback colours them.
    bool accepts(const EditorEngine::TextBuffer& buffer, const EditorEngine::SyntaxTokenRequest& request) const override;
    QList<EditorEngine::EditorSyntaxToken> tokens(const EditorEngine::TextBuffer& buffer,
        const EditorEngine::SyntaxTokenRequest& request) const override;
    // Drops the document's cached trees.
    void releaseDocument(const QString& documentID) const override;

    // The kind of a capture name: a few whole names first, then the name's first component.
    static std::optional<EditorEngine::EditorSyntaxTokenKind> captureKind(QStringView captureName);

private:
    std::shared_ptr<TreeSitterGrammarRegistry> registry_;
};

// Registers a factory of providers over the shared grammar registry; the application calls it
// once at launch on the shared provider registry.
void registerTreeSitterProvider(
    EditorEngine::EditorSyntaxProviderRegistry& registry = EditorEngine::EditorSyntaxProviderRegistry::shared());

} // namespace EditorSyntaxTreeSitter
