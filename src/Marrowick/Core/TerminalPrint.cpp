// Printing: UTF-8 decoding, character-set translation, widths, grapheme joining and the
// cluster table that gives multi-scalar cells their codes.
#include "Marrowick/Core/Terminal.h"

#include "Marrowick/Core/BufferWriter.h"

#include "Marrowick/Core/UnicodeUtil.h"
#include "Marrowick/Core/Utf8.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

namespace Marrowick {

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;
constexpr char32_t zeroWidthJoiner = 0x200D;
constexpr char32_t textPresentationSelector = 0xFE0E;
constexpr char32_t emojiPresentationSelector = 0xFE0F;

constexpr bool isRegionalIndicator(char32_t scalar)
{
    return scalar >= 0x1F1E6 && scalar <= 0x1F1FF;
}

constexpr bool isPrintableAscii(std::uint8_t byte)
{
    return byte >= 0x20 && byte <= 0x7E;
}

// How many bytes from the start lie in 0x20..0x7E, eight at a time.
[[gnu::always_inline]] inline std::size_t printableAsciiPrefix(std::span<const std::uint8_t> bytes)
{
    static_assert(std::endian::native == std::endian::little, "the first byte in memory is the word's lowest");
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        // A byte above a flagged one may be flagged by its borrow or carry, but the lowest
        // flagged byte, the first in memory, is always one outside the range.
        const std::uint64_t outside = ((word - ones * 0x20) & ~word & highs) | (((word + ones) | word) & highs);
        if (outside)
            return i + static_cast<std::size_t>(std::countr_zero(outside) / 8);
    }
    while (i < bytes.size() && isPrintableAscii(bytes[i]))
        ++i;
    return i;
}

// Whether every byte lies in 0x20..0x7E. A run between two sequences is short: it is read as
// whole words, the last one overlapping the one before, and a run under eight bytes is padded
// with a printable byte, so no byte is tested on its own.
[[gnu::always_inline]] inline bool allPrintableAscii(std::span<const std::uint8_t> bytes)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    // Borrows and carries flag only bytes above one outside the range, so a word has a flag
    // exactly when it has a byte outside.
    const auto outside = [](std::uint64_t word) { return ((word - ones * 0x20) & ~word & highs) | (((word + ones) | word) & highs); };
    const std::size_t size = bytes.size();
    std::uint64_t word = ones * 'a';
    if (size < 8) {
        if (size >= 4) {
            // Two halves, overlapping when the run is shorter than eight.
            std::uint32_t low;
            std::uint32_t high;
            std::memcpy(&low, bytes.data(), 4);
            std::memcpy(&high, bytes.data() + size - 4, 4);
            word = low | std::uint64_t { high } << 32;
        } else {
            for (std::size_t i = 0; i < size; ++i)
                word = word << 8 | bytes[i];
        }
        return outside(word) == 0;
    }
    for (std::size_t i = 0; i + 8 < size; i += 8) {
        std::memcpy(&word, bytes.data() + i, 8);
        // Text of other scripts ends the check at its first word.
        if (outside(word) != 0)
            return false;
    }
    std::memcpy(&word, bytes.data() + size - 8, 8);
    return outside(word) == 0;
}

// The scalars of a UTF-8 text; an ill-formed stretch reads as U+FFFD.
std::u32string scalarsOf(std::string_view text)
{
    std::u32string scalars;
    const auto bytes = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const Utf8::Decoded decoded = Utf8::decode(bytes.subspan(i));
        scalars.push_back(decoded.kind == Utf8::Decoded::Kind::scalar ? decoded.scalar : replacementCharacter);
        i += decoded.length;
    }
    return scalars;
}

// Whether the text is exactly one extended grapheme cluster.
bool isSingleCluster(const icu::UnicodeString& text)
{
    if (text.isEmpty())
        return false;
    static const std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(created) : nullptr;
    }();
    if (!iterator)
        return false;
    iterator->setText(text);
    iterator->first();
    return iterator->next() == text.length();
}

