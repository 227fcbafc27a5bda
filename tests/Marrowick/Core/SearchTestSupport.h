/*
 * Binds a SearchService to a terminal that tests fill by feeding bytes, and reduces results to
 * tuples and UTF-8 that assertions can compare and print. Time stands still until a test changes
 * it, so cache expiry does not depend on how fast the test runs.
 */
#pragma once

// A terminal with a search service on a manual clock, and readable forms of hits and texts.

#include "TerminalFixture.h"

#include "Marrowick/Core/SearchService.h"

#include <unicode/unistr.h>

#include <optional>
#include <ostream>
#include <string>
#include <tuple>

namespace Marrowick {

// The PrintTo overloads sit in the namespace of their types because googletest finds them by
// argument-dependent lookup.
inline void PrintTo(const SearchResult& result, std::ostream* os)
{
    *os << "{\"" << result.term << "\" col=" << result.col << " row=" << result.row << " size=" << result.size << "}";
}

inline void PrintTo(const Position& position, std::ostream* os)
{
    *os << "(" << position.col << "," << position.row << ")";
}

inline void PrintTo(const SearchSelection& selection, std::ostream* os)
{
    PrintTo(selection.start, os);
    *os << "-";
    PrintTo(selection.end, os);
}

} // namespace Marrowick

namespace Marrowick::Testing {

// A hit as (col, row, size), or none.
using Hit = std::optional<std::tuple<std::int64_t, std::int64_t, std::int64_t>>;

inline Hit hitOf(const std::optional<SearchResult>& result)
{
    if (!result)
        return std::nullopt;
    return std::tuple { result->col, result->row, result->size };
}

inline std::string utf8(std::u16string_view text)
{
    std::string out;
    // The false flag makes a read-only alias of text, which need not be null-terminated; no UTF-16
    // is copied before the conversion.
    icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size())).toUTF8String(out);
    return out;
}

struct SearchHarness : TerminalHarness {
    double now = 1000;
    // Declared after now, which the clock reads through this at call time, so changing now takes
    // effect at the next search.
    SearchService search { t(), [this] { return now; } };

    explicit SearchHarness(TerminalOptions options = smallOptions()) : TerminalHarness(std::move(options)) { }

    Hit next(std::string_view term, SearchOptions options = {}) { return hitOf(search.findNext(term, options)); }
    Hit previous(std::string_view term, SearchOptions options = {}) { return hitOf(search.findPrevious(term, options)); }
};

constexpr SearchOptions caseSensitive { .caseSensitive = true };
constexpr SearchOptions regex { .regex = true };
constexpr SearchOptions wholeWord { .wholeWord = true };

} // namespace Marrowick::Testing
