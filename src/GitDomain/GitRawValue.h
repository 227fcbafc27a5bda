#pragma once

#include <cstddef>
#include <optional>
#include <utility>

#include <QString>
#include <QStringView>

namespace GitDomain {

// Construction of an enumeration from its raw value: exactly the listed texts, case-sensitive;
// anything else gives no value. Each enumeration's header specialises it.
template <typename Enum>
std::optional<Enum> fromRawValue(QStringView raw);

namespace detail {

// A table of (case, raw value) pairs, one per case.
template <typename Enum, std::size_t N>
using RawValueTable = std::pair<Enum, const char16_t*>[N];

template <typename Enum, std::size_t N>
std::optional<Enum> caseForRawValue(const RawValueTable<Enum, N>& table, QStringView raw)
{
    for (const auto& [value, text] : table)
        if (raw == QStringView(text))
            return value;
    return std::nullopt;
}

template <typename Enum, std::size_t N>
QString rawValueOfCase(const RawValueTable<Enum, N>& table, Enum value)
{
    for (const auto& [candidate, text] : table)
        if (candidate == value)
            return QString::fromUtf16(text);
    return {};
}

} // namespace detail
} // namespace GitDomain
