/*
 * Keeps one text in a buffer with its line index and records at which version lines last changed.
 * Queries forward to the buffer, while edits go through replaceCharacters, which apply also uses
 * after turning lines and columns into offsets. An edit raises version_ by one and stamps either
 * its own line or a whole tail of lines. lineRevision combines both kinds of stamp, so a caller
 * can compare revisions to find lines that need work again.
 */
#include "EditorEngine/EditorTextDocument.h"

#include <algorithm>

namespace EditorEngine {

namespace {

bool holdsNewline(QStringView text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

} // namespace

EditorTextDocument::EditorTextDocument(const QString& text) : buffer_(TextBuffer(text).withFinalBreak(TextBuffer::FinalBreak::endsLastLine)) { }

EditorTextDocument::EditorTextDocument(const TextBuffer& buffer, TextBuffer::FinalBreak finalBreak) : buffer_(buffer.withFinalBreak(finalBreak)) { }

qint64 EditorTextDocument::length() const
{
    return buffer_.utf16Length();
}

qint64 EditorTextDocument::lineCount() const
{
    return buffer_.lineCount();
}

QString EditorTextDocument::text() const
{
    return buffer_.storage();
}

QString EditorTextDocument::lineText(qint64 line) const
{
    const qint64 index = std::clamp<qint64>(line, 1, lineCount()) - 1;
    return buffer_.substring(buffer_.lineStartOffset(index), buffer_.lineContentLengthAt(index));
}

qint64 EditorTextDocument::lineContentLength(qint64 line) const
{
    return buffer_.lineContentLength(line);
}

LineInfo EditorTextDocument::lineInfo(qint64 line) const
{
    return buffer_.lineInfo(line);
}

// The last floor starting at or before the line holds the highest version among the floors
// covering it, since versions only grow. With floors (0, 2) and (5, 4) and a stamp 7 on index 6,
// index 6 gives 7, index 8 gives 4 and index 3 gives 2. A line without floor or stamp gives 0.
qint64 EditorTextDocument::lineRevision(qint64 line) const
{
    const qint64 index = std::clamp<qint64>(line, 1, lineCount()) - 1;
    qint64 revision = 0;
    auto floor = std::upper_bound(floors_.begin(), floors_.end(), index, [](qint64 i, const auto& f) { return i < f.first; });
    if (floor != floors_.begin())
        revision = std::prev(floor)->second;
    if (auto stamp = stamps_.find(index); stamp != stamps_.end())
        revision = std::max(revision, stamp->second);
    return revision;
}

EditorPosition EditorTextDocument::position(qint64 offset) const
{
    return buffer_.lineColumn(offset);
}

qint64 EditorTextDocument::offset(qint64 line, qint64 column) const
{
    return buffer_.offset(line, column);
}

qint64 EditorTextDocument::clampedOffset(qint64 offset) const
{
    return buffer_.clampedOffset(offset);
}

// Yields one UTF-16 unit, so a character outside the BMP takes two calls. The offset just past the
// end has no unit and gives nullopt.
std::optional<char16_t> EditorTextDocument::character(qint64 offset) const
{
    if (offset < 0 || offset >= length())
        return std::nullopt;
    return buffer_.unitAt(offset);
}

QString EditorTextDocument::substring(qint64 location, qint64 length) const
{
    return buffer_.substring(location, length);
}

TextBuffer EditorTextDocument::makeTextBuffer() const
{
    return buffer_;
}

void EditorTextDocument::stampFrom(qint64 line, qint64 version)
{
    // Floors from this line on are superseded by the newer version. Dropping them keeps floors_
    // sorted by line, which the binary search in lineRevision needs. Later stamps go too, as their
    // line indexes may have shifted.
    while (!floors_.empty() && floors_.back().first >= line)
        floors_.pop_back();
    floors_.emplace_back(line, version);
    stamps_.erase(stamps_.lower_bound(line), stamps_.end());
}

TextChange EditorTextDocument::replaceCharacters(qint64 location, qint64 length, const QString& replacement)
{
    const qint64 oldLength = this->length();
    // In a text of 10 units, location 8 with length 5 becomes 8 and 2. A negative length becomes
    // 0, a pure insertion.
    const qint64 loc = std::clamp<qint64>(location, 0, oldLength);
    const qint64 len = std::min(oldLength - loc, std::max<qint64>(0, length));
    // Range and line indexes must be taken before the buffer changes, because they describe the
    // old text.
    const EditorRange range(position(loc), position(loc + len));
    const qint64 startLine = buffer_.lineIndex(loc);
    // Typing LF right after a lone CR turns the two into one break, which changes the previous
    // line, so stamping starts at the line of the unit before.
    const qint64 lineBefore = buffer_.lineIndex(std::max<qint64>(loc - 1, 0));
    // Removing or inserting units between a CR and its LF re-pairs breaks without either text
    // holding one.
    const bool betweenPair = loc > 0 && loc + len < oldLength && buffer_.unitAt(loc - 1) == u'\r' && buffer_.unitAt(loc + len) == u'\n';
    // When a final break ends the last line, "a\n" is one line, and appending "b" makes a second
    // although "b" holds no break. Edits on the last line therefore stamp a tail.
    const bool lastLine = startLine >= lineCount() - 1;

    QString replaced = buffer_.replace(loc, len, replacement);
    const qint64 newVersion = version_ + 1;
    if (!holdsNewline(replacement) && !holdsNewline(replaced) && !lastLine && !betweenPair)
        stamps_[startLine] = newVersion;
    else
        stampFrom(lineBefore, newVersion);
    version_ = newVersion;
    return TextChange { range, std::move(replaced), replacement, oldLength, this->length() };
}

EditorRange EditorTextDocument::range(qint64 location, qint64 length) const
{
    return EditorRange(position(location), position(location + std::max<qint64>(0, length)));
}

Utf16Range EditorTextDocument::utf16Range(const EditorRange& range) const
{
    return buffer_.utf16Range(range);
}

TextChange EditorTextDocument::apply(const TextEdit& edit)
{
    const qint64 start = offset(edit.range.start.line, edit.range.start.column);
    const qint64 end = offset(edit.range.end.line, edit.range.end.column);
    // An end before the start gives length 0, so the replacement is inserted at the start.
    TextChange change = replaceCharacters(start, std::max<qint64>(0, end - start), edit.replacement);
    change.range = edit.range;
    return change;
}

} // namespace EditorEngine
