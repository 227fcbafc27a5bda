/*
 * Answers line questions about one fixed text and builds whole-text edits from them. The buffer
 * finds where lines start and end, and the characters are then cut from the string, so both must
 * hold the same text and share offsets. The line edits work out a place and a replacement and pass
 * them to replacing, which does the clamping and sets the caret.
 */
#include "EditorEngine/TextDocument.h"

#include <algorithm>

namespace EditorEngine {

TextDocument::TextDocument(const QString& text) : text_(text), buffer_(text) { }

qint64 TextDocument::lineStart(qint64 offset) const
{
    return buffer_.lineStartOffset(buffer_.lineIndex(offset));
}

qint64 TextDocument::lineContentEnd(qint64 offset) const
{
    const qint64 index = buffer_.lineIndex(offset);
    return buffer_.lineStartOffset(index) + buffer_.lineContentLengthAt(index);
}

EditorSelection TextDocument::lineSelection(qint64 offset) const
{
    const Utf16Range range = lineRange(offset, true);
    return EditorSelection(std::max<qint64>(0, range.location), std::max<qint64>(0, range.length));
}

Utf16Range TextDocument::lineRange(qint64 offset, bool includingLineEnding) const
{
    const LineInfo info = buffer_.lineInfoContaining(offset);
    return includingLineEnding ? info.range : info.contentRange;
}

QString TextDocument::lineText(qint64 offset, bool includingLineEnding) const
{
    const Utf16Range range = lineRange(offset, includingLineEnding);
    return text_.mid(range.location, range.length);
}

QString TextDocument::leadingWhitespace(qint64 offset) const
{
    const Utf16Range content = lineRange(offset, false);
    qint64 n = 0;
    while (n < content.length && (text_[content.location + n] == u' ' || text_[content.location + n] == u'\t'))
        ++n;
    return text_.mid(content.location, n);
}

QString TextDocument::lineBreak(qint64 line) const
{
    // The break is what the full range has beyond the content: for "ab\n" that is 3 - 2 = 1 unit.
    const LineInfo info = buffer_.lineInfo(line);
    return text_.mid(info.contentRange.end(), info.range.length - info.contentRange.length);
}

QString TextDocument::breakNear(qint64 line) const
{
    const QString own = lineBreak(line);
    if (!own.isEmpty())
        return own;
    // Lines are numbered from 1, so the first has no neighbour above to borrow from.
    if (line > 1) {
        const QString previous = lineBreak(line - 1);
        if (!previous.isEmpty())
            return previous;
    }
    return QStringLiteral("\n");
}

TextEditResult TextDocument::replacing(qint64 location, qint64 length, const QString& replacement, std::optional<qint64> caretOffset) const
{
    const qint64 n = text_.size();
    const qint64 loc = std::clamp<qint64>(location, 0, n);
    // Comparing with n - loc avoids adding loc to a huge length. On "abcd", location 2, length 10
    // and "XY" give len 2, the text "abXY" and, without a caretOffset, a caret at 4.
    const qint64 len = (length < 0 || n - loc < 0) ? 0 : std::min(length, n - loc);
    QString result = text_;
    result.replace(loc, len, replacement);
    const qint64 caret = std::clamp<qint64>(caretOffset.value_or(replacement.size()), 0, replacement.size());
    return TextEditResult { result, EditorSelection(std::min<qint64>(result.size(), loc + caret), 0) };
}

TextEditResult TextDocument::deletingLine(qint64 offset) const
{
    const Utf16Range range = lineRange(offset, true);
    return replacing(range.location, range.length, QString(), 0);
}

TextEditResult TextDocument::inserting(const QString& text, qint64 afterLineContaining) const
{
    // The text goes in after the line's break and gets none added: "x\n" after the first line of
    // "a\nb" gives "a\nx\nb" with the caret at 4.
    return replacing(lineRange(afterLineContaining, true).end(), 0, text);
}

TextEditResult TextDocument::openingBelow(qint64 offset) const
{
    const qint64 line = lineColumn(offset).line;
    // Inserted before the line's own break, which then ends the new line: "  a\nb" becomes "  a\n
    // \nb", with the caret at 6, after the copied indentation.
    return replacing(lineContentEnd(offset), 0, breakNear(line) + leadingWhitespace(offset));
}

TextEditResult TextDocument::openingAbove(qint64 offset) const
{
    const qint64 line = lineColumn(offset).line;
    const QString indentation = leadingWhitespace(offset);
    // Here the break follows the indentation, so the caret offset is given explicitly; the default
    // would put it at the start of the old line.
    return replacing(lineStart(offset), 0, indentation + breakNear(line), indentation.size());
}

} // namespace EditorEngine
