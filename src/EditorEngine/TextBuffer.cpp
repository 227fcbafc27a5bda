/*
 * Holds a text as a snapshot, a rope plus its line count, and converts between offsets and lines
 * by asking the rope where breaks end. Construction from text, edits and the UTF-8 decoder meet in
 * reset(), which installs a new snapshot while other copies of the buffer keep the old one. The
 * decoder cuts its input into slices, gathers the decoded chunks in a batch and hands them to a
 * rope builder, keeping a large text's units in chunk stores. Edits and searches rely on the
 * clamping done by the position queries.
 */
#include "EditorEngine/TextBuffer.h"

#include "Unicode/TextSearch.h"

#include <QStringDecoder>

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <mutex>

namespace EditorEngine {

struct TextBuffer::Snapshot {
    TextRope rope;
    qint64 lineCount = 1;
    // Guards text, which storage() fills through a pointer to const; both are mutable for that
    // reason. Buffers sharing the snapshot share the flag too, so one build serves them all.
    mutable std::once_flag built;
    mutable QString text;
};

namespace {

bool isBreakUnit(char16_t u)
{
    return u == u'\n' || u == u'\r';
}

} // namespace

TextBuffer::TextBuffer()
{
    // One snapshot serves all default-constructed buffers, so creating one allocates nothing after
    // the first.
    static const std::shared_ptr<const Snapshot> empty = [] {
        auto snapshot = std::make_shared<Snapshot>();
        // Marks the string as built, so storage() returns the empty text without running its
        // build.
        std::call_once(snapshot->built, [] { });
        return snapshot;
    }();
    snapshot_ = empty;
}

// Passing the string along lets storage() return it without a copy out of the rope; the view
// constructor below has no string to keep.
TextBuffer::TextBuffer(const QString& text) : TextBuffer(TextRope(u16(text)), FinalBreak::startsLine, &text) { }

TextBuffer::TextBuffer(QStringView text) : TextBuffer(TextRope(u16(text)), FinalBreak::startsLine) { }

TextBuffer::TextBuffer(TextRope rope, FinalBreak rule, const QString* knownText) : finalBreak_(rule)
{
    reset(std::move(rope));
    // Must follow reset(), which replaces the snapshot whose flag and text are set here.
    if (knownText)
        std::call_once(snapshot_->built, [&] { snapshot_->text = *knownText; });
}

// Reads finalBreak_, so the rule has to be set before the call. The snapshot is filled in
// completely before it is installed, and is shared as const from then on.
void TextBuffer::reset(TextRope rope)
{
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->rope = std::move(rope);
    const qint64 length = snapshot->rope.length();
    // For "a\n" the rope counts one break: that makes 2 lines under startsLine and 1 under
    // endsLastLine. An empty text has no last unit to look at and keeps its single line.
    const bool dropsFinalLine = finalBreak_ == FinalBreak::endsLastLine && length > 0 && isBreakUnit(snapshot->rope.unitAt(length - 1));
    snapshot->lineCount = snapshot->rope.breakCount() + 1 - (dropsFinalLine ? 1 : 0);
    snapshot_ = std::move(snapshot);
}

namespace {

// Widens the leading ASCII bytes into UTF-16 units, sixteen at a time; returns how many were
// widened: all of them, or a point before the first non-ASCII byte, which starts a character.
qsizetype widenAscii(QByteArrayView bytes, char16_t* out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        // The mask holds the top bit of each byte, so anything but 0 means a non-ASCII byte in
        // this block. The whole block is then left to the decoder, up to 15 leading ASCII bytes
        // included.
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        if (_mm_movemask_epi8(v) != 0)
            return i;
        // Interleaving with zero bytes makes each byte the low half of a little-endian unit: 0x41
        // becomes 0x0041.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(v, zero));
    }
#endif
    for (; i < n && p[i] < 0x80; ++i)
        out[i] = p[i];
    return i;
}

} // namespace

namespace {

// Texts of at least this many bytes keep their units in chunk stores.
constexpr qint64 storedTextBytes = 1 << 20;
// The first store's room in units; each next one has twice the room of the one before.
constexpr qint64 firstStoreUnits = 8 << 20;
// Chunks decoded before they are handed to the rope together.
constexpr std::size_t batchChunks = 64;

} // namespace

