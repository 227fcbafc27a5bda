#pragma once

#include "EditorEngine/TextBuffer.h"
#include "EditorEngine/TextEditResult.h"
#include "EditorEngine/TextRangeEdit.h"

#include "EditorDomain/EditorLanguageIdentifier.h"
#include "EditorDomain/EditorSelection.h"

#include <optional>
#include <utility>

namespace EditorEngine {

using EditorDomain::EditorSelection;

// A text with its buffer, offering pure whole-line edits, caret motions and line block commands.
// Nothing changes the document: edits return the new text and selection, or the one replacement
// to apply. Lines follow the buffer's rule (a text ending with a break has a final empty line).
class TextDocument {
public:
    explicit TextDocument(const QString& text = QString());

    const QString& text() const { return text_; }
    const TextBuffer& buffer() const { return buffer_; }

    qint64 lineCount() const { return buffer_.lineCount(); }
    qint64 clampedOffset(qint64 offset) const { return buffer_.clampedOffset(offset); }
    EditorPosition lineColumn(qint64 offset) const { return buffer_.lineColumn(offset); }
    qint64 offset(qint64 line, qint64 column) const { return buffer_.offset(line, column); }
    LineInfo lineInfo(qint64 line) const { return buffer_.lineInfo(line); }
    QString substring(qint64 location, qint64 length) const { return buffer_.substring(location, length); }
    qint64 lineStart(qint64 offset) const;
    qint64 lineContentEnd(qint64 offset) const;
    // The full range (with its break) of the line holding the offset.
    EditorSelection lineSelection(qint64 offset) const;
    Utf16Range lineRange(qint64 offset, bool includingLineEnding) const;
    QString lineText(qint64 offset, bool includingLineEnding) const;
    // The run of spaces and tabs starting the line's content.
    QString leadingWhitespace(qint64 offset) const;

    // Replaces a clamped range; the caret goes caretOffset into the replacement (its end when absent).
    TextEditResult replacing(qint64 location, qint64 length, const QString& replacement, std::optional<qint64> caretOffset = std::nullopt) const;
    TextEditResult deletingLine(qint64 offset) const;
    TextEditResult inserting(const QString& text, qint64 afterLineContaining) const;
    TextEditResult openingBelow(qint64 offset) const;
    TextEditResult openingAbove(qint64 offset) const;

    // Caret motions. Only the selection's location is used; a move gives a caret.
    EditorSelection movingVertically(const EditorSelection& selection, qint64 count) const;
    EditorSelection nextSubwordStart(const EditorSelection& selection) const;
    EditorSelection previousSubwordStart(const EditorSelection& selection) const;
    EditorSelection subwordEnd(const EditorSelection& selection) const;
    // 0 lowercase, 1 uppercase, 2 digit, 3 underscore, 4 other letter or mark, 5 anything else
    // (surrogates and offsets outside the text included); each unit alone.
    int characterClass(qint64 offset) const;
    bool isWordCharacter(qint64 offset) const;

    // Line block commands over the whole lines a selection touches. Line breaks written by them
    // are the text's own: a line keeps its break, and a line that needs one takes its
    // neighbour's (LF when the text has none).
    std::pair<qint64, qint64> lineSpan(qint64 location, qint64 length) const;
    std::optional<TextRangeEdit> movingLines(qint64 location, qint64 length, bool up) const;
    TextRangeEdit duplicatingLines(qint64 location, qint64 length, bool down) const;
    TextRangeEdit deletingLines(qint64 location, qint64 length) const;
    std::optional<TextRangeEdit> togglingLineComment(qint64 location, qint64 length, const QString& token) const;
    // "//" or "#" by language; none for languages without line comments.
    static std::optional<QString> lineCommentToken(EditorDomain::EditorLanguageIdentifier language);

    bool operator==(const TextDocument& other) const { return text_ == other.text_; }

private:
    // The break ending a 1-based line ("" for the last line).
    QString lineBreak(qint64 line) const;
    // A break for a line that needs one: the nearest line's own, else LF.
    QString breakNear(qint64 line) const;
    bool boundary(int before, int after, int reference) const;

    QString text_;
    TextBuffer buffer_;
};

} // namespace EditorEngine
