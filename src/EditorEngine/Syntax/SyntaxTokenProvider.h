#pragma once

#include "EditorEngine/Syntax/SyntaxTokenRequest.h"
#include "EditorEngine/TextBuffer.h"

#include "EditorDomain/EditorSyntaxToken.h"

#include <QList>

namespace EditorEngine {

using EditorDomain::EditorSyntaxToken;
using EditorDomain::EditorSyntaxTokenKind;

// The interface of every tokenizer. Implementations may be called from several threads at once
// and guard their own shared state.
class SyntaxTokenProvider {
public:
    virtual ~SyntaxTokenProvider() = default;

    // Whether the provider tokenizes this language id; cheap, asked for every request.
    virtual bool supports(const QString& languageID) const = 0;
    // Whether the provider takes this text: one beyond what the provider can afford (a text too
    // long to parse) is declined and goes to the next provider that supports the language.
    virtual bool accepts(const TextBuffer& buffer, const SyntaxTokenRequest& request) const
    {
        (void)buffer;
        (void)request;
        return true;
    }
    // The tokens of the requested lines; empty when the provider cannot produce any.
    virtual QList<EditorSyntaxToken> tokens(const TextBuffer& buffer, const SyntaxTokenRequest& request) const = 0;
    // The document is closed: whatever the provider keeps for it (a parse tree) goes.
    virtual void releaseDocument(const QString& documentID) const { (void)documentID; }
};

} // namespace EditorEngine
