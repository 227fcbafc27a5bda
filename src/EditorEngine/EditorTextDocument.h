#pragma once

#include "EditorEngine/EditableTextModel.h"

#include <map>
#include <vector>

namespace EditorEngine {

// The mutable text of one file, edited in place by its view. Its line index follows every edit
// exactly; unlike a TextBuffer, a line break that ends the text ends the last line instead of
// starting an empty one ("a\n" has one line).
//
// Each line has a revision: the version of the last replacement that rewrote or re-indexed it.
// Typing inside a line stamps that line alone; an edit that adds, removes or re-pairs line breaks
// (or touches the last line) stamps every line from the line of the unit before it onwards. Both
// are recorded without per-line work: a floor from a line on, plus single stamps.
class EditorTextDocument final : public EditableTextModel {
public:
    explicit EditorTextDocument(const QString& text = QString());
    // Adopts a snapshot (decoded from a file, say) without copying its text. By default a final
    // line break ends the last line; with `startsLine` it starts an empty line of its own, as in
    // an editor, where the caret after it rests on that line.
    explicit EditorTextDocument(const TextBuffer& buffer, TextBuffer::FinalBreak finalBreak = TextBuffer::FinalBreak::endsLastLine);

    // Number of replacements performed.
    qint64 version() const { return version_; }
    TextBuffer::LineStartOffsets lineStarts() const { return buffer_.lineStartOffsets(); }
    TextBuffer::LineContentLengths lineContentLengths() const { return buffer_.lineContentLengths(); }

    qint64 length() const override;
    qint64 lineCount() const override;
    QString text() const override;
    QString lineText(qint64 line) const override;
    qint64 lineContentLength(qint64 line) const override;
    LineInfo lineInfo(qint64 line) const override;
    qint64 lineRevision(qint64 line) const override;
    EditorPosition position(qint64 offset) const override;
    qint64 offset(qint64 line, qint64 column) const override;
    qint64 clampedOffset(qint64 offset) const override;
    std::optional<char16_t> character(qint64 offset) const override;
    QString substring(qint64 location, qint64 length) const override;
    // O(1): the document's own storage, shared.
    TextBuffer makeTextBuffer() const override;
    TextChange replaceCharacters(qint64 location, qint64 length, const QString& replacement) override;

    EditorRange range(qint64 location, qint64 length) const;
    Utf16Range utf16Range(const EditorRange& range) const;
    // Applies a line and column edit; the change carries the edit's own range.
    TextChange apply(const TextEdit& edit);

private:
    void stampFrom(qint64 line, qint64 version);

    TextBuffer buffer_;
    qint64 version_ = 0;
    // (first line, version): every line from that 0-based line on is at least at that version.
    std::vector<std::pair<qint64, qint64>> floors_;
    // 0-based line -> version of a single-line edit.
    std::map<qint64, qint64> stamps_;
};

} // namespace EditorEngine
