/*
 * Reads a pane identifier from a JSON string, passing on a decoding error and adding no check of
 * its own on the text.
 */
#include "TerminalDomain/TerminalPaneID.h"

#include "DomainCoding/KeyedDecoder.h"

namespace TerminalDomain {

DomainCoding::Decoded<TerminalPaneID> TerminalPaneID::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    auto raw = DomainCoding::decodeString(value, codingPath);
    if (!raw)
        return std::unexpected(raw.error());
    return TerminalPaneID(std::move(*raw));
}

} // namespace TerminalDomain
