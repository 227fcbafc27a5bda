#pragma once

#include "EditorEngine/TextRope.h"

#include "EditorDomain/EditorRange.h"
#include "EditorDomain/LineInfo.h"
#include "EditorDomain/TextChange.h"
#include "EditorDomain/TextEdit.h"
#include "EditorDomain/Utf16Range.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace EditorEngine {

using EditorDomain::EditorPosition;
using EditorDomain::EditorRange;
using EditorDomain::LineInfo;
using EditorDomain::TextChange;
using EditorDomain::TextEdit;
using EditorDomain::Utf16Range;

// A text snapshot with its line index, held by value: copying one is O(1) and snapshots share
// their storage, so a snapshot can be handed to background work at every keystroke. Offsets and
// lengths count UTF-16 units; lines and columns are 1-based. A line break is an LF, a CR, or a CR
// followed by an LF (one break). Every query clamps its arguments and never fails.
//
// Line lookups are O(log n): the line tables are views computed from the storage tree, and the
// whole text as one string (`storage()`) is built only when asked for, at most once per snapshot.
class TextBuffer {
public:
    // The empty text: one empty line.
    TextBuffer();
    explicit TextBuffer(const QString& text);
    explicit TextBuffer(QStringView text);
    // Decodes UTF-8 (a byte-order mark kept as U+FEFF, malformed bytes as U+FFFD) straight into
    // the storage tree, without an intermediate string.
    static TextBuffer fromUtf8(QByteArrayView utf8);

    // Whether the file the text belongs to starts with a byte-order mark. The mark is how the
    // file is encoded, not text: it has no offset, line 1's columns do not count it, and it is
    // written back before the text. Edits and copies keep it.
    bool hasByteOrderMark() const { return byteOrderMark_; }
    void setByteOrderMark(bool mark) { byteOrderMark_ = mark; }
    // A leading U+FEFF (what a decoder makes of a file's mark) moved out of the text into the mark.
    void takeByteOrderMark();

    // `fromUtf8` in steps, holding everything it builds in itself: a decode cut off in the middle
    // (a mapped file that shrank under it) leaves nothing behind once the decoder is destroyed.
    // Its frames keep no storage of their own, so unwinding past them loses nothing.
    class Utf8Decoder {
    public:
        Utf8Decoder();
        ~Utf8Decoder();
        Utf8Decoder(const Utf8Decoder&) = delete;
        Utf8Decoder& operator=(const Utf8Decoder&) = delete;

        // Decodes the next bytes; each call ends on a whole character of its own.
        void decode(QByteArrayView utf8);
        // The text decoded so far; the decoder is empty afterwards.
        TextBuffer finish();
        // The texts that decoders made of consecutive parts of one input, as one text. Each part
        // but the last must end on a line feed.
        static TextBuffer join(std::vector<TextBuffer> parts);

    private:
        struct State;
        std::unique_ptr<State> state_;
    };

    // Where a final line break ends: a text ending with a break has an empty last line after it
    // (the snapshot rule), or that break ends the last line (the rule of editable documents,
    // whose snapshots keep it).
    enum class FinalBreak { startsLine, endsLastLine };
    FinalBreak finalBreak() const { return finalBreak_; }

    // The whole text; built on first use and kept with the snapshot.
    QString storage() const;
    qint64 utf16Length() const;
    // The size of the text in UTF-8, counted in the tree (lone surrogates as 3 bytes).
    qint64 utf8Length() const;
    qint64 lineCount() const;

    // The line tables as views; element i belongs to line i + 1.
    class LineStartOffsets {
    public:
        qint64 size() const { return buffer_->lineCount(); }
        qint64 operator[](qint64 index) const { return buffer_->lineStartOffset(index); }
        qint64 back() const { return (*this)[size() - 1]; }
        QList<qint64> toList() const;

    private:
        friend class TextBuffer;
        explicit LineStartOffsets(const TextBuffer* buffer) : buffer_(buffer) { }
        const TextBuffer* buffer_;
    };
    class LineContentLengths {
    public:
        qint64 size() const { return buffer_->lineCount(); }
        qint64 operator[](qint64 index) const { return buffer_->lineContentLengthAt(index); }
        QList<qint64> toList() const;

