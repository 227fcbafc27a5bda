// The terminal's own name for the child environment.
#include "Marrowick/Core/Terminal.h"

#if __has_include("Marrowick/Core/TerminalEnvironment.h")
#include "Marrowick/Core/TerminalEnvironment.h"
#define MARROWICK_HAS_TERMINAL_ENVIRONMENT 1
#endif

namespace Marrowick {

std::vector<std::string> Terminal::getEnvironmentVariables(std::optional<std::string> termName, bool trueColor)
{
#ifdef MARROWICK_HAS_TERMINAL_ENVIRONMENT
    return Marrowick::getEnvironmentVariables(std::move(termName), trueColor);
#else
    // Until the environment builder is merged: the entries that need no process environment.
    std::vector<std::string> entries { "TERM=" + termName.value_or("xterm-256color") };
    if (trueColor)
        entries.emplace_back("COLORTERM=truecolor");
    return entries;
#endif
}

} // namespace Marrowick
