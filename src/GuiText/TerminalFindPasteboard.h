#pragma once

#include <QString>

#include <optional>

namespace Marrowick {

// The find term shared by every terminal view of the process: a term searched in one view's
// find bar is what find next uses in any view, also while its bar is hidden. GUI thread only.
class TerminalFindPasteboard {
public:
    static const std::optional<QString>& string();
    // Replaces the term.
    static void setString(const QString& term);
    static void clear();
};

} // namespace Marrowick