struct TextBuffer::Utf8Decoder::State {
    QStringDecoder decoder { QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom };
    TextRope::Builder builder;
    // Decoded chunks not yet in the rope, one after another, with where each ends; owned here, so
    // a decode cut off while filling them frees them. Reused: its pages stay touched.
    std::vector<char16_t> batch;
    std::vector<std::size_t> chunkEnds;
    // Units in use at the front of batch. The vector's own size is its room, which stays when this
    // returns to 0.
    std::size_t filled = 0;
    qint64 bytesSeen = 0;
    // Where a large text's chunks keep their units (a small one's chunks own theirs).
    std::shared_ptr<TextChunkStore> store;

    // Places the units in the current store or a newly made one; no value means the caller has to
    // keep them on the heap.
    std::optional<std::u16string_view> stored(std::u16string_view units)
    {
        // decode() adds a call's full size before decoding it, so 1 MiB passed in one call uses a
        // store from the first batch, while input fed in small steps starts on the heap.
        if (bytesSeen < storedTextBytes)
            return std::nullopt;
        if (store) {
            if (const auto placed = store->append(units))
                return placed;
            // The full store takes no more units, so its file is closed; its mapping stays
            // readable for the chunks already placed there.
            store->seal();
        }
        // With unitCount() at 8,380,000 and 20,000 units that no longer fit, the next store gets
        // room for 2 * 8,400,000 = 16,800,000. The outer max covers a batch larger than the first
        // store.
        const qint64 room = std::max(store ? 2 * (store->unitCount() + qint64(units.size())) : firstStoreUnits, qint64(units.size()));
        store = TextChunkStore::make(room);
        return store ? store->append(units) : std::nullopt;
    }

    // Hands the batch's chunks to the rope: in a store for a large text when one takes them, on
    // the heap otherwise.
    void flush()
    {
        const std::u16string_view decoded(batch.data(), filled);
        // The batch is placed as one run, so a chunk has the same start and length in placed as in
        // decoded.
        const std::optional<std::u16string_view> placed = filled > 0 ? stored(decoded) : std::nullopt;
        std::size_t start = 0;
        for (const std::size_t end : chunkEnds) {
            if (placed)
                builder.appendStoredChunk(decoded.substr(start, end - start), placed->substr(start, end - start), store);
            else
                builder.appendChunk(std::vector<char16_t>(batch.begin() + std::ptrdiff_t(start), batch.begin() + std::ptrdiff_t(end)));
            start = end;
        }
        chunkEnds.clear();
        filled = 0;
    }
};

TextBuffer::Utf8Decoder::Utf8Decoder() : state_(std::make_unique<State>()) { }

TextBuffer::Utf8Decoder::~Utf8Decoder() = default;

void TextBuffer::Utf8Decoder::decode(QByteArrayView utf8)
{
    // Each slice of at most one chunk's worth of bytes becomes one chunk: UTF-8 never gives more
    // UTF-16 units than bytes. Slices end on a character's first byte, so decoding them one by
    // one equals decoding the whole, and never between a CR and its LF.
    constexpr qsizetype sliceSize = TextRope::kMaxChunk;
    State& s = *state_;
    const qsizetype size = utf8.size();
    s.bytesSeen += size;
    qsizetype at = 0;
    while (at < size) {
        qsizetype end = std::min(size, at + sliceSize);
        // Steps back while the cut falls on a continuation byte (10xxxxxx). If it falls after the
        // second byte of F0 9F 98 80, two steps bring it to F0. Three steps suffice for any valid
        // character, and end > at + 1 keeps the slice from becoming empty, so the loop always
        // advances.
        for (int back = 0; back < 3 && end < size && end > at + 1 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80; ++back)
            --end;
        if (end < size && end > at + 1 && utf8[end - 1] == '\r' && utf8[end] == '\n')
            --end;
        const QByteArrayView slice = utf8.sliced(at, end - at);
        // Decoded straight into the batch: the ASCII start widened as it stands (nearly all of
        // source code), the rest through the decoder. An ASCII byte always ends a character, so
        // decoding the rest alone equals decoding the whole slice.
        const std::size_t room = s.filled + static_cast<std::size_t>(std::max(slice.size(), s.decoder.requiredSpace(slice.size())));
        // Has to come before out is taken, since growing the vector can move its units. Those
        // already in the batch are preserved.
        if (s.batch.size() < room)
            s.batch.resize(std::max(room, batchChunks * std::size_t(sliceSize)));
        char16_t* const out = s.batch.data() + s.filled;
        const qsizetype ascii = widenAscii(slice, out);
        std::size_t written = static_cast<std::size_t>(ascii);
        if (ascii < slice.size()) {
            QChar* const rest = reinterpret_cast<QChar*>(out + written);
            written += static_cast<std::size_t>(s.decoder.appendToBuffer(rest, slice.sliced(ascii)) - rest);
        }
        if (written > 0) {
            s.filled += written;
            s.chunkEnds.push_back(s.filled);
        }
        if (s.chunkEnds.size() >= batchChunks)
            s.flush();
        at = end;
    }
}

