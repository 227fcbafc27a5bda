#pragma once

#include "DomainCoding/RawValues.h"
#include "EditorDomain/JsonCoding.h"

#include <type_traits>

namespace EditorDomain {

// Enumerations with string raw values use the domain modules' one table of raw values
// (DomainCoding::RawValues); these make them JSON values for the editor's coding.
using DomainCoding::allCases;
using DomainCoding::fromRawValue;
using DomainCoding::rawValue;

template <typename E>
concept StringRawEnum = std::is_enum_v<E> && requires { DomainCoding::RawValues<E>::cases; };

template <StringRawEnum E>
QJsonValue toJson(E value)
{
    return QJsonValue(rawValue(value));
}

template <StringRawEnum E>
E fromJson(const JsonNode& node, std::type_identity<E>)
{
    return node.read<E>(&DomainCoding::decodeRawValue<E>);
}

} // namespace EditorDomain
