#pragma once

#include "Unicode/IcuRegex.h"
#include "Marrowick/Core/Position.h"
#include "Marrowick/Core/SearchLineCache.h"
#include "Marrowick/Core/SearchOptions.h"
#include "Marrowick/Core/SearchResult.h"
#include "Marrowick/Core/SearchSelection.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Marrowick {

class Terminal;

// Finds a term in the displayed buffer, one logical line at a time, walking the rows forward
// (find next) or backward (find previous) with wrap-around, and maps a hit back to cells.
//
// Character indexes count the characters of a logical line's text (see SearchLineCache).
// Literal terms match canonically equivalent text (é and e + U+0301 alike), ignoring case
// unless asked not to; regular expressions use ICU's syntax. A term is prepared once (its
// pattern compiled, its literal form normalised) and reused while the term and options stay.
class SearchEngine {
public:
    SearchEngine(Terminal& terminal, SearchLineCache& lineCache);

    // The characters that end a word for whole-word matching: blank and ASCII punctuation
    // except the underscore.
    static constexpr std::u16string_view nonWordCharacters = u" ~!@#$%^&*()+`-=[]{}|\\;:\"',./<>?";
    static bool isNonWordCharacter(std::u16string_view character);

    // Forward from the selection (its start for a new term, its end to continue after the
    // current hit; the top without one), wrapping to the top, then the selection's row again.
    std::optional<SearchResult> findNext(std::string_view term, std::optional<SearchOptions> options,
        const std::optional<std::string>& previousTerm, const std::optional<SearchSelection>& selection);
    // Backward from the selection (for a new term the current hit is tried forward first;
    // after the last character without one), wrapping to the bottom.
    std::optional<SearchResult> findPrevious(std::string_view term, std::optional<SearchOptions> options,
        const std::optional<std::string>& previousTerm, const std::optional<SearchSelection>& selection);

    // Searches the logical line at `position`'s row from its column: the first hit at or after
    // it, or in reverse the last hit wholly before it. A position on a continuation row is
    // carried to the logical line's first row (its column grows by `cols` per row); in reverse
    // only the column grows and the row gives no hit, so a walk upwards reaches the first row
    // with the whole stretch counted.
    std::optional<SearchResult> findInLogicalLine(
        std::string_view term, Position& position, std::optional<SearchOptions> options, bool reverse);

    // Whether the characters [matchIndex, matchIndex + matchLength) of the line have a
    // non-word character (or the line's edge) on both sides.
    bool isWholeWordMatch(std::int64_t matchIndex, const SearchLineCache::Entry& line, std::int64_t matchLength) const;

    // The character index of a cell column, counted from the first row of a logical line
    // across its continuation rows (`col` may exceed `cols`).
    std::int64_t stringOffset(std::int64_t row, std::int64_t col) const;
    // The cell column of a character index within one row.
    std::int64_t cellColumn(std::int64_t row, std::int64_t stringOffset) const;

    // How many regular expressions have been compiled (a term is compiled once, not per line).
    std::int64_t compiledPatternCount() const { return compiledPatternCount_; }

    Terminal& terminal;
    SearchLineCache& lineCache;

private:
    struct Candidate {
        std::int64_t start = 0;
        std::int64_t end = 0;
        std::u16string_view text;
    };
    struct PreparedTerm {
        std::string term;
        bool regex = false;
        bool caseSensitive = false;
        // The literal form that line texts are compared with.
        std::u16string folded;
        // Absent for a literal term and for a pattern that does not compile.
        std::optional<Unicode::IcuRegex> pattern;
    };

    const PreparedTerm& prepare(std::string_view term, const SearchOptions& options);
    std::shared_ptr<SearchLineCache::Entry> entryAt(std::int64_t row);
    std::optional<Candidate> findLiteral(const PreparedTerm& term, const SearchLineCache::Entry& line,
        std::int64_t from, bool reverse, bool wholeWord) const;
    std::optional<Candidate> findPattern(const PreparedTerm& term, const SearchLineCache::Entry& line,
        std::int64_t from, bool reverse, bool wholeWord) const;

    std::optional<PreparedTerm> prepared_;
    std::int64_t compiledPatternCount_ = 0;
};

} // namespace Marrowick
