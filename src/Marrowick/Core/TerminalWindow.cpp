// Window manipulation and the title stacks.
#include "Marrowick/Core/Terminal.h"

namespace Marrowick {

void Terminal::windowManipulation(std::span<const std::int64_t>) { }

} // namespace Marrowick
