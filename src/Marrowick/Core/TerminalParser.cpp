// The terminal's own parser: the same machine, calling the terminal directly.
#include "Marrowick/Core/EscapeSequenceParserImpl.h"
#include "Marrowick/Core/Terminal.h"

namespace Marrowick {

template class BasicEscapeSequenceParser<Terminal>;

} // namespace Marrowick
