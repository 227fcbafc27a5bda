/*
 * Compiles the parser's members once for the interface handler.
 */
#include "Marrowick/Core/EscapeSequenceParserImpl.h"

namespace Marrowick {

// Satisfies the header's extern template; without it, linking fails.
template class BasicEscapeSequenceParser<ParserHandler>;

} // namespace Marrowick
