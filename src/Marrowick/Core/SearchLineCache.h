#pragma once

#include "Marrowick/Core/BufferLine.h"
#include "Marrowick/Core/CharData.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Marrowick {

class Terminal;

// The texts of the displayed buffer's logical lines (a line with the rows wrapped onto it),
// built once and reused across searches.
//
// A logical line's text has one character per cell that holds one (a wide character's spacer
// holds none): a cell's character is its grapheme cluster as the terminal stored it, an empty
// cell reads as a blank. Counting characters per cell, rather than re-segmenting the joined
// text, keeps every character index mapped to exactly one cell even where the texts of two
// neighbouring cells would fuse into one cluster.
//
// The cache does not watch the buffer. Its owner drops it on output and on resize; on its own
// it is kept for 15 seconds after the last search and while the number of lines stays the same.
class SearchLineCache {
public:
    // Seconds from any fixed origin.
    using Clock = std::function<double()>;

    // Texts of a line in the form literal matching compares: canonically decomposed (NFD),
    // and case-folded for a case-insensitive search.
    struct FoldedText {
        std::u16string_view text;
        // Offset in `text` of each character's start, then the end; empty when every
        // character is one code unit at its own index.
        std::span<const std::int32_t> starts;
    };

    struct Entry {
        // The text, UTF-16.
        std::u16string text;
        // offsets[i]: the character index at which row i of the logical line begins;
        // offsets[0] = 0, one element per row.
        std::vector<std::int64_t> offsets;
        // UTF-16 offset of each character's start, then the text's length; empty when every
        // character is a single code unit.
        std::vector<std::int32_t> characterStarts;
        // Every character is one ASCII code unit: folding needs no Unicode tables.
        bool asciiOnly = true;

        std::int64_t characterCount() const
        {
            return characterStarts.empty() ? static_cast<std::int64_t>(text.size())
                                           : static_cast<std::int64_t>(characterStarts.size()) - 1;
        }
        // UTF-16 offset where the character at `index` starts (the text's end past the last).
        std::int32_t utf16Offset(std::int64_t index) const;
        // The character index starting at a UTF-16 offset; none inside a character.
        std::optional<std::int64_t> characterIndex(std::int32_t utf16) const;
        std::u16string_view character(std::int64_t index) const;
        // Built on first use and kept with the entry.
        FoldedText folded(bool caseSensitive) const;

    private:
        struct Folded {
            std::u16string text;
            std::vector<std::int32_t> starts;
        };
        mutable std::optional<Folded> folded_[2];
    };

    static constexpr double freshnessSeconds = 15;

    // Without a clock the cache reads a monotonic clock.
    explicit SearchLineCache(Terminal& terminal, Clock clock = {});

    // Starts a search: the cache stays in use when it exists, was prepared less than 15
    // seconds ago and has one slot per line of the displayed buffer; otherwise it becomes one
    // empty slot per line. Either way the time is noted.
    void prepare();

    // The text of the logical line starting at an absolute row of the displayed buffer, with
    // the row offsets. `trimRight` leaves out the empty cells at the end of its last row.
    // A row outside the buffer gives an empty text with offsets [0].
    Entry logicalLineText(std::int64_t row, bool trimRight) const;

    // Keeps an entry when the cache exists and the row is inside it.
    void store(std::int64_t row, std::shared_ptr<Entry> entry);
    // The entry kept for a row, or null.
    std::shared_ptr<Entry> cached(std::int64_t row) const;
    // Drops every kept entry (the cache becomes absent).
    void drop() { linesCache.reset(); }

    // Whether cell `index` gives a character: a cell is silent when it is empty and follows a
    // wide character (it is that character's spacer).
    static bool contributesCharacter(const BufferLine::CellView& cells, std::int64_t index)
    {
        const auto at = static_cast<std::size_t>(index);
        return !(index > 0 && cells[at].code == 0 && cells[at - 1].width == 2);
    }
    // Whether the last cell of a row, before a continuation `next` that starts with a wide
    // character, is the blank that character left when it moved down. That blank is not text.
    static bool dropsTrailingBlank(const BufferLine& line, const BufferLine& next);

    // NFD, and case-folded unless case-sensitive: the form literal matching compares.
    static std::u16string foldForMatching(std::u16string_view text, bool caseSensitive);

    Terminal& terminal;
    // One slot per line of the displayed buffer, by absolute row; a slot holds the entry of a
    // logical line that starts there and has been searched.
    std::optional<std::vector<std::shared_ptr<Entry>>> linesCache;
    double lastAccessTimestamp = 0;

private:
    Clock clock_;
};

} // namespace Marrowick
