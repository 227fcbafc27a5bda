#pragma once

#include "Marrowick/Core/SearchOptions.h"

#include <optional>
#include <string>

namespace Marrowick {

// What the previous search was: its term tells a repeated search (continue after the hit) from
// a changed one (look at the current hit first).
class SearchState {
public:
    std::optional<std::string> cachedSearchTerm;
    std::optional<SearchOptions> lastSearchOptions;
};

} // namespace Marrowick
