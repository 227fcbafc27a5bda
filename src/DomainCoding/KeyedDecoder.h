#pragma once

#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>
#include <QUuid>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace DomainCoding {

// Single values. Each reads null as a missing value (valueNotFound) and a value of another JSON
// type as a type mismatch; `codingPath` is where the value sits.
Decoded<QString> decodeString(const QJsonValue& value, const CodingPath& codingPath);
Decoded<bool> decodeBool(const QJsonValue& value, const CodingPath& codingPath);
Decoded<double> decodeDouble(const QJsonValue& value, const CodingPath& codingPath);
// A whole number that fits 64 bits; 1.5 or 1e30 is corrupted data, not a rounded value.
Decoded<qint64> decodeInt64(const QJsonValue& value, const CodingPath& codingPath);
// The 36-character form, in either case; written upper case without braces.
Decoded<QUuid> decodeUuid(const QJsonValue& value, const CodingPath& codingPath);
QString encodeUuid(const QUuid& uuid);
// A URL is stored as its absolute string and read back as written, without any normalising.
Decoded<QUrl> decodeUrl(const QJsonValue& value, const CodingPath& codingPath);
// The URL a stored string names, as decodeUrl reads it; none for an empty or invalid one.
std::optional<QUrl> urlFromString(const QString& text);
QString encodeUrl(const QUrl& url);

// An array whose elements are each read by `decode(value, path)`; the first failing element fails
// the whole. `Container` is a std::vector or QList of the element type.
template <typename Container, typename Decode>
Decoded<Container> decodeArray(const QJsonValue& value, const CodingPath& codingPath, Decode&& decode)
{
    if (value.isNull())
        return std::unexpected(DecodingError::valueNotFound(codingPath.toList(), u"Array"));
    if (!value.isArray())
        return std::unexpected(DecodingError::typeMismatch(codingPath.toList(), u"Array", value));
    const QJsonArray array = value.toArray();
    Container result;
    result.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        auto element = decode(array.at(i), CodingPath(codingPath, i));
        if (!element)
            return std::unexpected(std::move(element.error()));
        result.push_back(std::move(*element));
    }
    return result;
}

template <typename Container, typename Encode>
QJsonArray encodeArray(const Container& values, Encode&& encode)
{
    QJsonArray array;
    for (const auto& value : values)
        array.append(encode(value));
    return array;
}

// An enumeration with payloads is stored as an object with one key, the case's name, holding the
// payload. Keys other than `cases` are not counted.
struct CaseKey {
    qsizetype index = 0; // into `cases`
    QStringView key;     // the case name, viewing the text `cases` viewed
    QJsonValue payload;
};
Decoded<CaseKey> decodeCaseKey(const QJsonValue& value, const CodingPath& codingPath, std::initializer_list<QStringView> cases);

// The index in `cases` of an object's one case key (see decodeCaseKey).
Decoded<qsizetype> decodeCaseIndex(const QJsonObject& object, std::initializer_list<QStringView> cases, const CodingPath& codingPath);

// Reads one JSON object field by field. The first failure is kept and every later read returns an
// empty value, so a decoder reads all its fields and asks for the result once.
class KeyedDecoder {
public:
    // `codingPath` must outlive the decoder.
    KeyedDecoder(const QJsonValue& value, const CodingPath& codingPath);

    const QJsonObject& object() const { return object_; }
    const CodingPath& codingPath() const { return codingPath_; }
    // The key is in the object, with any value (null included).
    bool hasKey(QStringView key) const { return object_.contains(key); }

    bool failed() const { return error_.has_value(); }
    const DecodingError& error() const { return *error_; }
    // Keeps the first failure only.
    void fail(DecodingError error);

    // A required key: missing is keyNotFound; the value is read by `decode(value, path)`, which
    // returns a Decoded<T>. `key` must outlive the call (a literal).
    template <typename T, typename Decode>
    T decode(QStringView key, Decode&& decode);
    // An optional key: missing or null gives nothing.
    template <typename T, typename Decode>
    std::optional<T> decodeIfPresent(QStringView key, Decode&& decode);

    QString string(QStringView key) { return decode<QString>(key, decodeString); }
    std::optional<QString> optionalString(QStringView key) { return decodeIfPresent<QString>(key, decodeString); }
    bool boolean(QStringView key) { return decode<bool>(key, decodeBool); }
    double number(QStringView key) { return decode<double>(key, decodeDouble); }
    qint64 integer(QStringView key) { return decode<qint64>(key, decodeInt64); }
    QUuid uuid(QStringView key) { return decode<QUuid>(key, decodeUuid); }
    std::optional<qint64> optionalInteger(QStringView key) { return decodeIfPresent<qint64>(key, decodeInt64); }
    QUrl url(QStringView key) { return decode<QUrl>(key, decodeUrl); }
    // A required array, each element read by `decode`.
    template <typename Container, typename Decode>
    Container array(QStringView key, Decode&& decode)
    {
        return this->decode<Container>(key, [&](const QJsonValue& value, const CodingPath& path) {
            return decodeArray<Container>(value, path, decode);
        });
    }

    template <typename T>
    Decoded<T> finish(T&& value) const
    {
        if (error_)
            return std::unexpected(*error_);
        return std::forward<T>(value);
    }

private:
    QJsonObject object_;
    const CodingPath& codingPath_;
    std::optional<DecodingError> error_;
};

template <typename T, typename Decode>
T KeyedDecoder::decode(QStringView key, Decode&& decode)
{
    if (error_)
        return T {};
    const QJsonValue value = object_.value(key);
    const CodingPath path(codingPath_, key);
    if (value.isUndefined()) {
        fail(DecodingError::keyNotFound(path.toList()));
        return T {};
    }
    Decoded<T> decoded = decode(value, path);
    if (!decoded) {
        fail(std::move(decoded.error()));
        return T {};
    }
    return std::move(*decoded);
}

template <typename T, typename Decode>
std::optional<T> KeyedDecoder::decodeIfPresent(QStringView key, Decode&& decode)
{
    if (error_)
        return std::nullopt;
    const QJsonValue value = object_.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    Decoded<T> decoded = decode(value, CodingPath(codingPath_, key));
    if (!decoded) {
        fail(std::move(decoded.error()));
        return std::nullopt;
    }
    return std::move(*decoded);
}

} // namespace DomainCoding