// A printed cell, its first eight bytes (code, width, spare byte, payload) written as one store:
// the line copies cells in 8-byte pieces, which the processor then forwards from this store
// instead of stalling on several narrow ones.
CharData printedCell(std::int32_t code, int width, const Attribute& attribute)
{
    constexpr auto layout = std::bit_cast<std::array<std::uint8_t, sizeof(CharData)>>(
        CharData { .code = 0x04030201, .width = 5, .unused = 6, .payload = TinyAtom { 0x0807 } });
    static_assert(layout[0] == 1 && layout[3] == 4 && layout[4] == 5 && layout[5] == 6 && layout[6] == 7 && layout[7] == 8);
    const std::uint64_t head = std::uint64_t { static_cast<std::uint32_t>(code) } | (std::uint64_t { static_cast<std::uint8_t>(width) } << 32);
    CharData cell { .attribute = attribute };
    std::memcpy(static_cast<void*>(&cell), &head, sizeof head);
    return cell;
}

// Whether the text of a cell code ends in U+200D; `clusters` is the terminal's cluster table.
bool endsWithJoiner(std::int32_t code, const std::vector<std::string>& clusters)
{
    if (code <= 0x400000)
        return code == zeroWidthJoiner;
    const auto index = static_cast<std::size_t>(code - CharData::firstClusterCode);
    return index < clusters.size() && clusters[index].ends_with("\u200D");
}

// Whether the text of a cell code is exactly one regional indicator.
bool isLoneIndicator(std::int32_t code, const std::vector<std::string>& clusters)
{
    if (code <= 0x400000)
        return isRegionalIndicator(static_cast<char32_t>(code));
    const auto index = static_cast<std::size_t>(code - CharData::firstClusterCode);
    if (index >= clusters.size())
        return false;
    const std::u32string scalars = scalarsOf(clusters[index]);
    return scalars.size() == 1 && isRegionalIndicator(scalars[0]);
}

std::string normalizedKey(std::string_view cluster)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(cluster.data(), static_cast<std::int32_t>(cluster.size())));
    if (U_FAILURE(status) || nfc->isNormalized(text, status))
        return std::string(cluster);
    status = U_ZERO_ERROR;
    const icu::UnicodeString normalized = nfc->normalize(text, status);
    if (U_FAILURE(status))
        return std::string(cluster);
    std::string key;
    normalized.toUTF8String(key);
    return key;
}

} // namespace

// ---- Cluster table ----------------------------------------------------------------------------

std::int32_t Terminal::codeForCharacter(std::string_view cluster)
{
    if (cluster == "\r\n")
        return 10;
    const std::u32string scalars = scalarsOf(cluster);
    if (scalars.empty())
        return 0;
    if (scalars.size() == 1 && scalars[0] < 0x10000)
        return static_cast<std::int32_t>(scalars[0]);

    // A lone scalar that the normalisation check passes at once is its own key.
    std::string key = scalars.size() == 1
            && u_getIntPropertyValue(static_cast<UChar32>(scalars[0]), UCHAR_NFC_QUICK_CHECK) == UNORM_YES
        ? std::string(cluster)
        : normalizedKey(cluster);
    if (const auto found = charToIndexMap_.find(key); found != charToIndexMap_.end())
        return found->second;
    if (indexToCharMap_.size() >= maxClusterCodes) {
        // Full: the cell keeps the cluster's first scalar, which still shows its base.
        return static_cast<std::int32_t>(scalars[0]);
    }
    const std::int32_t code = lastCharIndex_++;
    charToIndexMap_.emplace(std::move(key), code);
    indexToCharMap_.emplace_back(cluster);
    return code;
}

