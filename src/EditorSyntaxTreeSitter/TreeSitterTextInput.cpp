/*
 * Presents text snapshots to tree-sitter and describes how one snapshot differs from another.
 * While a parse runs, tree-sitter pulls the text through a read callback, one stored chunk at a
 * time. For an incremental parse, the common start and end of the old and new text are measured
 * first, and what lies between them becomes the edit. Offsets stay in UTF-16 units throughout and
 * are doubled into bytes only where they are handed over. Each text's lone-CR flag has to be known
 * before points are computed, since it selects how rows are counted.
 */
#include "EditorSyntaxTreeSitter/TreeSitterTextInput.h"

#include <algorithm>
#include <vector>

namespace EditorSyntaxTreeSitter {

using EditorEngine::TextBuffer;

namespace {

// The views point into the snapshot's storage, so the list is usable only while `text` lives.
std::vector<std::u16string_view> chunksOf(const TextBuffer& text)
{
    std::vector<std::u16string_view> chunks;
    text.forEachChunk(0, text.utf16Length(), [&](std::u16string_view chunk, qint64) {
        chunks.push_back(chunk);
        return true;
    });
    return chunks;
}

// The same stored chunk: both snapshots share the node, so its units are equal.
bool sameChunk(std::u16string_view a, std::u16string_view b)
{
    // Equal text stored at two addresses gives false here; the caller then compares it unit by
    // unit.
    return a.data() == b.data() && a.size() == b.size();
}

const char* readChunk(void* payload, uint32_t byteIndex, TSPoint, uint32_t* bytesRead)
{
    const auto* text = static_cast<const TextBuffer*>(payload);
    // Two bytes make a unit: byte 10 is unit 5.
    const qint64 unit = byteIndex / 2;
    const char* data = "";
    *bytesRead = 0;
    // Zero bytes read is how tree-sitter learns that the text has ended.
    if (unit >= text->utf16Length())
        return data;
    text->forEachChunk(unit, text->utf16Length(), [&](std::u16string_view chunk, qint64) {
        data = reinterpret_cast<const char*>(chunk.data());
        *bytesRead = static_cast<uint32_t>(chunk.size() * sizeof(char16_t));
        // One chunk answers one call; tree-sitter asks again with the byte index that follows it.
        return false;
    });
    return data;
}

} // namespace

TSInput TreeSitterTextInput::input(const TextBuffer& text)
{
    // The payload field is a plain void pointer, hence the cast; `readChunk` turns it back into a
    // const buffer and only reads.
    return TSInput { const_cast<TextBuffer*>(&text), readChunk, TSInputEncodingUTF16 };
}

bool TreeSitterTextInput::hasLoneCarriageReturn(const TextBuffer& text, qint64 from, qint64 to)
{
    const qint64 length = text.utf16Length();
    from = std::clamp<qint64>(from, 0, length);
    // With `from` as the lower bound, a reversed range becomes empty and finds nothing.
    to = std::clamp<qint64>(to, from, length);
    bool found = false;
    text.forEachChunk(from, to, [&](std::u16string_view chunk, qint64 start) {
        for (size_t i = 0; i < chunk.size() && !found; ++i) {
            if (chunk[i] != u'\r')
                continue;
            const qint64 next = start + static_cast<qint64>(i) + 1;
            // A CR that ends its chunk is judged by the next unit of the whole text, even one
            // beyond `to`, so a CRLF split by a chunk or range border is not taken for a lone CR.
            // A CR at the very end of the text has no successor and counts as lone.
            const char16_t after = i + 1 < chunk.size() ? chunk[i + 1] : (next < length ? text.unitAt(next) : u'\0');
            found = after != u'\n';
        }
        return !found;
    });
    return found;
}

TSPoint TreeSitterTextInput::point(const TextBuffer& text, qint64 offset, bool loneCarriageReturns)
{
    offset = text.clampedOffset(offset);
    qint64 row = 0;
    qint64 column = 0;
    if (!loneCarriageReturns) {
        // Every break ends with a line feed: the line index counts them.
        if (offset > 0 && text.unitAt(offset - 1) == u'\n') {
            // An offset just after a line feed is column 0 of the next row: in "ab\ncd", offset 3
            // follows the feed at 2 on row 0, giving row 1.
            row = text.lineIndex(offset - 1) + 1;
        } else {
            row = text.lineIndex(offset);
            column = offset - text.lineStartOffset(row);
        }
    } else {
        // The line index would count the lone CRs too, so line feeds are counted from the start of
        // the text. In "a\rb\nc", offset 5 has one feed before it, at 3: the row is 1 and the
        // column 5 - 4 = 1, which is 2 in bytes.
        qint64 lineStart = 0;
        text.forEachChunk(0, offset, [&](std::u16string_view chunk, qint64 start) {
            for (size_t i = 0; i < chunk.size(); ++i) {
                if (chunk[i] == u'\n') {
                    ++row;
                    lineStart = start + static_cast<qint64>(i) + 1;
                }
            }
            return true;
        });
        column = offset - lineStart;
    }
    return TSPoint { static_cast<uint32_t>(row), static_cast<uint32_t>(column * 2) };
}

// How many units two chunk sequences share from their starts (or, `fromEnd`, from their ends), at
// most `limit`: chunks both hold at the same place are skipped whole, the rest compared by unit.
template <bool fromEnd>
qint64 commonRun(const std::vector<std::u16string_view>& a, const std::vector<std::u16string_view>& b, qint64 limit)
{
    const auto chunk = [](const std::vector<std::u16string_view>& chunks, size_t index) {
        return chunks[fromEnd ? chunks.size() - 1 - index : index];
    };
    const auto unit = [](std::u16string_view chunk, size_t index) { return chunk[fromEnd ? chunk.size() - 1 - index : index]; };
    qint64 run = 0;
    size_t i = 0, j = 0, ai = 0, bj = 0; // chunk indexes, and units used of the current chunks
    while (run < limit) {
        // Both indexes are in range here: `run` units are used on each side, and `limit` is at
        // most the shorter length.
        const std::u16string_view ca = chunk(a, i), cb = chunk(b, j);
        // Skipping whole needs both sides at a chunk start and the chunk within the limit;
        // otherwise its units are compared.
        if (ai == 0 && bj == 0 && sameChunk(ca, cb) && run + static_cast<qint64>(ca.size()) <= limit) {
            run += static_cast<qint64>(ca.size());
            ++i, ++j;
            continue;
        }
        // The step ends at the nearest chunk border or the limit. For "abc","de" against
        // "ab","cdx" with limit 5, the steps are 2, 1 and 2 units; the last matches only "d", so
        // the run is 4.
        const size_t n = std::min({ ca.size() - ai, cb.size() - bj, static_cast<size_t>(limit - run) });
        size_t same = 0;
        while (same < n && unit(ca, ai + same) == unit(cb, bj + same))
            ++same;
        run += static_cast<qint64>(same);
        if (same < n)
            break;
        ai += n, bj += n;
        if (ai == ca.size())
            ++i, ai = 0;
        if (bj == cb.size())
            ++j, bj = 0;
    }
    return run;
}

TreeSitterTextInput::CommonEnds TreeSitterTextInput::commonEnds(const TextBuffer& oldText, const TextBuffer& newText)
{
    const std::vector<std::u16string_view> a = chunksOf(oldText);
    const std::vector<std::u16string_view> b = chunksOf(newText);
    const qint64 shorter = std::min(oldText.utf16Length(), newText.utf16Length());
    const qint64 prefix = commonRun<false>(a, b, shorter);
    // The suffix may use only what the prefix left. From "aa" to "aaa" the prefix is 2 and the
    // suffix 0, an insertion at the end, not two overlapping matches.
    return CommonEnds { prefix, commonRun<true>(a, b, shorter - prefix) };
}

std::optional<TSInputEdit> TreeSitterTextInput::edit(const TextBuffer& oldText, bool oldLoneCarriageReturns, const TextBuffer& newText,
    bool newLoneCarriageReturns, CommonEnds ends)
{
    const qint64 oldLength = oldText.utf16Length();
    const qint64 newLength = newText.utf16Length();
    if (oldLength == newLength && ends.prefix == oldLength)
        return std::nullopt;
    const qint64 oldEnd = oldLength - ends.suffix;
    const qint64 newEnd = newLength - ends.suffix;
    // From "abcd" to "abXd" the prefix is 2 and the suffix 1, so the edit starts at byte 4 and
    // both ends are at byte 6. The start point can come from either text, as they agree up to
    // there.
    return TSInputEdit {
        static_cast<uint32_t>(ends.prefix * 2),
        static_cast<uint32_t>(oldEnd * 2),
        static_cast<uint32_t>(newEnd * 2),
        point(oldText, ends.prefix, oldLoneCarriageReturns),
        point(oldText, oldEnd, oldLoneCarriageReturns),
        point(newText, newEnd, newLoneCarriageReturns),
    };
}

} // namespace EditorSyntaxTreeSitter
