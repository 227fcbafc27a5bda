#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace LSPDomain {

class LSPJSONValue;

// A JSON object: members kept sorted by name, so equality ignores the order they were written in.
class LSPJSONObject {
public:
    using Member = std::pair<QString, LSPJSONValue>;

    LSPJSONObject() = default;
    LSPJSONObject(std::initializer_list<Member> members);
    // From members in any order, sorted once; a later duplicate name wins, as with `set`.
    static LSPJSONObject fromMembers(std::vector<Member> members);

    const LSPJSONValue* find(QStringView name) const;
    bool contains(QStringView name) const { return find(name) != nullptr; }
    // Inserts or replaces.
    void set(const QString& name, LSPJSONValue value);
    bool remove(QStringView name);

    // Defined below, once the member type is complete.
    bool empty() const;
    std::size_t size() const;
    std::vector<Member>::const_iterator begin() const;
    std::vector<Member>::const_iterator end() const;

    bool operator==(const LSPJSONObject& other) const;

private:
    std::vector<Member> members_;
};

using LSPJSONArray = std::vector<LSPJSONValue>;

// An arbitrary JSON value that keeps integers apart from floating-point numbers: `int` 1 is not
// `number` 1.0, so opaque server data goes back exactly as it came.
class LSPJSONValue {
public:
    enum class Kind { string, number, integer, boolean, object, array, null };

    LSPJSONValue() : value_(std::monostate {}) { }
    static LSPJSONValue null() { return LSPJSONValue(); }
    static LSPJSONValue string(QString value) { return LSPJSONValue(Storage(std::move(value))); }
    static LSPJSONValue number(double value) { return LSPJSONValue(Storage(value)); }
    static LSPJSONValue integer(qint64 value) { return LSPJSONValue(Storage(value)); }
    static LSPJSONValue boolean(bool value) { return LSPJSONValue(Storage(value)); }
    static LSPJSONValue object(LSPJSONObject value) { return LSPJSONValue(Storage(std::move(value))); }
    static LSPJSONValue array(LSPJSONArray value) { return LSPJSONValue(Storage(std::move(value))); }

    Kind kind() const;
    bool isNull() const { return kind() == Kind::null; }
    bool isString() const { return kind() == Kind::string; }
    bool isObject() const { return kind() == Kind::object; }
    bool isArray() const { return kind() == Kind::array; }
    bool isBool() const { return kind() == Kind::boolean; }

    const QString* asString() const { return std::get_if<QString>(&value_); }
    const LSPJSONObject* asObject() const { return std::get_if<LSPJSONObject>(&value_); }
    LSPJSONObject* asObject() { return std::get_if<LSPJSONObject>(&value_); }
    const LSPJSONArray* asArray() const { return std::get_if<LSPJSONArray>(&value_); }
    std::optional<bool> asBool() const;
    // A number with an integral value (an `int`, or a `number` such as 2.0); nothing otherwise.
    std::optional<qint64> wholeNumber() const;
    std::optional<double> asDouble() const;

    // The member of an object; null when this is no object or has no such member.
    const LSPJSONValue* member(QStringView name) const;

    bool operator==(const LSPJSONValue& other) const { return value_ == other.value_; }

    // From Qt's tree, by the fixed rules: a boolean stays a boolean, a number with a fractional
    // part (or beyond 64 bits) is a `number`, any other number an `int`.
    static std::optional<LSPJSONValue> fromQJsonValue(const QJsonValue& value);
    QJsonValue toQJsonValue() const;

private:
    using Storage = std::variant<std::monostate, QString, double, qint64, bool, LSPJSONObject, LSPJSONArray>;
    explicit LSPJSONValue(Storage value) : value_(std::move(value)) { }
    Storage value_;
};

inline bool LSPJSONObject::empty() const { return members_.empty(); }
inline std::size_t LSPJSONObject::size() const { return members_.size(); }
inline std::vector<LSPJSONObject::Member>::const_iterator LSPJSONObject::begin() const { return members_.begin(); }
inline std::vector<LSPJSONObject::Member>::const_iterator LSPJSONObject::end() const { return members_.end(); }

} // namespace LSPDomain
