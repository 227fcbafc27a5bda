#pragma once

#include "Shell/ShellStatusElement.h"

namespace Kavrello {

// The window's values for interface tests use the shell's status element, as the palette does.
using KavrelloStatusElement = Shell::ShellStatusElement;

} // namespace Kavrello
