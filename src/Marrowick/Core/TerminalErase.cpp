// Erasing, inserting and deleting cells and lines.
#include "Marrowick/Core/Terminal.h"

namespace Marrowick {

void Terminal::insertChars(std::span<const std::int64_t>) { }
void Terminal::eraseInDisplay(std::span<const std::int64_t>) { }
void Terminal::eraseInLine(std::span<const std::int64_t>) { }
void Terminal::insertLines(std::span<const std::int64_t>) { }
void Terminal::deleteLines(std::span<const std::int64_t>) { }
void Terminal::deleteChars(std::span<const std::int64_t>) { }
void Terminal::eraseChars(std::span<const std::int64_t>) { }
void Terminal::repeatPrecedingCharacter(std::span<const std::int64_t>) { }
void Terminal::eraseLine(std::int64_t, bool) { }

} // namespace Marrowick
