#pragma once

#include "DomainCoding/KeyedDecoder.h"

#include <QString>

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace DomainCoding {

// A string-valued enumeration specialises this with its name and its cases in declaration order:
//   template <> struct RawValues<Axis> {
//       static constexpr std::string_view typeName = "Axis";
//       static constexpr std::array cases { std::pair { Axis::a, std::string_view("a") }, ... };
//   };
// Raw strings are ASCII and compared exactly (letter case matters).
template <typename E>
struct RawValues;

template <typename E>
QString rawValue(E value)
{
    for (const auto& [each, raw] : RawValues<E>::cases) {
        if (each == value)
            return QString::fromLatin1(raw.data(), qsizetype(raw.size()));
    }
    return {};
}

template <typename E>
std::optional<E> fromRawValue(QStringView raw)
{
    for (const auto& [each, text] : RawValues<E>::cases) {
        if (raw == QLatin1String(text.data(), qsizetype(text.size())))
            return each;
    }
    return std::nullopt;
}

// Every case in declaration order.
template <typename E>
constexpr auto allCases()
{
    constexpr auto& cases = RawValues<E>::cases;
    std::array<E, cases.size()> all {};
    for (std::size_t i = 0; i < cases.size(); ++i)
        all[i] = cases[i].first;
    return all;
}

template <typename E>
Decoded<E> decodeRawValue(const QJsonValue& value, const CodingPath& codingPath)
{
    auto text = decodeString(value, codingPath);
    if (!text)
        return std::unexpected(text.error());
    if (auto decoded = fromRawValue<E>(*text))
        return *decoded;
    const auto& typeName = RawValues<E>::typeName;
    return std::unexpected(DecodingError::dataCorrupted(codingPath.toList(),
        QStringLiteral("Cannot initialize %1 from invalid String value %2")
            .arg(QLatin1String(typeName.data(), qsizetype(typeName.size())), *text)));
}

} // namespace DomainCoding
