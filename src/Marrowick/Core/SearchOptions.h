#pragma once

namespace Marrowick {

// How the find bar matches a term. Absent options (where an operation takes them as optional)
// mean all three false.
struct SearchOptions {
    bool caseSensitive = false;
    // The term is an ICU regular expression.
    bool regex = false;
    // A match counts only when no word touches it on either side.
    bool wholeWord = false;

    friend constexpr bool operator==(const SearchOptions&, const SearchOptions&) = default;
};

} // namespace Marrowick
