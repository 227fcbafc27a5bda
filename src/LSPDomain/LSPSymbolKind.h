/*
 * Maps the protocol's symbol numbers to an enum and back, giving nothing for numbers outside it.
 */
#pragma once

#include <QtGlobal>

#include <array>
#include <optional>

namespace LSPDomain {

// The protocol's symbol kinds by their numbers.
enum class LSPSymbolKind : int {
    // The values count up from 1, so the order carries the mapping and ends at `typeParameter` =
    // 26.
    file = 1, module, namespace_, package, class_, method, property, field, constructor, enum_, interface,
    function, variable, constant, string, number, boolean, array, object, key, null, enumMember, struct_, event,
    operator_, typeParameter
};

inline std::optional<LSPSymbolKind> symbolKindFromRaw(qint64 raw)
{
    if (raw < 1 || raw > 26)
        return std::nullopt;
    return static_cast<LSPSymbolKind>(raw);
}

inline int rawValue(LSPSymbolKind kind) { return static_cast<int>(kind); }

} // namespace LSPDomain
