// The terminal's own name for the child environment.
#include "Marrowick/Core/Terminal.h"
#include "Marrowick/Core/TerminalEnvironment.h"

namespace Marrowick {

std::vector<std::string> Terminal::getEnvironmentVariables(std::optional<std::string> termName, bool trueColor)
{
    return Marrowick::getEnvironmentVariables(std::move(termName), trueColor);
}

} // namespace Marrowick
