#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Unicode {

// Finds every occurrence of a query in UTF-16 text under one of the comparisons editors offer.
// The text may arrive in consecutive pieces (a rope's chunks), so a whole copy of it is never
// needed. Matches never overlap: after a match the search goes on from its end.
//
// The folded comparisons compare both sides scalar by scalar after a canonical decomposition
// (NFD); a match then covers whole scalars of the text and never ends inside a combining sequence
// the query does not cover, so "e" does not match the "e" of "é" unless diacritics are ignored.
class TextSearch {
public:
    enum class Comparison {
        // Unit by unit, no normalisation.
        exact,
        // Case-folded, with nonspacing marks dropped: "E" matches "é"; a match takes in the
        // dropped marks that follow it.
        ignoringCaseAndDiacritics,
        // Canonically equivalent sequences match ("é" and "e" + U+0301); case matters.
        canonical,
        // Canonically equivalent and case-folded.
        canonicalIgnoringCase,
    };

    struct Match {
        std::int64_t start = 0;
        std::int64_t length = 0;
        bool operator==(const Match&) const = default;
    };

    TextSearch(std::u16string_view query, Comparison comparison);
    TextSearch(TextSearch&&) noexcept;
    TextSearch& operator=(TextSearch&&) noexcept;
    ~TextSearch();

    // True when the query compares as empty (an empty query, or one of dropped marks only): such
    // a search finds nothing.
    bool isEmpty() const;

    // Feeds the next piece of the text; offsets of matches count from the first piece.
    void feed(std::u16string_view piece);
    // Ends the text; a match at its very end is reported now.
    void finish();

    const std::vector<Match>& matches() const;

    static std::vector<Match> findAll(std::u16string_view text, std::u16string_view query, Comparison comparison);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace Unicode
