#pragma once

#include "Marrowick/Core/Position.h"

namespace Marrowick {

// The extent of a hit, or the caller's selection before a search; `end` is the cell after it.
struct SearchSelection {
    Position start;
    Position end;

    friend bool operator==(const SearchSelection&, const SearchSelection&) = default;
};

} // namespace Marrowick
