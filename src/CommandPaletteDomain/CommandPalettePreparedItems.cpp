#include "CommandPaletteDomain/CommandPalettePreparedItems.h"

#include "FileSystemDomain/NaturalOrder.h"
#include "Unicode/CharacterProperties.h"
#include "Unicode/Graphemes.h"
#include "Unicode/Normalization.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <numeric>
#include <span>
#include <type_traits>

namespace CommandPaletteDomain {

namespace {

std::u16string_view view(QStringView text) { return { reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()) }; }

constexpr quint64 maskBit(char16_t u)
{
    int bit;
    if (u >= u'a' && u <= u'z')
        bit = u - u'a';
    else if (u >= u'0' && u <= u'9')
        bit = 26 + (u - u'0');
    else
        bit = 36 + u % 28;
    return quint64(1) << bit;
}

// Latin-1 lower-cases by a fixed offset (A-Z, and U+00C0-U+00DE but the multiplication sign);
// the other Latin-1 characters are their own lower case.
constexpr char16_t lowerLatin1(char16_t u)
{
    return (u >= u'A' && u <= u'Z') || (u >= 0xc0 && u <= 0xde && u != 0xd7) ? char16_t(u + 32) : u;
}

constexpr auto latin1Lower = [] {
    std::array<char16_t, 256> lower {};
    for (char16_t u = 0; u < 256; ++u)
        lower[u] = lowerLatin1(u);
    return lower;
}();

constexpr auto latin1MaskBits = [] {
    std::array<quint64, 256> bits {};
    for (char16_t u = 0; u < 256; ++u)
        bits[u] = maskBit(lowerLatin1(u));
    return bits;
}();

// Most texts fold unit by unit: Latin-1 by a table without the Unicode library (nothing below
// U+0300 composes, and only CR LF joins there), and many other scripts' letters by the library's
// table of units that lower-case, compose and stand as clusters alone. Appends the folded text,
// one cluster per code unit, and returns true, or leaves `out` as it was.
bool appendFoldedByUnit(QStringView text, std::u16string& out, quint64& mask)
{
    const char16_t* const units = reinterpret_cast<const char16_t*>(text.utf16());
    const size_t length = size_t(text.size());
    const size_t start = out.size();
    bool folded = true;
    // The room is written here, not cleared first; on failure it is given back.
    out.resize_and_overwrite(start + length, [&](char16_t* buffer, size_t) {
        char16_t* const into = buffer + start;
        quint64 bits = 0;
        for (size_t i = 0; i < length; ++i) {
            const char16_t u = units[i];
            if (u < 0x100) {
                if (u == u'\r' && i + 1 < length && units[i + 1] == u'\n') {
                    folded = false;
                    return start;
                }
                into[i] = latin1Lower[u];
                bits |= latin1MaskBits[u];
            } else {
                const char16_t lower = Unicode::standaloneLower(u);
                if (!lower) {
                    folded = false;
                    return start;
                }
                into[i] = lower;
                bits |= maskBit(lower);
            }
        }
        mask = bits;
        return start + length;
    });
    return folded;
}

// Appends one entry's texts to the batch, in the order they are searched.
void prepareEntry(const CommandPaletteItem& item, CommandPalettePreparedItems::Batch& batch, CommandPalettePreparedItems::Entry& entry)
{
    entry.firstText = qint32(batch.texts.size());
    entry.kind = item.kind;
    entry.mask = 0;
    const auto add = [&](const QString& text) {
        CommandPalettePreparedItems::Text prepared;
        prepared.begin = qint32(batch.text.size());
        if (appendFoldedByUnit(text, batch.text, prepared.mask)) {
            prepared.length = qint32(batch.text.size()) - prepared.begin;
            prepared.clusters = prepared.length;
        } else {
            const std::u16string folded = CommandPalettePreparedItems::foldedText(text);
            prepared.length = qint32(folded.size());
            prepared.mask = CommandPalettePreparedItems::maskOf(folded);
            if (auto boundaries = CommandPalettePreparedItems::clusterBoundaries(folded)) {
                prepared.boundaries = qint32(batch.boundaries.size());
                prepared.clusters = qint32(boundaries->size()) - 1;
                batch.boundaries.insert(batch.boundaries.end(), boundaries->begin(), boundaries->end());
            } else {
                prepared.clusters = prepared.length;
            }
            batch.text.append(folded);
        }
        batch.texts.push_back(prepared);
        entry.mask |= prepared.mask;
    };
    add(item.title);
    if (item.subtitle)
        add(*item.subtitle);
    if (item.detail)
        add(*item.detail);
    for (const QString& keyword : item.keywords)
        add(keyword);
    entry.textCount = qint32(batch.texts.size()) - entry.firstText;
}

// Whether a title with a whole key orders only by that key: ASCII alone, and no run of digits
// that starts with a zero and goes on.
bool ordersByKey(QStringView text)
{
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() >= 0x80)
            return false;
        if (text[i] == u'0' && i + 1 < text.size() && digit(text[i + 1]) && (i == 0 || !digit(text[i - 1])))
            return false;
    }
    return true;
}

