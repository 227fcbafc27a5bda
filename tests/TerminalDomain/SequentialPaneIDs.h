#pragma once

#include "TerminalDomain/TerminalPaneIDGenerating.h"

namespace TerminalDomain::Testing {

// Identifiers N1, N2, … in order, so a test knows the next pane's name.
class SequentialPaneIDs final : public TerminalPaneIDGenerating {
public:
    TerminalPaneID makePaneID() override { return TerminalPaneID(QStringLiteral("N%1").arg(++count)); }
    int count = 0;
};

} // namespace TerminalDomain::Testing
