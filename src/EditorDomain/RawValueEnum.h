#pragma once

#include "EditorDomain/JsonCoding.h"

#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <utility>

namespace EditorDomain {

// Enumerations whose cases carry string raw values. A specialisation lists the raw values in
// declaration order (the enumerators are 0, 1, 2, … in that order) and names the type for errors:
//   template <> struct EnumRawValues<EditorMode> {
//       static constexpr const char* typeName = "EditorMode";
//       static constexpr std::array values { QLatin1String("insert"), … };
//   };
template <typename E>
struct EnumRawValues;

template <typename E>
concept StringRawEnum = std::is_enum_v<E> && requires { EnumRawValues<E>::values; };

template <StringRawEnum E>
constexpr QLatin1String rawValueView(E value)
{
    return EnumRawValues<E>::values[static_cast<size_t>(value)];
}

template <StringRawEnum E>
QString rawValue(E value)
{
    return QString(rawValueView(value));
}

// Exactly one of the raw values, compared case-sensitively; anything else gives nothing.
template <StringRawEnum E>
std::optional<E> fromRawValue(QStringView raw)
{
    const auto& values = EnumRawValues<E>::values;
    for (size_t i = 0; i < values.size(); ++i) {
        if (raw == values[i])
            return static_cast<E>(i);
    }
    return std::nullopt;
}

// Every case in declaration order.
template <StringRawEnum E>
constexpr auto allCases()
{
    constexpr size_t n = EnumRawValues<E>::values.size();
    return []<size_t... I>(std::index_sequence<I...>) { return std::array<E, n> { static_cast<E>(I)... }; }(std::make_index_sequence<n> {});
}

template <StringRawEnum E>
QJsonValue toJson(E value)
{
    return QJsonValue(rawValue(value));
}

template <StringRawEnum E>
E fromJson(const JsonNode& node, std::type_identity<E>)
{
    const QString raw = node.string();
    if (auto value = fromRawValue<E>(raw))
        return *value;
    node.fail(DecodingError::Kind::dataCorrupted,
        QStringLiteral("Cannot initialize %1 from invalid String value %2").arg(QLatin1String(EnumRawValues<E>::typeName), raw));
}

} // namespace EditorDomain