// Runs job(0) ... job(count - 1) with the runner, or here one after the other.
void runAll(const CommandPalettePreparedItems::ParallelRunner& runner, qsizetype count, const std::function<void(qsizetype)>& job)
{
    if (runner) {
        runner(count, job);
        return;
    }
    for (qsizetype index = 0; index < count; ++index)
        job(index);
}

} // namespace

std::u16string CommandPalettePreparedItems::foldedText(QStringView text)
{
    return Unicode::toNFC(Unicode::toLower(view(text)));
}

quint64 CommandPalettePreparedItems::maskOf(std::u16string_view text)
{
    quint64 mask = 0;
    for (char16_t u : text)
        mask |= maskBit(u);
    return mask;
}

std::optional<std::vector<qint32>> CommandPalettePreparedItems::clusterBoundaries(std::u16string_view text)
{
    // Below U+0300 nothing extends a cluster; only CR LF joins two code units there.
    bool simple = true;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= 0x300 || (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')) {
            simple = false;
            break;
        }
    }
    if (simple)
        return std::nullopt;
    const std::vector<std::int32_t> found = Unicode::Graphemes::boundaries(text);
    return std::vector<qint32>(found.begin(), found.end());
}

CommandPalettePreparedItems::CommandPalettePreparedItems(QList<CommandPaletteItem> items)
{
    *this = CommandPalettePreparedItems().appending(std::move(items));
}

int CommandPalettePreparedItems::compareTitles(const TitleKey& a, const TitleKey& b, const QString& titleA, const QString& titleB)
{
    const qint32 common = std::min(a.length, b.length);
    // Most pairs part within their first eight bytes.
    if (a.head != b.head && std::countl_zero(a.head ^ b.head) / 8 < common)
        return a.head < b.head ? -1 : 1;
    if (const int bytes = std::memcmp(a.bytes, b.bytes, size_t(common)))
        return bytes;
    // A whole key that is the start of a longer one sorts first.
    if (a.complete && a.length < b.length)
        return -1;
    if (b.complete && b.length < a.length)
        return 1;
    if (a.complete && b.complete) {
        if ((a.plain && b.plain) || titleA == titleB)
            return 0;
        // Apart by accents or leading zeros, perhaps.
        return FileSystemDomain::NaturalOrder::compare(titleA, titleB);
    }
    if (a.full && b.full)
        return a.full->compare(*b.full);
    return FileSystemDomain::NaturalOrder::compare(titleA, titleB);
}

namespace {

// A title's first sixteen key bytes beside its index, so that a sort mostly compares in place.
// Left unwritten when made: every field is set before it is read.
struct TitleRecord {
    quint64 high;
    quint64 low;
    qint32 item;
    // The key's length, 255 for any longer.
    quint8 length;
};

// Makes elements without writing them where their type allows, so that a large buffer is first
// touched by the threads that fill it rather than all by the one that makes it.
template <typename T>
struct LeftUnwritten : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = LeftUnwritten<U>;
    };
    template <typename U>
    void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};
template <typename T>
using UnwrittenVector = std::vector<T, LeftUnwritten<T>>;

