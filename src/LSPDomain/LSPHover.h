/*
 * Holds flattened hover text and, when present, its range; equality compares both.
 */
#pragma once

#include "LSPDomain/LSPRange.h"

#include <QString>

#include <optional>

namespace LSPDomain {

struct LSPHover {
    QString contents; // flattened text
    std::optional<LSPRange> range;
    bool operator==(const LSPHover&) const = default;
};

} // namespace LSPDomain
