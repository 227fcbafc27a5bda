/*
 * Pairs two positions; their order is not checked here.
 */
#pragma once

#include "LSPDomain/LSPPosition.h"

namespace LSPDomain {

struct LSPRange {
    LSPPosition start;
    LSPPosition end;
    bool operator==(const LSPRange&) const = default;
};

} // namespace LSPDomain