TextBuffer TextBuffer::Utf8Decoder::finish()
{
    // The order matters: flushing may still append to the store, which needs its file open, and
    // the builder must have every chunk before it finishes.
    state_->flush();
    if (state_->store)
        state_->store->seal();
    TextRope rope = state_->builder.finish();
    state_ = std::make_unique<State>();
    return TextBuffer(std::move(rope), FinalBreak::startsLine);
}

TextBuffer TextBuffer::Utf8Decoder::join(std::vector<TextBuffer> parts)
{
    TextRope rope;
    for (const TextBuffer& part : parts)
        rope = rope.followedBy(part.rope());
    return TextBuffer(std::move(rope), FinalBreak::startsLine);
}

TextBuffer TextBuffer::fromUtf8(QByteArrayView utf8)
{
    Utf8Decoder decoder;
    decoder.decode(utf8);
    return decoder.finish();
}

const TextRope& TextBuffer::rope() const
{
    return snapshot_->rope;
}

QString TextBuffer::storage() const
{
    const Snapshot& s = *snapshot_;
    // Threads asking at the same time wait for the one that builds, and later calls skip straight
    // to the finished string.
    std::call_once(s.built, [&] {
        QString text(s.rope.length(), Qt::Uninitialized);
        s.rope.copy(0, s.rope.length(), reinterpret_cast<char16_t*>(text.data()));
        s.text = std::move(text);
    });
    return s.text;
}

qint64 TextBuffer::utf16Length() const
{
    return snapshot_->rope.length();
}

qint64 TextBuffer::utf8Length() const
{
    return snapshot_->rope.utf8Length();
}

qint64 TextBuffer::lineCount() const
{
    return snapshot_->lineCount;
}

QList<qint64> TextBuffer::LineStartOffsets::toList() const
{
    QList<qint64> list;
    list.reserve(size());
    for (qint64 i = 0; i < size(); ++i)
        list.append((*this)[i]);
    return list;
}

QList<qint64> TextBuffer::LineContentLengths::toList() const
{
    QList<qint64> list;
    list.reserve(size());
    for (qint64 i = 0; i < size(); ++i)
        list.append((*this)[i]);
    return list;
}

// Line index i starts where the i-th break ends: in "ab\r\nc", index 1 starts at 4. Index 0 has no
// break before it.
qint64 TextBuffer::lineStartOffset(qint64 index) const
{
    index = std::clamp<qint64>(index, 0, lineCount() - 1);
    return index == 0 ? 0 : snapshot_->rope.breakEnd(index);
}