std::int32_t Terminal::codeForScalar(char32_t scalar)
{
    if (scalar < 0x10000)
        return static_cast<std::int32_t>(scalar);
    const std::uint64_t key = JoinCache::loneKey(scalar);
    if (const JoinCache::Outcome* known = joinCache_.find(key))
        return known->code;
    std::string text;
    appendScalar(text, static_cast<std::int32_t>(scalar));
    const std::int32_t code = codeForCharacter(text);
    joinCache_.insert(key, { JoinCache::Outcome::Kind::joined, code });
    return code;
}

// Work that depends only on the cell code and the scalar is done once per pair; the answer
// known already is looked up without the frame of the work.
inline JoinCache::Outcome Terminal::joinOutcome(std::int32_t code, char32_t scalar)
{
    if (const JoinCache::Outcome* known = joinCache_.find(JoinCache::pairKey(code, scalar))) [[likely]]
        return *known;
    return workOutJoin(code, scalar);
}

[[gnu::noinline]] JoinCache::Outcome Terminal::workOutJoin(std::int32_t code, char32_t scalar)
{
    using Kind = JoinCache::Outcome::Kind;
    const std::uint64_t key = JoinCache::pairKey(code, scalar);
    JoinCache::Outcome outcome;
    const std::string previous = stringForCharacterCode(code);
    std::string joined = previous;
    appendScalar(joined, static_cast<std::int32_t>(scalar));
    if (isSingleCluster(icu::UnicodeString::fromUTF8(joined))) {
        const bool selector = scalar == textPresentationSelector || scalar == emojiPresentationSelector;
        const std::u32string scalars = selector ? scalarsOf(previous) : std::u32string();
        if (selector && (scalars.empty() || !UnicodeUtil::acceptsVariationSelector(scalars.back())))
            outcome.kind = Kind::dropped;
        else
            outcome = { Kind::joined, codeForCharacter(joined), scalar == zeroWidthJoiner };
    }
    joinCache_.insert(key, outcome);
    return outcome;
}

std::string Terminal::stringForCharacterCode(std::int32_t code) const
{
    std::string text;
    if (code >= 0 && code <= 0x400000) {
        if (CharData::isValidScalar(code)) {
            if (code == 0)
                text.push_back('\0');
            else
                appendScalar(text, code);
            return text;
        }
        return " ";
    }
    if (code > 0x400000) {
        const auto index = static_cast<std::size_t>(code - CharData::firstClusterCode);
        if (index < indexToCharMap_.size())
            return indexToCharMap_[index];
    }
    return " ";
}

// ---- The print path ---------------------------------------------------------------------------

void Terminal::rememberLastPrinted()
{
    const Buffer& buffer = *buffer_;
    const std::int64_t row = buffer.lastBufferStorage.y;
    if (row < 0 || row >= buffer.lines().count()) {
        lastPrinted_ = {};
        return;
    }
    const BufferLine& line = buffer.lines().read(row);
    const std::int64_t col = std::min({ buffer.lastBufferStorage.x, cols_ - 1, line.dataSize() - 1 });
    notePrinted(line, col >= 0 && endsWithJoiner(line[col].code, indexToCharMap_));
}

void Terminal::notePrinted(const BufferLine& line, bool joiner)
{
    notePrinted(line, std::min({ buffer_->lastBufferStorage.x, cols_ - 1, line.dataSize() - 1 }), joiner);
}

void Terminal::notePrinted(const BufferLine& line, std::int64_t col, bool joiner)
{
    const CharData cell = col >= 0 && col < line.dataSize() ? line[col] : CharData {};
    lastPrinted_ = { &line, line.generation(), joiner, cell.code, cell.width };
}

void Terminal::insertNewCell(std::int32_t code, int width)
{
    Buffer& buffer = *buffer_;
    const Buffer::LastBufferStorage before = buffer.lastBufferStorage;
    buffer.insertCharacter(printedCell(code, width, curAttr));
    const std::int64_t row = buffer.lastBufferStorage.y;
    if (buffer.lastBufferStorage == before || row < 0 || row >= buffer.lines().count()) {
        rememberLastPrinted();
        return;
    }
    // The stored position is the cell just written, so its code is known without reading it back.
    const BufferLine& line = buffer.lines().read(row);
    notePrinted(line, endsWithJoiner(code, indexToCharMap_));
}

