#pragma once

#include "EditorEngine/CompletionTriggerPolicy.h"
#include "EditorEngine/Syntax/SyntaxTokenPipeline.h"

namespace EditorEngine {

// Whether an offset of a text stands in a comment, a string or code, as the editor's colouring
// sees it: the tokens of its line from the pipeline (tree-sitter where the language has a grammar,
// the regular-expression grammars elsewhere), and a block comment still being written, which
// neither colours before its "*/" is typed. The request names the language and the document; its
// line range is not used. Any thread.
CompletionSyntaxContext caretSyntaxContext(
    const SyntaxTokenPipeline& pipeline, const TextBuffer& buffer, qint64 offset, const SyntaxTokenRequest& request);

} // namespace EditorEngine
