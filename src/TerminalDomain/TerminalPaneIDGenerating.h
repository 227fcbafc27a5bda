#pragma once

#include "TerminalDomain/TerminalPaneID.h"

namespace TerminalDomain {

// Where the layout service takes the identifiers of new panes from.
class TerminalPaneIDGenerating {
public:
    virtual ~TerminalPaneIDGenerating() = default;
    // A new identifier on every call.
    virtual TerminalPaneID makePaneID() = 0;
};

} // namespace TerminalDomain