void Terminal::printByte(std::uint8_t byte)
{
    if (byte <= 126 && charset && !charset->isEmpty()) {
        if (const auto mapped = charset->lookup(byte)) {
            insertNewCell(static_cast<std::int32_t>(*mapped), 1);
            return;
        }
    }
    const int width = UnicodeUtil::columnWidth(byte);
    if (width < 1)
        return;
    insertNewCell(byte, width);
}

// The column of the cell printed last, while a mark may still join it: the position is of the
// current size, nothing has changed that line since, and the cursor stands right after the cell.
std::optional<std::int64_t> Terminal::joinColumn() const
{
    const Buffer& buffer = *buffer_;
    const Buffer::LastBufferStorage& stored = buffer.lastBufferStorage;
    if (stored.cols != cols_ || stored.rows != rows_)
        return std::nullopt;
    if (stored.y < 0 || stored.y >= buffer.lines().count())
        return std::nullopt;
    const BufferLine& line = buffer.lines().read(stored.y);
    if (&line != lastPrinted_.line || line.dataSize() == 0)
        return std::nullopt;
    if (buffer.yBase() + buffer.y() != stored.y)
        return std::nullopt;
    const std::int64_t col = std::min({ stored.x, cols_ - 1, line.dataSize() - 1 });
    if (col < 0)
        return std::nullopt;
    // Edits elsewhere on the row leave the character joinable; one that replaced it does not.
    if (line.generation() != lastPrinted_.generation
        && (line[col].code != lastPrinted_.code || line[col].width != lastPrinted_.width))
        return std::nullopt;
    const std::int64_t width = std::max<std::int64_t>(line[col].width, 1);
    if (buffer.x() != col + width)
        return std::nullopt;
    return col;
}

std::int64_t Terminal::storeJoined(
    BufferLine& line, std::int64_t col, CharData stored, std::int32_t code, char32_t scalar, std::int64_t x)
{
    CharData cell = stored;
    cell.code = code;
    bool widen = false;
    if (scalar == textPresentationSelector) {
        if (cell.width == 2 && x >= 1)
            --x;
        cell.width = 1;
    } else if (scalar == emojiPresentationSelector) {
        widen = cell.width != 2;
    } else {
        widen = isRegionalIndicator(scalar) && options_.regionalIndicatorWidth == RegionalIndicatorWidth::narrow
            && cell.width == 1;
    }
    if (widen && col + 1 < cols_) {
        line.set(col + 1, CharData { .code = 0, .width = 0, .attribute = stored.attribute });
        cell.width = 2;
        ++x;
    }
    line.set(col, cell);
    notePrinted(line, col, endsWithJoiner(cell.code, indexToCharMap_));
    return x;
}

// Joins a candidate scalar to the cell printed last. True when the scalar was taken (joined,
// or dropped as a selector its base does not accept).
bool Terminal::tryJoin(char32_t scalar, int)
{
    const auto col = joinColumn();
    if (!col)
        return false;
    Buffer& buffer = *buffer_;
    const std::int64_t row = buffer.lastBufferStorage.y;
    const CharData stored = buffer.lines().read(row)[*col];
    const JoinCache::Outcome outcome = joinOutcome(stored.code, scalar);
    if (outcome.kind == JoinCache::Outcome::Kind::separate)
        return false;
    if (outcome.kind == JoinCache::Outcome::Kind::dropped)
        return true;

    BufferLine& line = buffer.lines()[row];
    buffer.setX(storeJoined(line, *col, stored, outcome.code, scalar, buffer.x()));
    extendRefreshRange(buffer, row - buffer.yBase());
    return true;
}

