/*
 * Turns rows of the displayed buffer into searchable UTF-16 text, one logical line at a time, and
 * keeps the entries in slots indexed by absolute row. Building a line appends its cells'
 * characters across wrapped rows and records where rows and multi-unit characters begin; the
 * entry's lookups convert between character indexes and UTF-16 offsets through those records. The
 * comparison form is derived from a finished entry on demand, character by character, so its
 * indexes still match the cells. Preparing has to come before storing, because without slots an
 * entry is discarded.
 */
#include "Marrowick/Core/SearchLineCache.h"

#include "Marrowick/Core/Terminal.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <chrono>

namespace Marrowick {

namespace {

// The steady clock never runs backwards, so changing the system time cannot make a stale cache
// look fresh.
double monotonicSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

char16_t asciiLower(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
}

void appendScalarUtf16(std::u16string& text, std::int32_t scalar)
{
    if (scalar < 0x10000) {
        text.push_back(static_cast<char16_t>(scalar));
    } else {
        // Splits into a surrogate pair: U+1F600 gives v = 0xF600, hence 0xD83D and 0xDE00.
        const std::int32_t v = scalar - 0x10000;
        text.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
        text.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    }
}

// Appends the character of a cell; U+0000 reads as a blank wherever it appears.
void appendCellCharacter(const Terminal& terminal, const CharData& cell, std::u16string& text)
{
    const std::int32_t code = cell.code;
    if (code == 0) {
        text.push_back(u' ');
    } else if (code > 0 && code <= 0x400000) {
        if (CharData::isValidScalar(code))
            appendScalarUtf16(text, code);
        else
            text.push_back(u' ');
    } else {
        // Codes outside the scalar range, negative ones included, are resolved by the terminal and
        // may yield several code units for one character.
        const std::string utf8 = terminal.stringForCharacterCode(code);
        const icu::UnicodeString decoded = icu::UnicodeString::fromUTF8(utf8);
        const std::size_t from = text.size();
        text.append(reinterpret_cast<const char16_t*>(decoded.getBuffer()), static_cast<std::size_t>(decoded.length()));
        // Starts at `from`, so only the units just appended are scanned.
        std::replace(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), u'\0', u' ');
    }
}

} // namespace

// ---- Entry ----------------------------------------------------------------------------------

std::int32_t SearchLineCache::Entry::utf16Offset(std::int64_t index) const
{
    const std::int64_t count = characterCount();
    index = std::clamp<std::int64_t>(index, 0, count);
    if (characterStarts.empty())
        return static_cast<std::int32_t>(index);
    // Index `count` is valid here because the array ends with the text's length as an extra
    // element.
    return characterStarts[static_cast<std::size_t>(index)];
}

std::optional<std::int64_t> SearchLineCache::Entry::characterIndex(std::int32_t utf16) const
{
    if (utf16 < 0 || utf16 > static_cast<std::int32_t>(text.size()))
        return std::nullopt;
    if (characterStarts.empty())
        return utf16;
    // With starts {0, 1, 3, 4}, offset 3 gives index 2, while offset 2 lands on the element 3 and
    // gives none. The text's length gives the character count.
    const auto it = std::lower_bound(characterStarts.begin(), characterStarts.end(), utf16);
    if (it == characterStarts.end() || *it != utf16)
        return std::nullopt;
    return it - characterStarts.begin();
}

