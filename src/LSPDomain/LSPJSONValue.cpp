/*
 * Converts between Qt's JSON tree and a variant-based value, and implements its objects as vectors
 * sorted by name. Lookup, insertion and removal share one binary search, so each relies on the
 * order the others preserve. Conversion recurses through arrays and objects in both directions,
 * and numbers are sorted into integers and doubles on the way in.
 */
#include "LSPDomain/LSPJSONValue.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace LSPDomain {

LSPJSONObject::LSPJSONObject(std::initializer_list<Member> members)
{
    // Going through `set` sorts the members and lets the last of a repeated name win.
    for (const auto& member : members)
        set(member.first, member.second);
}

namespace {
// Gives the first member whose name is not less than the key: either the match or the place to
// insert it. Callers must therefore check for the end and for equality.
auto lowerBound(auto& members, QStringView name)
{
    return std::lower_bound(members.begin(), members.end(), name,
        [](const LSPJSONObject::Member& member, QStringView key) { return member.first < key; });
}
} // namespace

LSPJSONObject LSPJSONObject::fromMembers(std::vector<Member> members)
{
    // Stability keeps equal names in input order, which the pass below depends on: b=1, a=2, b=3
    // sorts to a=2, b=1, b=3 and ends as a=2, b=3.
    std::stable_sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.first < b.first; });
    // Of equal names keep the last one.
    std::vector<Member> unique;
    unique.reserve(members.size());
    for (auto& member : members) {
        if (!unique.empty() && unique.back().first == member.first)
            unique.back() = std::move(member);
        else
            unique.push_back(std::move(member));
    }
    LSPJSONObject object;
    object.members_ = std::move(unique);
    return object;
}

// The pointer refers into the member vector, so a later `set` or `remove` may invalidate it.
const LSPJSONValue* LSPJSONObject::find(QStringView name) const
{
    const auto it = lowerBound(members_, name);
    return it != members_.end() && it->first == name ? &it->second : nullptr;
}

void LSPJSONObject::set(const QString& name, LSPJSONValue value)
{
    const auto it = lowerBound(members_, name);
    if (it != members_.end() && it->first == name)
        it->second = std::move(value);
    else
        members_.insert(it, Member(name, std::move(value)));
}

bool LSPJSONObject::remove(QStringView name)
{
    const auto it = lowerBound(members_, name);
    if (it == members_.end() || it->first != name)
        return false;
    members_.erase(it);
    return true;
}

bool LSPJSONObject::operator==(const LSPJSONObject& other) const { return members_ == other.members_; }

LSPJSONValue::Kind LSPJSONValue::kind() const
{
    // These numbers are the positions of the alternatives in `Storage`; reordering the variant
    // means changing them too.
    switch (value_.index()) {
    case 1: return Kind::string;
    case 2: return Kind::number;
    case 3: return Kind::integer;
    case 4: return Kind::boolean;
    case 5: return Kind::object;
    case 6: return Kind::array;
    default: return Kind::null;
    }
}

std::optional<bool> LSPJSONValue::asBool() const
{
    if (const bool* value = std::get_if<bool>(&value_))
        return *value;
    return std::nullopt;
}

std::optional<qint64> LSPJSONValue::wholeNumber() const
{
    if (const qint64* value = std::get_if<qint64>(&value_))
        return *value;
    // The range is checked before the cast because converting an out-of-range double is undefined
    // behaviour. 2.5 yields nothing.
    if (const double* value = std::get_if<double>(&value_)) {
        // Only values that convert exactly: 2^63 itself does not fit.
        if (std::isfinite(*value) && std::trunc(*value) == *value && *value >= -9223372036854775808.0
            && *value < 9223372036854775808.0)
            return static_cast<qint64>(*value);
    }
    return std::nullopt;
}

std::optional<double> LSPJSONValue::asDouble() const
{
    // An integer beyond 2^53 may be rounded here.
    if (const qint64* value = std::get_if<qint64>(&value_))
        return static_cast<double>(*value);
    if (const double* value = std::get_if<double>(&value_))
        return *value;
    return std::nullopt;
}

const LSPJSONValue* LSPJSONValue::member(QStringView name) const
{
    const LSPJSONObject* object = asObject();
    return object ? object->find(name) : nullptr;
}

std::optional<LSPJSONValue> LSPJSONValue::fromQJsonValue(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null: return LSPJSONValue::null();
    case QJsonValue::Bool: return LSPJSONValue::boolean(value.toBool());
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Both 1 and 1.0 become integer 1, while 2.5 and 1e19 stay numbers. The bound lies just
        // under 2^63 (about 9.22e18), so the cast cannot overflow.
        if (std::trunc(number) == number && std::abs(number) < 9.2e18)
            return LSPJSONValue::integer(static_cast<qint64>(number));
        return LSPJSONValue::number(number);
    }
    case QJsonValue::String: return LSPJSONValue::string(value.toString());
    case QJsonValue::Array: {
        LSPJSONArray elements;
        for (const QJsonValue& element : value.toArray())
            if (auto converted = fromQJsonValue(element))
                elements.push_back(std::move(*converted));
        return LSPJSONValue::array(std::move(elements));
    }
    case QJsonValue::Object: {
        LSPJSONObject object;
        const QJsonObject source = value.toObject();
        for (auto it = source.begin(); it != source.end(); ++it)
            if (auto converted = fromQJsonValue(it.value()))
                object.set(it.key(), std::move(*converted));
        return LSPJSONValue::object(std::move(object));
    }
    // Undefined yields no value at all, unlike JSON null, which yields a null value.
    case QJsonValue::Undefined: return std::nullopt;
    }
    return std::nullopt;
}

QJsonValue LSPJSONValue::toQJsonValue() const
{
    switch (kind()) {
    // The kind was just tested, so the dereferenced pointers here and below cannot be null.
    case Kind::string: return *asString();
    case Kind::number: return std::get<double>(value_);
    case Kind::integer: return std::get<qint64>(value_);
    case Kind::boolean: return std::get<bool>(value_);
    case Kind::object: {
        QJsonObject object;
        for (const auto& [name, member] : *asObject())
            object.insert(name, member.toQJsonValue());
        return object;
    }
    case Kind::array: {
        QJsonArray array;
        for (const auto& element : *asArray())
            array.append(element.toQJsonValue());
        return array;
    }
    case Kind::null: break;
    }
    return QJsonValue(QJsonValue::Null);
}

} // namespace LSPDomain