qint64 TextBuffer::lineContentLengthAt(qint64 index) const
{
    index = std::clamp<qint64>(index, 0, lineCount() - 1);
    const TextRope& rope = snapshot_->rope;
    const qint64 start = index == 0 ? 0 : rope.breakEnd(index);
    // The last line runs to the end of the text. Under endsLastLine that includes its break: "a\n"
    // is one line from 0 to 2, and the check below reduces its length to 1.
    const qint64 end = index + 1 < lineCount() ? rope.breakEnd(index + 1) : rope.length();
    qint64 length = end - start;
    if (length > 0) {
        const char16_t last = rope.unitAt(end - 1);
        // CR LF counts as one break of two units. The length test keeps the look at end - 2 from
        // reaching before the line's start.
        if (last == u'\n')
            length -= (length > 1 && rope.unitAt(end - 2) == u'\r') ? 2 : 1;
        else if (last == u'\r')
            length -= 1;
    }
    return length;
}

qint64 TextBuffer::lineIndex(qint64 offset) const
{
    // The min matters under endsLastLine: at offset 2 of "a\n" one break has ended, which would
    // give index 1, but the only line is 0.
    return std::min(snapshot_->rope.breaksEndingAtOrBefore(clampedOffset(offset)), lineCount() - 1);
}

qint64 TextBuffer::clampedOffset(qint64 offset) const
{
    return std::clamp<qint64>(offset, 0, utf16Length());
}

EditorPosition TextBuffer::lineColumn(qint64 offset) const
{
    const qint64 o = clampedOffset(offset);
    const qint64 index = lineIndex(o);
    return EditorPosition(index + 1, std::max<qint64>(1, o - lineStartOffset(index) + 1));
}

qint64 TextBuffer::offset(qint64 line, qint64 column) const
{
    const qint64 index = std::clamp<qint64>(line, 1, lineCount()) - 1;
    const qint64 col = std::max<qint64>(column, 1);
    return lineStartOffset(index) + std::min(col - 1, lineContentLengthAt(index));
}

EditorRange TextBuffer::range(qint64 location, qint64 length) const
{
    return EditorRange(lineColumn(location), lineColumn(location + std::max<qint64>(0, length)));
}

Utf16Range TextBuffer::utf16Range(const EditorRange& range) const
{
    const qint64 start = offset(range.start);
    const qint64 end = offset(range.end);
    // A range whose end comes before its start becomes an empty one at its start.
    return Utf16Range { start, std::max<qint64>(0, end - start) };
}

QString TextBuffer::text(const EditorRange& range) const
{
    const qint64 start = offset(range.start);
    const qint64 end = offset(range.end);
    const qint64 location = clampedOffset(start);
    return substring(location, std::min(utf16Length() - location, std::max<qint64>(0, end - start)));
}

QString TextBuffer::substring(qint64 location, qint64 length) const
{
    const qint64 loc = clampedOffset(location);
    const qint64 len = std::clamp<qint64>(length, 0, utf16Length() - loc);
    if (len == 0)
        return QString();
    const Snapshot& s = *snapshot_;
    QString out(len, Qt::Uninitialized);
    s.rope.copy(loc, len, reinterpret_cast<char16_t*>(out.data()));
    return out;
}

LineInfo TextBuffer::lineInfo(qint64 line) const
{
    const qint64 n = std::clamp<qint64>(line, 1, lineCount());
    const qint64 start = lineStartOffset(n - 1);
    const qint64 end = n < lineCount() ? lineStartOffset(n) : utf16Length();
    const qint64 content = lineContentLengthAt(n - 1);
    const qint64 full = std::max<qint64>(0, end - start);
    // For a line "ab\r\n" full is 4 and content 2; the difference tells that the line ends with a
    // break.
    return LineInfo(n, Utf16Range { start, full }, Utf16Range { start, content }, substring(start, content), content < full);
}

LineInfo TextBuffer::lineInfoContaining(qint64 offset) const
{
    return lineInfo(lineIndex(offset) + 1);
}

qint64 TextBuffer::lineContentLength(qint64 line) const
{
    return lineContentLengthAt(std::clamp<qint64>(line, 1, lineCount()) - 1);
}

char16_t TextBuffer::unitAt(qint64 offset) const
{
    return snapshot_->rope.unitAt(offset);
}

QList<EditorRange> TextBuffer::ranges(const QString& query, bool caseSensitive) const
{
    static const std::atomic<bool> never { false };
    return ranges(query, caseSensitive, never);
}