std::u16string_view SearchLineCache::Entry::character(std::int64_t index) const
{
    if (index < 0 || index >= characterCount())
        return {};
    const std::int32_t from = utf16Offset(index);
    const std::int32_t to = utf16Offset(index + 1);
    return std::u16string_view(text).substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

SearchLineCache::FoldedText SearchLineCache::Entry::folded(bool caseSensitive) const
{
    // The views returned here and below point into the entry, so they must not outlive it.
    if (asciiOnly && caseSensitive)
        return { text, {} };
    // One slot per case mode. A filled slot is never rebuilt, so `text` must not change after the
    // first call.
    auto& slot = folded_[caseSensitive ? 1 : 0];
    if (!slot) {
        Folded result;
        if (asciiOnly) {
            result.text = text;
            // ASCII lowering keeps one unit per character, so `starts` can stay empty.
            std::transform(result.text.begin(), result.text.end(), result.text.begin(), asciiLower);
        } else {
            const std::int64_t count = characterCount();
            result.text.reserve(text.size());
            result.starts.reserve(static_cast<std::size_t>(count) + 1);
            for (std::int64_t i = 0; i < count; ++i) {
                result.starts.push_back(static_cast<std::int32_t>(result.text.size()));
                // Folding each character on its own keeps its boundaries even when its length
                // changes: "éa" with a precomposed é becomes e, U+0301, a with starts {0, 2, 3}.
                result.text += foldForMatching(character(i), caseSensitive);
            }
            result.starts.push_back(static_cast<std::int32_t>(result.text.size()));
        }
        slot = std::move(result);
    }
    return { slot->text, slot->starts };
}

// ---- Cache ----------------------------------------------------------------------------------

SearchLineCache::SearchLineCache(Terminal& terminal, Clock clock)
    : terminal(terminal)
    , clock_(clock ? std::move(clock) : Clock(monotonicSeconds))
{
}

void SearchLineCache::prepare()
{
    const double now = clock_();
    const auto lineCount = static_cast<std::size_t>(terminal.displayBuffer().lines().count());
    // Age counts from the previous call, not from when the slots were made: calls at 0, 10 and 20
    // seconds share them, and one at 35 starts over because the limit itself is excluded.
    const bool fresh = linesCache && now - lastAccessTimestamp < freshnessSeconds && linesCache->size() == lineCount;
    if (!fresh)
        linesCache.emplace(lineCount);
    lastAccessTimestamp = now;
}

void SearchLineCache::store(std::int64_t row, std::shared_ptr<Entry> entry)
{
    if (linesCache && row >= 0 && row < static_cast<std::int64_t>(linesCache->size()))
        (*linesCache)[static_cast<std::size_t>(row)] = std::move(entry);
}

std::shared_ptr<SearchLineCache::Entry> SearchLineCache::cached(std::int64_t row) const
{
    if (linesCache && row >= 0 && row < static_cast<std::int64_t>(linesCache->size()))
        return (*linesCache)[static_cast<std::size_t>(row)];
    return nullptr;
}

// With five columns, "abcd" followed by a wide character leaves column 4 empty; dropping it lets
// "abcd" and that character match as neighbours. A stored space (code 0x20) is kept.
bool SearchLineCache::dropsTrailingBlank(const BufferLine& line, const BufferLine& next)
{
    const auto cells = line.cellSpan();
    const auto size = static_cast<std::int64_t>(cells.size());
    if (size == 0 || next.dataSize() == 0 || next[0].width != 2)
        return false;
    const CharData& last = cells[static_cast<std::size_t>(size - 1)];
    // A wide character's own spacer in the last column is silent already: nothing to drop.
    return last.code == 0 && (last.width == 0 || last.width == 1) && contributesCharacter(cells, size - 1);
}

SearchLineCache::Entry SearchLineCache::logicalLineText(std::int64_t row, bool trimRight) const
{
    Entry entry;
    entry.offsets.push_back(0);
    const auto& lines = terminal.displayBuffer().lines();
    const std::int64_t n = lines.count();
    if (row < 0 || row >= n)
        return entry;

    // Character starts are recorded from the first character that is not one code unit on.
    std::int64_t characters = 0;
    auto noteCharacter = [&](std::size_t startUnit) {
        // Runs after the character is appended and before `characters` grows. While every
        // character has been one unit, index equals offset and nothing needs recording.
        if (entry.characterStarts.empty() && startUnit + 1 == entry.text.size())
            return;
        if (entry.characterStarts.empty()) {
            entry.characterStarts.reserve(static_cast<std::size_t>(characters) + 64);
            // Fills in the identity offsets of the characters already passed. For a, b, U+1F600, c
            // the starts become 0, 1, then 2 and 4, and the closing element is 5.
            for (std::int64_t i = 0; i < characters; ++i)
                entry.characterStarts.push_back(static_cast<std::int32_t>(i));
        }
        entry.characterStarts.push_back(static_cast<std::int32_t>(startUnit));
    };

    for (std::int64_t r = row;;) {
        const BufferLine& line = lines.read(r);
        const BufferLine* next = r + 1 < n ? &lines.read(r + 1) : nullptr;
        const bool wrapsOn = next && next->isWrapped;
        const auto cells = line.cellSpan();
        auto length = static_cast<std::int64_t>(cells.size());
        // Only the last row is trimmed; empty cells at the end of a row that wraps on lie inside
        // the text and count as blanks.
        if (trimRight && !wrapsOn)
            length = std::max<std::int64_t>(0, std::min(line.trimmedLength(), length));

        const std::int64_t partStart = characters;
        for (std::int64_t i = 0; i < length; ++i) {
            if (!contributesCharacter(cells, i))
                continue;
            const CharData& cell = cells[static_cast<std::size_t>(i)];
            const std::size_t startUnit = entry.text.size();
            if (cell.code > 0 && cell.code < 0x80) {
                entry.text.push_back(static_cast<char16_t>(cell.code));
            } else {
                appendCellCharacter(terminal, cell, entry.text);
                // An empty cell adds a plain space, so it leaves the entry ASCII. Any other code
                // reaching this branch clears the flag, even if it ends up as a blank.
                if (cell.code != 0)
                    entry.asciiOnly = false;
            }
            noteCharacter(startUnit);
            ++characters;
        }
        // The comparison with `partStart` ensures that the character removed belongs to this row
        // and not to an earlier one.
        if (wrapsOn && characters > partStart && dropsTrailingBlank(line, *next)) {
            --characters;
            if (entry.characterStarts.empty()) {
                entry.text.pop_back();
            } else {
                // The last recorded start is where the dropped character begins, so text and
                // starts shrink together.
                entry.text.resize(static_cast<std::size_t>(entry.characterStarts.back()));
                entry.characterStarts.pop_back();
            }
        }
        if (!wrapsOn)
            break;
        // Pushed after the blank is dropped, so the next row's offset is the index of its first
        // character: three letters and a dropped blank give offsets [0, 3].
        entry.offsets.push_back(characters);
        if (++r >= n)
            break;
    }
    // The closing element makes the character count size - 1 and gives the last character an end.
    if (!entry.characterStarts.empty())
        entry.characterStarts.push_back(static_cast<std::int32_t>(entry.text.size()));
    return entry;
}

std::u16string SearchLineCache::foldForMatching(std::u16string_view text, bool caseSensitive)
{
    // NFD leaves ASCII unchanged, so lowering letters is enough; empty text also takes this path.
    const bool ascii = std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit < 0x80; });
    if (ascii) {
        std::u16string result(text);
        if (!caseSensitive)
            std::transform(result.begin(), result.end(), result.begin(), asciiLower);
        return result;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status) || !nfd)
        return std::u16string(text);
    // Aliases the caller's characters without copying them, which holds because `input` is only
    // read within this call.
    const icu::UnicodeString input(false, text.data(), static_cast<int32_t>(text.size()));
    icu::UnicodeString result = nfd->normalize(input, status);
    if (!caseSensitive && U_SUCCESS(status)) {
        // Canonical caseless matching: folding can undo a decomposition, so decompose again.
        result.foldCase(U_FOLD_CASE_DEFAULT);
        result = nfd->normalize(result, status);
    }
    // If ICU fails, the text is returned unfolded, so matching falls back to the exact code units.
    if (U_FAILURE(status))
        return std::u16string(text);
    return std::u16string(reinterpret_cast<const char16_t*>(result.getBuffer()), static_cast<std::size_t>(result.length()));
}

} // namespace Marrowick
