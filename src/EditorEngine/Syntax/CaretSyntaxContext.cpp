/*
 * Decides whether a caret stands in a comment, a string or code, in two stages. The tokens of the
 * caret's own line are asked first, and a comment there wins over a string. If neither holds the
 * caret and the language has block comments, the text is searched for one still open at the caret,
 * and its opener is then checked against the tokens of the opener's line.
 */
#include "EditorEngine/Syntax/CaretSyntaxContext.h"

#include "EditorEngine/Syntax/RegexFallbackSyntaxProvider.h"

namespace EditorEngine {

using EditorDomain::EditorPosition;
using EditorDomain::EditorSyntaxTokenKind;

namespace {

// A comment that runs to the end of its line holds a caret there; one closed by a delimiter, or
// a string closed by its quote, does not.
bool holds(const EditorSyntaxToken& token, EditorPosition caret)
{
    // Both ends are excluded: a caret right before an opening quote or right after a closing one
    // is outside the string.
    if (token.range.start < caret && caret < token.range.end)
        return true;
    return caret == token.range.end && token.kind == EditorSyntaxTokenKind::comment && !token.text.endsWith(u"*/")
        && !token.text.endsWith(u"-->");
}

} // namespace

CompletionSyntaxContext caretSyntaxContext(
    const SyntaxTokenPipeline& pipeline, const TextBuffer& buffer, qint64 offset, const SyntaxTokenRequest& request)
{
    const qint64 at = buffer.clampedOffset(offset);
    const EditorPosition caret = buffer.lineColumn(at);
    // A copy, so the language and other fields carry over while the range is narrowed to the
    // caret's line.
    SyntaxTokenRequest line = request;
    line.lineRange = SyntaxTokenRequest::LineRange { caret.line, caret.line };
    bool inString = false;
    for (const EditorSyntaxToken& token : pipeline.tokens(buffer, line)) {
        if (token.kind == EditorSyntaxTokenKind::comment && holds(token, caret))
            return CompletionSyntaxContext::comment;
        // Remembered and not returned at once, because a later token on the line may be a comment
        // that holds the caret.
        inString = inString || (token.kind == EditorSyntaxTokenKind::string && holds(token, caret));
    }
    if (inString)
        return CompletionSyntaxContext::string;
    if (!RegexFallbackSyntaxProvider::blockCommentLanguageIDs().contains(request.languageID))
        return CompletionSyntaxContext::code;
    const auto open = RegexFallbackSyntaxProvider::openBlockCommentStart(buffer, at);
    if (!open)
        return CompletionSyntaxContext::code;
    // A "/*" inside a string or after "//" ("src/*.c") opens nothing.
    const EditorPosition opener = buffer.lineColumn(*open);
    // The opener may be on an earlier line than the caret, so its line's tokens are fetched
    // separately.
    line.lineRange = SyntaxTokenRequest::LineRange { opener.line, opener.line };
    for (const EditorSyntaxToken& token : pipeline.tokens(buffer, line)) {
        // The token's start counts here, unlike in holds, because the opener is a character and
        // not a caret between two.
        if ((token.kind == EditorSyntaxTokenKind::string || token.kind == EditorSyntaxTokenKind::comment) && token.range.start <= opener
            && opener < token.range.end)
            return CompletionSyntaxContext::code;
    }
    return CompletionSyntaxContext::comment;
}

} // namespace EditorEngine