    private:
        friend class TextBuffer;
        explicit LineContentLengths(const TextBuffer* buffer) : buffer_(buffer) { }
        const TextBuffer* buffer_;
    };
    // The views read this buffer: keep it alive while using them.
    LineStartOffsets lineStartOffsets() const { return LineStartOffsets(this); }
    LineContentLengths lineContentLengths() const { return LineContentLengths(this); }

    // 0-based table access, the index clamped to the lines.
    qint64 lineStartOffset(qint64 index) const;
    qint64 lineContentLengthAt(qint64 index) const;
    // The 0-based line holding an offset (clamped).
    qint64 lineIndex(qint64 offset) const;

    qint64 clampedOffset(qint64 offset) const;
    EditorPosition lineColumn(qint64 offset) const;
    qint64 offset(qint64 line, qint64 column) const;
    qint64 offset(const EditorPosition& position) const { return offset(position.line, position.column); }
    EditorRange range(qint64 location, qint64 length) const;
    Utf16Range utf16Range(const EditorRange& range) const;
    QString text(const EditorRange& range) const;
    // The text of a range clamped into the buffer.
    QString substring(qint64 location, qint64 length) const;
    LineInfo lineInfo(qint64 line) const;
    LineInfo lineInfoContaining(qint64 offset) const;
    // The content length of a 1-based line (clamped).
    qint64 lineContentLength(qint64 line) const;
    // The unit at an offset; 0 outside the text.
    char16_t unitAt(qint64 offset) const;

    // Every non-overlapping occurrence in text order; literal, and unless case-sensitive also
    // ignoring case and diacritics. An empty query finds nothing.
    QList<EditorRange> ranges(const QString& query, bool caseSensitive) const;
    // The same, given up (nothing found) once `cancelled` is set: a search of a big text on a
    // worker, overtaken by a newer query.
    QList<EditorRange> ranges(const QString& query, bool caseSensitive, const std::atomic<bool>& cancelled) const;

    // Applies a line and column edit in place and describes it; the change's range is the edit's
    // own range as given.
    TextChange apply(const TextEdit& edit);
    std::pair<TextBuffer, TextChange> applying(const TextEdit& edit) const;

    // Replaces a UTF-16 range (clamped) in place; returns the replaced text. The building block of
    // the documents and sessions, which work in offsets.
    QString replace(qint64 location, qint64 length, QStringView replacement);

    // The same text with the other final-break rule.
    TextBuffer withFinalBreak(FinalBreak rule) const;

    // Calls f(chunk, start) for the stored pieces covering a range, in order; f returns false to stop.
    template <typename F>
    void forEachChunk(qint64 from, qint64 to, F&& f) const
    {
        rope().forEachChunk(from, to, std::forward<F>(f));
    }

    // True when both are the same snapshot (a copy, unchanged since): a quick equality.
    bool isSameSnapshot(const TextBuffer& other) const { return snapshot_ == other.snapshot_; }
    // The snapshot without keeping it alive: what a cache of values derived from one text holds.
    std::weak_ptr<const void> snapshotIdentity() const { return snapshot_; }
    bool isSnapshot(const std::weak_ptr<const void>& identity) const
    {
        return !identity.expired() && !identity.owner_before(snapshot_) && !snapshot_.owner_before(identity);
    }
    // Bytes held by the storage tree, for measurement.
    qint64 storageFootprint() const { return rope().footprint(); }

    // Equal texts with equal line tables (the byte-order mark is not compared).
    bool operator==(const TextBuffer& other) const;
    // Equal texts, written as the same bytes: the byte-order marks are equal too.
    bool isSameFileContent(const TextBuffer& other) const { return byteOrderMark_ == other.byteOrderMark_ && *this == other; }

private:
    struct Snapshot;
    const TextRope& rope() const;
    TextBuffer(TextRope rope, FinalBreak rule, const QString* knownText = nullptr);
    void reset(TextRope rope);
    bool endsWithBreak() const;

    std::shared_ptr<const Snapshot> snapshot_;
    FinalBreak finalBreak_ = FinalBreak::startsLine;
    bool byteOrderMark_ = false;
};

// UTF-16 views for the ICU helpers.
inline std::u16string_view u16(QStringView text)
{
    return std::u16string_view(text.utf16(), static_cast<std::size_t>(text.size()));
}

} // namespace EditorEngine