// Whether the records' bytes tell their order: they part within both keys. Negative, positive, or
// zero when the whole keys must decide.
int comparePrefixes(const TitleRecord& a, const TitleRecord& b)
{
    const int common = std::min(a.length, b.length);
    if (a.high != b.high)
        return std::countl_zero(a.high ^ b.high) / 8 < common ? (a.high < b.high ? -1 : 1) : 0;
    if (a.low != b.low)
        return 8 + std::countl_zero(a.low ^ b.low) / 8 < common ? (a.low < b.low ? -1 : 1) : 0;
    return 0;
}

} // namespace

CommandPalettePreparedItems CommandPalettePreparedItems::appending(QList<CommandPaletteItem> added, const ParallelRunner& runner) const
{
    CommandPalettePreparedItems result;
    const qint32 first = qint32(items_.size());
    result.hasSections_ = hasSections_
        || std::any_of(added.cbegin(), added.cend(), [](const CommandPaletteItem& item) { return item.section && !item.section->isEmpty(); });
    // The first answer is shared, not copied.
    if (items_.isEmpty()) {
        result.items_ = std::move(added);
    } else {
        result.items_ = items_;
        result.items_.append(added);
    }
    const QList<CommandPaletteItem>& items = std::as_const(result.items_);
    const qint32 count = qint32(items.size());
    const qint32 addedCount = count - first;

    auto titleKeys = std::make_shared<TitleKeys>(*titleKeys_);
    std::vector<TitleKey>& keys = titleKeys->keys;
    keys.resize(size_t(count));
    const auto before = [&keys, &items](qint32 a, qint32 b) {
        return compareTitles(keys[size_t(a)], keys[size_t(b)], items[a].title, items[b].title) < 0;
    };
    const auto recordBefore = [&before](const TitleRecord& a, const TitleRecord& b) {
        const int prefixes = comparePrefixes(a, b);
        return prefixes ? prefixes < 0 : before(a.item, b.item);
    };

    // Pieces of at least 4096 entries in the order given, each folded into a batch of its own,
    // keyed and put in title order, reading the items front to back. On one thread too: no
    // buffer grows to the size of the whole answer.
    const qsizetype pieces = std::clamp<qsizetype>(addedCount / 4096, 1, 32);
    const auto pieceBegin = [&](qsizetype piece) { return qint32(addedCount * piece / pieces); };
    auto storage = std::vector<std::shared_ptr<const std::string>>(size_t(pieces));
    auto pieceBatches = std::vector<std::shared_ptr<const Batch>>(size_t(pieces));
    // The added entries in the order given, their batch a piece's.
    auto pieceEntries = std::vector<Entry>(size_t(addedCount));
    auto records = UnwrittenVector<TitleRecord>(size_t(addedCount));
    // How much of the batch each added entry takes, so that the stretches are measured without
    // reading their entries.
    struct Extent {
        qint32 texts;
        qint32 units;
        qint32 boundaries;
    };
    auto extents = UnwrittenVector<Extent>(size_t(addedCount));
    runAll(runner, pieces, [&](qsizetype piece) {
        const qint32 begin = pieceBegin(piece);
        const qint32 end = pieceBegin(piece + 1);
        auto batch = std::make_shared<Batch>();
        size_t textCount = 0;
        size_t textLength = 0;
        size_t titleLength = 0;
        for (qint32 i = first + begin; i < first + end; ++i) {
            const CommandPaletteItem& item = items[i];
            textCount += 1 + (item.subtitle ? 1 : 0) + (item.detail ? 1 : 0) + size_t(item.keywords.size());
            textLength += size_t(item.title.size() + (item.subtitle ? item.subtitle->size() : 0) + (item.detail ? item.detail->size() : 0));
            for (const QString& keyword : item.keywords)
                textLength += size_t(keyword.size());
            titleLength += size_t(item.title.size());
        }
        // Folding rarely changes a length; a little room keeps the buffer from moving.
        batch->text.reserve(textLength + textLength / 16 + 16);
        batch->texts.reserve(textCount);
        auto bytes = std::make_shared<std::string>();
        // Room for the longest keys the titles can make, so that the buffer never moves.
        bytes->reserve(titleLength * 2 + 16);
        const auto run = std::span(records).subspan(size_t(begin), size_t(end - begin));
        std::vector<size_t> offsets(size_t(end - begin));
        for (qint32 k = begin; k < end; ++k) {
            const qint32 i = first + k;
            Entry& entry = pieceEntries[size_t(k)];
            entry.item = i;
            entry.batch = qint32(piece);
            const size_t units = batch->text.size();
            const size_t boundaries = batch->boundaries.size();
            prepareEntry(items[i], *batch, entry);
            extents[size_t(k)] = { entry.textCount, qint32(batch->text.size() - units), qint32(batch->boundaries.size() - boundaries) };
            TitleKey& key = keys[size_t(i)];
            offsets[size_t(k - begin)] = bytes->size();
            key.complete = FileSystemDomain::NaturalOrder::appendAsciiKey(items[i].title, *bytes);
            key.length = qint32(bytes->size() - offsets[size_t(k - begin)]);
            if (key.complete)
                key.plain = ordersByKey(items[i].title);
            else
                key.full = FileSystemDomain::NaturalOrder::sortKey(items[i].title);
        }
        // The bytes stay where they are from here on.
        for (qint32 k = begin; k < end; ++k) {
            const qint32 i = first + k;
            TitleKey& key = keys[size_t(i)];
            key.bytes = bytes->data() + offsets[size_t(k - begin)];
            TitleRecord& record = run[size_t(k - begin)];
            record.high = 0;
            record.low = 0;
            for (qint32 b = 0; b < 16; ++b) {
                const quint64 byte = b < key.length ? quint64(quint8(key.bytes[b])) : 0;
                (b < 8 ? record.high : record.low) = (b < 8 ? record.high : record.low) << 8 | byte;
            }
            key.head = record.high;
            record.item = i;
            record.length = quint8(std::min(key.length, 255));
        }
        std::stable_sort(run.begin(), run.end(), recordBefore);
        storage[size_t(piece)] = std::move(bytes);
        pieceBatches[size_t(piece)] = std::move(batch);
    });
    titleKeys->storage.insert(titleKeys->storage.end(), storage.begin(), storage.end());

    // The pieces' orders merged pairwise, between two buffers; on equal titles the earlier entry
    // stays first, as the pieces lie in the order given. Each pair's merge is cut into parts at
    // points of its left order, so that the last passes, with few pairs, still keep every
    // thread busy.
    UnwrittenVector<TitleRecord> spare(records.size());
    for (qsizetype width = 1; width < pieces; width *= 2) {
        const qsizetype pairs = (pieces + 2 * width - 1) / (2 * width);
        const qsizetype parts = std::max<qsizetype>(1, pieces / pairs);
        runAll(runner, pairs * parts, [&](qsizetype job) {
            const auto at = [&](qsizetype piece) { return records.begin() + pieceBegin(std::min(piece, pieces)); };
            const qsizetype left = job / parts * 2 * width;
            const qsizetype part = job % parts;
            const auto leftBegin = at(left);
            const auto rightBegin = at(left + width);
            const auto rightEnd = at(left + 2 * width);
            // The left part's bounds, and in the right order the first record not before each.
            const auto leftAt = [&](qsizetype cut) { return leftBegin + (rightBegin - leftBegin) * cut / parts; };
            const auto rightAt = [&](qsizetype cut) {
                if (cut == 0)
                    return rightBegin;
                if (cut == parts)
                    return rightEnd;
                return std::lower_bound(rightBegin, rightEnd, *leftAt(cut), recordBefore);
            };
            const auto fromLeft = leftAt(part);
            const auto fromRight = rightAt(part);
            std::merge(fromLeft, leftAt(part + 1), fromRight, rightAt(part + 1),
                spare.begin() + ((fromLeft - leftBegin) + (fromRight - rightBegin) + (leftBegin - records.begin())), recordBefore);
        });
        records.swap(spare);
    }
    spare = {};
    const UnwrittenVector<TitleRecord>& order = records;

    // The texts copied into one batch in title order, so that a ranking reads them front to back:
    // the stretches measured, then filled side by side.
    struct Place {
        size_t text = 0;
        size_t unit = 0;
        size_t boundary = 0;
    };
    auto places = std::vector<Place>(size_t(pieces) + 1);
    runAll(runner, pieces, [&](qsizetype stretch) {
        Place& size = places[size_t(stretch) + 1];
        for (qint32 k = pieceBegin(stretch); k < pieceBegin(stretch + 1); ++k) {
            const Extent& extent = extents[size_t(order[size_t(k)].item - first)];
            size.text += size_t(extent.texts);
            size.unit += size_t(extent.units);
            size.boundary += size_t(extent.boundaries);
        }
    });
    for (size_t stretch = 1; stretch < places.size(); ++stretch) {
        places[stretch].text += places[stretch - 1].text;
        places[stretch].unit += places[stretch - 1].unit;
        places[stretch].boundary += places[stretch - 1].boundary;
    }
    const qint32 batchIndex = qint32(batches_->size());
    auto batch = std::make_shared<Batch>();
    batch->text.resize_and_overwrite(places.back().unit, [](char16_t*, size_t size) { return size; });
    batch->texts.resize(places.back().text);
    batch->boundaries.resize(places.back().boundary);
    auto addedEntries = std::vector<Entry>(size_t(addedCount));
    runAll(runner, pieces, [&](qsizetype stretch) {
        Place at = places[size_t(stretch)];
        const qint32 end = pieceBegin(stretch + 1);
        // The entries lie scattered over the pieces: each is fetched from memory a few entries
        // ahead, and its texts a little later, so that the copying seldom waits.
        constexpr qint32 entryAhead = 16;
        constexpr qint32 textAhead = 8;
        for (qint32 k = pieceBegin(stretch); k < end; ++k) {
            if (k + entryAhead < end)
                __builtin_prefetch(&pieceEntries[size_t(order[size_t(k + entryAhead)].item - first)]);
            if (k + textAhead < end) {
                const Entry& ahead = pieceEntries[size_t(order[size_t(k + textAhead)].item - first)];
                const Batch& aheadFrom = *pieceBatches[size_t(ahead.batch)];
                const Text& aheadText = aheadFrom.texts[size_t(ahead.firstText)];
                __builtin_prefetch(&aheadText);
                __builtin_prefetch(aheadFrom.text.data() + aheadText.begin);
                __builtin_prefetch(aheadFrom.text.data() + aheadText.begin + 32);
            }
            Entry entry = pieceEntries[size_t(order[size_t(k)].item - first)];
            const Batch& from = *pieceBatches[size_t(entry.batch)];
            const qint32 firstText = qint32(at.text);
            for (qint32 t = entry.firstText; t < entry.firstText + entry.textCount; ++t) {
                Text text = from.texts[size_t(t)];
                std::copy_n(from.text.data() + text.begin, text.length, batch->text.data() + at.unit);
                text.begin = qint32(at.unit);
                at.unit += size_t(text.length);
                if (text.boundaries >= 0) {
                    std::copy_n(from.boundaries.data() + text.boundaries, text.clusters + 1, batch->boundaries.data() + at.boundary);
                    text.boundaries = qint32(at.boundary);
                    at.boundary += size_t(text.clusters) + 1;
                }
                batch->texts[at.text++] = text;
            }
            entry.batch = batchIndex;
            entry.firstText = firstText;
            addedEntries[size_t(k)] = entry;
        }
    });
    pieceBatches = {};
    pieceEntries = {};
    extents = {};

    auto entries = std::make_shared<std::vector<Entry>>();
    if (entries_->empty()) {
        *entries = std::move(addedEntries);
    } else {
        entries->reserve(size_t(count));
        std::merge(entries_->begin(), entries_->end(), addedEntries.begin(), addedEntries.end(), std::back_inserter(*entries),
            [&](const Entry& a, const Entry& b) { return before(a.item, b.item); });
    }
    auto allBatches = std::make_shared<std::vector<std::shared_ptr<const Batch>>>(*batches_);
    allBatches->push_back(std::move(batch));
    result.batches_ = std::move(allBatches);
    result.entries_ = std::move(entries);
    result.titleKeys_ = std::move(titleKeys);
    return result;
}

} // namespace CommandPaletteDomain
