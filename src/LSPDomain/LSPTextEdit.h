/*
 * Pairs a range with its new text; equality compares both.
 */
#pragma once

#include "LSPDomain/LSPRange.h"

#include <QString>

namespace LSPDomain {

struct LSPTextEdit {
    LSPRange range;
    QString newText;
    bool operator==(const LSPTextEdit&) const = default;
};

} // namespace LSPDomain
