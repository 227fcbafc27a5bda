#pragma once

#include "TerminalDomain/TerminalPaneIDGenerating.h"

namespace TerminalDomain {

// Identifiers from fresh random UUIDs, written as 36 characters of upper-case hexadecimal digits
// in groups of 8-4-4-4-12.
class UUIDTerminalPaneIDGenerator final : public TerminalPaneIDGenerating {
public:
    TerminalPaneID makePaneID() override;
};

} // namespace TerminalDomain