QList<EditorRange> TextBuffer::ranges(const QString& query, bool caseSensitive, const std::atomic<bool>& cancelled) const
{
    QList<EditorRange> result;
    if (query.isEmpty() || utf16Length() == 0)
        return result;
    using Comparison = Unicode::TextSearch::Comparison;
    Unicode::TextSearch search(u16(query), caseSensitive ? Comparison::exact : Comparison::ignoringCaseAndDiacritics);
    if (search.isEmpty())
        return result;
    // The search keeps its state between chunks, so the text is never joined into one string.
    // Cancellation is checked after each chunk; relaxed order is enough because the flag publishes
    // no other data.
    forEachChunk(0, utf16Length(), [&](std::u16string_view chunk, qint64) {
        search.feed(chunk);
        return !cancelled.load(std::memory_order_relaxed);
    });
    if (cancelled.load(std::memory_order_relaxed))
        return result;
    search.finish();
    result.reserve(static_cast<qsizetype>(search.matches().size()));
    for (const auto& match : search.matches()) {
        // Tested at the first match and then at every 4096th, as each match costs two line
        // lookups. Returning a new list drops the ranges converted so far.
        if ((result.size() & 0xfff) == 0 && cancelled.load(std::memory_order_relaxed))
            return {};
        result.append(EditorRange(lineColumn(match.start), lineColumn(match.start + match.length)));
    }
    return result;
}

QString TextBuffer::replace(qint64 location, qint64 length, QStringView replacement)
{
    const qint64 loc = clampedOffset(location);
    const qint64 len = std::clamp<qint64>(length, 0, utf16Length() - loc);
    QString replaced = substring(loc, len);
    // A replacement that changes nothing keeps the snapshot, so isSameSnapshot() still holds for
    // copies.
    if (len == 0 && replacement.isEmpty())
        return replaced;
    reset(snapshot_->rope.replaced(loc, len, u16(replacement)));
    return replaced;
}

TextChange TextBuffer::apply(const TextEdit& edit)
{
    // Both ends are resolved against the old text, and its length is taken before replace()
    // changes it. Replacing columns 2 to 3 of "abc" with "xy" removes 1 unit at offset 1 and
    // reports lengths 3 and 4.
    const qint64 start = offset(edit.range.start);
    const qint64 end = offset(edit.range.end);
    const qint64 before = utf16Length();
    const qint64 location = clampedOffset(start);
    const qint64 length = std::min(before - location, std::max<qint64>(0, end - start));
    QString replaced = replace(location, length, edit.replacement);
    return TextChange { edit.range, std::move(replaced), edit.replacement, before, utf16Length() };
}

std::pair<TextBuffer, TextChange> TextBuffer::applying(const TextEdit& edit) const
{
    TextBuffer copy = *this;
    TextChange change = copy.apply(edit);
    return { std::move(copy), std::move(change) };
}

TextBuffer TextBuffer::withFinalBreak(FinalBreak rule) const
{
    if (rule == finalBreak_)
        return *this;
    // The line count depends on the rule, so the copy needs a snapshot of its own over the same
    // rope. It starts without the built string, and the rule must be set before reset() reads it.
    TextBuffer copy;
    copy.finalBreak_ = rule;
    copy.byteOrderMark_ = byteOrderMark_;
    copy.reset(snapshot_->rope);
    return copy;
}

void TextBuffer::takeByteOrderMark()
{
    // Without a leading U+FEFF the flag stays as it was, so a mark set earlier is not cleared. Of
    // two leading ones, only the first is removed.
    if (utf16Length() == 0 || unitAt(0) != 0xFEFF)
        return;
    replace(0, 1, QStringView());
    byteOrderMark_ = true;
}

bool TextBuffer::operator==(const TextBuffer& other) const
{
    if (snapshot_ == other.snapshot_ && finalBreak_ == other.finalBreak_)
        return true;
    // The rules themselves are not compared, only their effect: "a" is equal under both, while
    // "a\n" has 2 lines under one and 1 under the other. The cheap line count goes first.
    return lineCount() == other.lineCount() && snapshot_->rope.contentEquals(other.snapshot_->rope);
}

} // namespace EditorEngine