void Terminal::printScalar(char32_t scalar, int width)
{
    if (width < 0)
        return;
    const bool indicator = isRegionalIndicator(scalar);
    const bool narrowIndicators = options_.regionalIndicatorWidth == RegionalIndicatorWidth::narrow;
    if (indicator && narrowIndicators && width == 2)
        width = 1;

    // Zero width, a combining class, an emoji modifier, U+200D or a variation selector.
    bool candidate = !indicator && UnicodeUtil::printClass(scalar).mayJoin;

    std::optional<std::int64_t> col;
    if (!candidate) {
        col = joinColumn();
        if (col)
            candidate = endsWithJoiner(buffer_->lines().read(buffer_->lastBufferStorage.y)[*col].code, indexToCharMap_);
    }
    if (!candidate && indicator) {
        const auto singleIndicator = [this](std::int32_t code) { return isLoneIndicator(code, indexToCharMap_); };
        if (col) {
            const CharData& stored = buffer_->lines().read(buffer_->lastBufferStorage.y)[*col];
            candidate = singleIndicator(stored.code) && (!narrowIndicators || stored.width == 1);
        }
        if (!candidate && narrowIndicators && buffer_->x() >= 1) {
            // A lone indicator just left of the cursor may start a flag, wherever it came from.
            Buffer& buffer = *buffer_;
            const std::int64_t row = buffer.yBase() + buffer.y();
            const BufferLine& line = buffer.lines().read(row);
            const std::int64_t left = std::min(buffer.x() - 1, line.dataSize() - 1);
            if (left >= 0 && line[left].width == 1 && singleIndicator(line[left].code)) {
                buffer.lastBufferStorage = { .y = row, .x = left, .cols = cols_, .rows = rows_ };
                notePrinted(line, false);
                candidate = true;
            }
        }
    }

    if (candidate && tryJoin(scalar, width))
        return;
    if (width == 0)
        return;
    insertNewCell(codeForScalar(scalar), width);
}

inline void Terminal::noteWritten(BufferWriter& writer)
{
    const BufferLine* written = writer.line();
    writer.flush();
    // Lone cells and ASCII: the cell written last does not end in U+200D.
    notePrinted(written ? *written : buffer_->lines().read(buffer_->lastBufferStorage.y), false);
}

void Terminal::handlePrint(std::span<const std::uint8_t> bytes)
{
    Buffer& buffer = *buffer_;
    ReadingBuffer& reading = readingBuffer_;
    const bool translating = charset.has_value();

    if (!translating && reading.putbackCount == 0 && allPrintableAscii(bytes)) {
        extendRefreshRange(buffer, buffer.y());
        BufferWriter writer(buffer);
        const bool oneRow = writer.fits(static_cast<std::int64_t>(bytes.size()));
        if (oneRow && !bytes.empty()) [[likely]] {
            // The run stays on the cursor's row as it is: its last cell is its last byte, one
            // column wide, and no other row changed.
            writer.putAscii(bytes, curAttr);
            const BufferLine& line = *writer.line();
            writer.flush();
            lastPrinted_ = { &line, line.generation(), false, bytes.back(), 1 };
            return;
        }
        const std::size_t consumed = writer.putAscii(bytes, curAttr);
        if (consumed > 0)
            noteWritten(writer);
        else
            writer.flush();
        if (consumed == bytes.size()) {
            // A run that stayed on the cursor's row changed no other row.
            if (!oneRow)
                extendRefreshRange(buffer, buffer.y());
            return;
        }
        bytes = bytes.subspan(consumed);
    }
    printText(bytes);
}

