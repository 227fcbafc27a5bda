#include "Marrowick/Core/TinyAtom.h"

#include <unordered_map>
#include <utility>

namespace Marrowick {

namespace {

// Highest code ever issued; 0xFFFF stays free.
constexpr std::int64_t maximumAtomCode = 0xFFFE;

std::unordered_map<std::uint16_t, std::string>& payloadAtomTable()
{
    // Created on first use; a function-local static is built once even under a race.
    static std::unordered_map<std::uint16_t, std::string> table;
    return table;
}

std::int64_t lastIssuedCode = 0;

} // namespace

std::optional<TinyAtom> TinyAtom::registerPayload(std::string payload)
{
    const std::int64_t next = lastIssuedCode + 1;
    if (next > maximumAtomCode)
        return std::nullopt;
    const auto code = static_cast<std::uint16_t>(next);
    payloadAtomTable().insert_or_assign(code, std::move(payload));
    lastIssuedCode = next;
    return TinyAtom{code};
}

std::optional<std::string> TinyAtom::release(TinyAtom atom)
{
    if (atom.code == 0)
        return std::nullopt;
    auto& table = payloadAtomTable();
    auto found = table.find(atom.code);
    if (found == table.end())
        return std::nullopt;
    std::string payload = std::move(found->second);
    table.erase(found);
    return payload;
}

std::int64_t TinyAtom::lastAtomCode()
{
    return lastIssuedCode;
}

std::optional<std::string> TinyAtom::payload() const
{
    if (code == 0)
        return std::nullopt;
    const auto& table = payloadAtomTable();
    auto found = table.find(code);
    if (found == table.end())
        return std::nullopt;
    return found->second;
}

} // namespace Marrowick
