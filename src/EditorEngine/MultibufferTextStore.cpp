/*
 * Presents several separately stored texts as one, translating joined offsets and lines into an
 * excerpt and a place inside it. The joined text is not stored: rebuild works out where each
 * excerpt starts and the totals, and the lookups read those numbers. An edit therefore changes one
 * excerpt's document first, then rebuilds, and only then asks for positions. Empty excerpts take
 * up no characters, lines or separator.
 */
#include "EditorEngine/MultibufferTextStore.h"

#include <algorithm>

namespace EditorEngine {

MultibufferTextStore::MultibufferTextStore(const QList<std::pair<QString, QString>>& excerpts)
{
    for (const auto& [id, text] : excerpts)
        excerpts_.append(Excerpt { id, std::make_shared<EditorTextDocument>(text) });
    rebuild();
}

// An index out of range answers false, so callers need no bounds check of their own before asking.
bool MultibufferTextStore::isExcerptNonEmpty(qsizetype index) const
{
    return index >= 0 && index < excerpts_.size() && excerpts_[index].document->length() > 0;
}

// Empty excerpts after this one do not count: "a" followed only by empty excerpts has no separator
// behind it.
bool MultibufferTextStore::followedBySeparator(qsizetype index) const
{
    for (qsizetype j = index + 1; j < excerpts_.size(); ++j) {
        if (isExcerptNonEmpty(j))
            return true;
    }
    return false;
}

// The excerpt must not be empty, as its last character is read. "a\n" before "b" joins to
// "a\n\nb", with an empty line between; "a\r" before "b" joins to "a\r\nb", where CR and separator
// are one break and no empty line appears.
bool MultibufferTextStore::endsWithOpenLine(qsizetype index) const
{
    const EditorTextDocument& document = *excerpts_[index].document;
    const auto last = document.character(document.length() - 1);
    if (!last)
        return false;
    // A final CR pairs with the separator that follows it into one break.
    return *last == u'\n' || (*last == u'\r' && !followedBySeparator(index));
}

qint64 MultibufferTextStore::displayLineCount(qsizetype index) const
{
    if (!isExcerptNonEmpty(index))
        return 0;
    return excerpts_[index].document->lineCount() + (endsWithOpenLine(index) ? 1 : 0);
}

// The local offset is held within the excerpt, so the result never passes its end into the
// separator's far side.
qint64 MultibufferTextStore::globalOffset(qsizetype index, qint64 localOffset) const
{
    return charStarts_[index] + std::clamp<qint64>(localOffset, 0, length(index));
}

qint64 MultibufferTextStore::globalLine(qsizetype index, qint64 localLine) const
{
    return lineStarts_[index] + std::max<qint64>(localLine - 1, 0);
}

// Must run after each change to an excerpt's length or lines. For "ab", "" and "c" the character
// starts are 0, 2 and 3, the line starts 1, 2 and 2, and the totals 4 characters and 2 lines.
void MultibufferTextStore::rebuild()
{
    charStarts_ = QList<qint64>(excerpts_.size(), 0);
    lineStarts_ = QList<qint64>(excerpts_.size(), 1);
    qint64 c = 0;
    qint64 l = 1;
    bool placed = false;
    for (qsizetype i = 0; i < excerpts_.size(); ++i) {
        if (!isExcerptNonEmpty(i)) {
            charStarts_[i] = c;
            lineStarts_[i] = l;
            continue;
        }
        // The separator is counted just before the next non-empty excerpt, so none follows the
        // last one.
        if (placed)
            c += 1;
        charStarts_[i] = c;
        lineStarts_[i] = l;
        c += length(i);
        l += displayLineCount(i);
        placed = true;
    }
    totalLength_ = c;
    // By now l is the line after the last one used. With no text placed, the joined text still has
    // one empty line.
    totalLineCount_ = placed ? l - 1 : 1;
}

// Skips and separates excerpts by the same rule as rebuild; if the two differed, the stored starts
// would no longer match this text.
QString MultibufferTextStore::composedText() const
{
    QString out;
    out.reserve(totalLength_);
    bool placed = false;
    for (qsizetype i = 0; i < excerpts_.size(); ++i) {
        if (!isExcerptNonEmpty(i))
            continue;
        if (placed)
            out += u'\n';
        out += excerpts_[i].document->text();
        placed = true;
    }
    return out;
}

// The end is included, so the offset just before a separator belongs to the excerpt in front of
// it. For "ab" and "c", offset 2 is in the first and 3 in the second. None comes back only when
// every excerpt is empty.
std::optional<qsizetype> MultibufferTextStore::excerptIndex(qint64 offset) const
{
    const qint64 o = clampedOffset(offset);
    for (qsizetype i = 0; i < excerpts_.size(); ++i) {
        if (isExcerptNonEmpty(i) && charStarts_[i] <= o && o <= charStarts_[i] + length(i))
            return i;
    }
    return std::nullopt;
}

std::optional<MultibufferTextStore::Localized> MultibufferTextStore::localize(qint64 offset, qint64 length) const
{
    const auto index = excerptIndex(offset);
    if (!index)
        return std::nullopt;
    const qint64 local = offset - charStarts_[*index];
    const qint64 n = this->length(*index);
    // The length stops at the excerpt's end: for "ab" and "c", offset 1 with length 3 gives the
    // first excerpt, local offset 1, length 1.
    return Localized { *index, local, std::min(std::max<qint64>(n - local, 0), std::max<qint64>(length, 0)) };
}

std::optional<std::pair<qsizetype, qint64>> MultibufferTextStore::excerptLocation(qint64 line) const
{
    for (qsizetype i = 0; i < excerpts_.size(); ++i) {
        if (!isExcerptNonEmpty(i))
            continue;
        const qint64 s = lineStarts_[i];
        if (s <= line && line <= s + displayLineCount(i) - 1)
            return std::pair { i, line - s + 1 };
    }
    return std::nullopt;
}

QString MultibufferTextStore::lineText(qint64 line) const
{
    const auto location = excerptLocation(line);
    // A local line past the document's own count is the empty line after a final break. The
    // document has no such line, so it must not be asked for it.
    if (!location || location->second > excerpts_[location->first].document->lineCount())
        return QString();
    return excerpts_[location->first].document->lineText(location->second);
}

qint64 MultibufferTextStore::lineContentLength(qint64 line) const
{
    const auto location = excerptLocation(line);
    if (!location || location->second > excerpts_[location->first].document->lineCount())
        return 0;
    return excerpts_[location->first].document->lineContentLength(location->second);
}

LineInfo MultibufferTextStore::lineInfo(qint64 line) const
{
    const auto location = excerptLocation(line);
    if (!location)
        return LineInfo(std::max<qint64>(1, line), {}, {}, QString(), false);
    const auto [i, local] = *location;
    const EditorTextDocument& document = *excerpts_[i].document;
    const qint64 start = charStarts_[i];
    const bool separator = followedBySeparator(i);
    if (local > document.lineCount()) {
        // The empty line between the excerpt's final break and the separator (or the end).
        const qint64 at = start + document.length();
        return LineInfo(line, { at, separator ? 1 : 0 }, { at, 0 }, QString(), separator);
    }
    LineInfo info = document.lineInfo(local);
    info.number = line;
    info.range.location += start;
    info.contentRange.location += start;
    // This also covers a final CR: the document's line already includes the CR, and the added 1
    // takes in the LF that completes the pair. The content range keeps its length.
    if (local == document.lineCount() && separator && !endsWithOpenLine(i)) {
        // The separator ends the excerpt's last line.
        info.range.length += 1;
        info.hasLineEnding = true;
    }
    return info;
}

qint64 MultibufferTextStore::lineRevision(qint64) const
{
    return editVersion_;
}

EditorPosition MultibufferTextStore::position(qint64 offset) const
{
    const qint64 o = clampedOffset(offset);
    const auto index = excerptIndex(o);
    if (!index)
        return EditorPosition(std::max<qint64>(1, totalLineCount_), 1);
    const EditorTextDocument& document = *excerpts_[*index].document;
    const qint64 local = o - charStarts_[*index];
    if (local == document.length() && endsWithOpenLine(*index))
        return EditorPosition(lineStarts_[*index] + document.lineCount(), 1);
    const EditorPosition p = document.position(local);
    return EditorPosition(std::max<qint64>(1, lineStarts_[*index] + std::max<qint64>(p.line - 1, 0)), std::max<qint64>(1, p.column));
}

qint64 MultibufferTextStore::offset(qint64 line, qint64 column) const
{
    const auto location = excerptLocation(line);
    if (!location)
        return 0;
    const auto [i, local] = *location;
    const EditorTextDocument& document = *excerpts_[i].document;
    // The empty line has a single offset, the excerpt's end, whatever column is asked for.
    if (local > document.lineCount())
        return charStarts_[i] + document.length();
    return charStarts_[i] + document.offset(std::max<qint64>(1, local), std::max<qint64>(1, column));
}

qint64 MultibufferTextStore::clampedOffset(qint64 offset) const
{
    return std::clamp<qint64>(offset, 0, totalLength_);
}

std::optional<char16_t> MultibufferTextStore::character(qint64 offset) const
{
    const auto index = excerptIndex(offset);
    if (!index)
        return std::nullopt;
    const qint64 local = offset - charStarts_[*index];
    if (local < 0 || local >= length(*index))
        return std::nullopt;
    return excerpts_[*index].document->character(local);
}

QString MultibufferTextStore::substring(qint64 location, qint64 length) const
{
    const qint64 loc = clampedOffset(location);
    const qint64 len = std::min(totalLength_ - loc, std::max<qint64>(0, length));
    if (len == 0)
        return QString();
    // A range inside one excerpt is read from its document alone. One that crosses a separator
    // comes back shorter from localize, and the whole text is then composed to cut it out.
    const auto local = localize(loc, len);
    if (local && local->length == len)
        return excerpts_[local->excerpt].document->substring(local->offset, local->length);
    return composedText().mid(loc, len);
}

TextBuffer MultibufferTextStore::makeTextBuffer() const
{
    return TextBuffer(composedText());
}

TextChange MultibufferTextStore::replaceCharacters(qint64 location, qint64 length, const QString& replacement)
{
    const auto local = localize(location, length);
    // With no non-empty excerpt there is nowhere to put the text: the change is empty, both totals
    // are equal and the edit version stays as it was.
    if (!local) {
        charsRewrittenLastEdit_ = 0;
        const EditorPosition at = position(location);
        return TextChange { EditorRange(at, at), QString(), QString(), totalLength_, totalLength_ };
    }
    // Taken before the edit, since rebuild overwrites the total. The totals can differ by more
    // than the edited characters: deleting "c" from "ab" and "c" goes from 4 to 2, because the
    // separator goes with it.
    const qint64 oldTotal = totalLength_;
    EditorTextDocument& document = *excerpts_[local->excerpt].document;
    const TextChange change = document.replaceCharacters(local->offset, local->length, replacement);
    charsRewrittenLastEdit_ = document.length();
    ++editVersion_;
    // Has to come before the position calls below, which read the starts and totals it renews.
    rebuild();
    return TextChange { EditorRange(position(location), position(location + replacement.size())), change.replacedText, change.insertedText, oldTotal,
        totalLength_ };
}

} // namespace EditorEngine