// In a function of its own, so that a run of plain ASCII, the most common print, does not pay
// for setting up the registers and the stack frame of the general path.
[[gnu::noinline]] void Terminal::printText(std::span<const std::uint8_t> bytes)
{
    Buffer& buffer = *buffer_;
    ReadingBuffer& reading = readingBuffer_;
    const bool translating = charset.has_value();

    extendRefreshRange(buffer, buffer.y());
    std::size_t i = 0;
    BufferWriter writer(buffer);

    // Most scalars cannot join anything: they become a cell of their own without grapheme
    // segmentation, normalisation or a look at the previous cell. While such cells follow one
    // another, the record of the last printed cell is brought up to date once, when something
    // else comes (`settle`): until then it is known to be the last of them, which does not end
    // in U+200D. Everything else starts with `settle`, which also hands the writer's cursor back.
    bool unsettled = false;
    const auto settle = [this, &unsettled, &writer] {
        if (!unsettled) {
            writer.flush();
            return;
        }
        unsettled = false;
        noteWritten(writer);
    };
    // A join onto the cell the writer wrote last: what `tryJoin` does once `joinColumn` has
    // found that cell, which the writer knows without looking. False when the two stay apart.
    const auto joinWritten = [this, &unsettled, &writer](char32_t scalar) __attribute__((always_inline)) {
        BufferLine& line = *writer.line();
        const std::int64_t col = writer.lastColumn();
        const CharData& stored = line[col];
        if (writer.x() != col + std::max<std::int64_t>(stored.width, 1) || buffer_->cols() != cols_ || buffer_->rows() != rows_)
            return false;
        const JoinCache::Outcome outcome = joinOutcome(stored.code, scalar);
        if (outcome.kind == JoinCache::Outcome::Kind::separate)
            return false;
        if (outcome.kind == JoinCache::Outcome::Kind::dropped)
            return true;
        // The writer's row is marked already, from where the print began to where it ends.
        if (!outcome.endsWithJoiner && scalar != textPresentationSelector && scalar != emojiPresentationSelector) {
            // A mark, a modifier or a joined emoji: the cell keeps its width and only its code
            // changes. The record of the last printed cell can go on following the writer.
            writer.recodeLast(outcome.code);
            unsettled = true;
            return true;
        }
        writer.setX(storeJoined(line, col, stored, outcome.code, scalar, writer.x()));
        unsettled = false;
        return true;
    };
    // Whether a scalar becomes a cell of its own without a look at the cell before it.
    const auto isLone = [this, &unsettled](UnicodeUtil::PrintClass traits) {
        return !traits.mayJoin && traits.width > 0 && (unsettled || !lastPrinted_.endsWithJoiner);
    };
    // A scalar that may join the cell before it, or has no width.
    const auto printJoinable = [this, &unsettled, &settle, &writer, &joinWritten](char32_t scalar, UnicodeUtil::PrintClass traits) __attribute__((always_inline)) {
        const bool joinable = traits.mayJoin || (!unsettled && lastPrinted_.endsWithJoiner);
        if (joinable && traits.width >= 0 && !isRegionalIndicator(scalar) && writer.line() && joinWritten(scalar))
            return;
        settle();
        printScalar(scalar, traits.width);
    };
    // Nothing was printed (a wide character at the right limit without auto-wrap).
    const auto refused = [this, &unsettled, &writer] {
        writer.flush();
        unsettled = false;
        rememberLastPrinted();
    };

    if (reading.putbackCount > 0) {
        // Complete the sequence the previous run cut off.
        std::array<std::uint8_t, 4> joined {};
        std::copy_n(reading.putbackBuffer.begin(), reading.putbackCount, joined.begin());
        const std::size_t taken = std::min(bytes.size(), joined.size() - reading.putbackCount);
        std::copy_n(bytes.begin(), taken, joined.begin() + static_cast<std::ptrdiff_t>(reading.putbackCount));
        const std::size_t available = reading.putbackCount + taken;
        const Utf8::Decoded decoded = Utf8::decode(std::span<const std::uint8_t>(joined.data(), available));
        if (decoded.kind == Utf8::Decoded::Kind::incomplete) {
            std::copy_n(joined.begin(), available, reading.putbackBuffer.begin());
            reading.putbackCount = available;
            extendRefreshRange(buffer, buffer.y());
            return;
        }
        i = decoded.length > reading.putbackCount ? decoded.length - reading.putbackCount : 0;
        reading.putbackCount = 0;
        if (decoded.kind != Utf8::Decoded::Kind::scalar) {
            insertNewCell(replacementCharacter, 1);
        } else if (const UnicodeUtil::PrintClass traits = UnicodeUtil::printClass(decoded.scalar); !isLone(traits)) {
            printJoinable(decoded.scalar, traits);
        } else if (writer.put(codeForScalar(decoded.scalar), traits.width, curAttr)) {
            unsettled = true;
        } else {
            refused();
        }
    }

    const UnicodeUtil::PrintClassLookup printClassOf;
    // The codes of a run of lone scalars of one width, written into the row in one go.
    std::array<std::int32_t, 64> run;
    while (i < bytes.size()) {
        const std::uint8_t byte = bytes[i];
        if (byte < 0x80) {
            if (!translating && isPrintableAscii(byte)) {
                const std::size_t end = i + printableAsciiPrefix(bytes.subspan(i + 1)) + 1;
                const auto ascii = bytes.subspan(i, end - i);
                i = end;
                // The record follows the run's last cell, like that of any lone cell.
                const std::size_t consumed = writer.putAscii(ascii, curAttr);
                if (consumed > 0)
                    unsettled = true;
                if (consumed < ascii.size()) {
                    // What the writer refused (insert mode, the right limit without auto-wrap)
                    // goes cell by cell.
                    settle();
                    for (std::size_t k = consumed; k < ascii.size(); ++k)
                        printByte(ascii[k]);
                }
                continue;
            }
            settle();
            printByte(byte);
            ++i;
            continue;
        }
        const Utf8::Decoded decoded = Utf8::decode(bytes.subspan(i));
        if (decoded.kind == Utf8::Decoded::Kind::incomplete) {
            std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(i), bytes.end(), reading.putbackBuffer.begin());
            reading.putbackCount = bytes.size() - i;
            break;
        }
        i += decoded.length;
        if (decoded.kind != Utf8::Decoded::Kind::scalar) {
            settle();
            insertNewCell(replacementCharacter, 1);
            continue;
        }
        const char32_t scalar = decoded.scalar;
        const UnicodeUtil::PrintClass traits = printClassOf(scalar);
        if (!isLone(traits)) [[unlikely]] {
            printJoinable(scalar, traits);
            continue;
        }
        // A cell of its own, the common case, in line; the lone scalars of its width that
        // follow it go with it. A scalar after a lone one is lone unless it may join on its own
        // account, so the run ends at the first that may, at another width, at an ASCII byte or
        // at a sequence that is not whole.
        const auto codeOf = [this](char32_t lone) { return lone < 0x10000 ? static_cast<std::int32_t>(lone) : codeForScalar(lone); };
        run[0] = codeOf(scalar);
        std::size_t count = 1;
        std::size_t next = i;
        while (count < run.size() && next < bytes.size() && bytes[next] >= 0x80) {
            const Utf8::Decoded following = Utf8::decode(bytes.subspan(next));
            if (following.kind != Utf8::Decoded::Kind::scalar)
                break;
            if (!printClassOf.isLoneOfWidth(following.scalar, traits.width))
                break;
            run[count++] = codeOf(following.scalar);
            next += following.length;
        }
        if (writer.putRun(std::span<const std::int32_t>(run.data(), count), traits.width, curAttr)) [[likely]] {
            i = next;
            unsettled = true;
        } else if (writer.put(run[0], traits.width, curAttr)) {
            // The run does not fit the row as it is: its first cell wraps or is refused alone,
            // and the rest is read again after it.
            unsettled = true;
        } else {
            refused();
        }
    }
    settle();
    extendRefreshRange(*buffer_, buffer_->y());
}

} // namespace Marrowick
