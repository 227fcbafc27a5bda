#pragma once

#include "EditorEngine/TextBuffer.h"

#include <tree_sitter/api.h>

#include <optional>

namespace EditorSyntaxTreeSitter {

// How tree-sitter sees a text snapshot: UTF-16 read chunk by chunk straight from the snapshot's
// storage, byte offsets twice the UTF-16 offsets, and points whose row counts line feeds only
// and whose column is twice the UTF-16 units since the last line feed.
class TreeSitterTextInput {
public:
    // The input reads the snapshot while a parse runs: keep it alive that long.
    static TSInput input(const EditorEngine::TextBuffer& text);

    // Whether a CR stands alone (not followed by LF): the line index then counts a line that
    // tree-sitter does not, and points are found by counting line feeds instead.
    static bool hasLoneCarriageReturn(const EditorEngine::TextBuffer& text, qint64 from, qint64 to);

    // The point of a UTF-16 offset; `loneCarriageReturns` as `hasLoneCarriageReturn` found it.
    static TSPoint point(const EditorEngine::TextBuffer& text, qint64 offset, bool loneCarriageReturns);

    // The longest common prefix and suffix of two texts, not overlapping; chunks both snapshots
    // share are skipped whole.
    struct CommonEnds {
        qint64 prefix = 0;
        qint64 suffix = 0;
    };
    static CommonEnds commonEnds(const EditorEngine::TextBuffer& oldText, const EditorEngine::TextBuffer& newText);

    // The edit that turns the old text into the new one, from their common ends. None when the
    // texts are the same units.
    static std::optional<TSInputEdit> edit(const EditorEngine::TextBuffer& oldText, bool oldLoneCarriageReturns,
        const EditorEngine::TextBuffer& newText, bool newLoneCarriageReturns, CommonEnds ends);
    static std::optional<TSInputEdit> edit(const EditorEngine::TextBuffer& oldText, bool oldLoneCarriageReturns,
        const EditorEngine::TextBuffer& newText, bool newLoneCarriageReturns)
    {
        return edit(oldText, oldLoneCarriageReturns, newText, newLoneCarriageReturns, commonEnds(oldText, newText));
    }
};

} // namespace EditorSyntaxTreeSitter
