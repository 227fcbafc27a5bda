#pragma once

#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>

#include <optional>
#include <utility>

namespace DomainCoding {

// Single values. Each reads null as a missing value (valueNotFound) and a value of another JSON
// type as a type mismatch; `codingPath` is where the value sits.
Decoded<QString> decodeString(const QJsonValue& value, const CodingPath& codingPath);
Decoded<bool> decodeBool(const QJsonValue& value, const CodingPath& codingPath);
Decoded<double> decodeDouble(const QJsonValue& value, const CodingPath& codingPath);
// A whole number that fits 64 bits; 1.5 or 1e30 is corrupted data, not a rounded value.
Decoded<qint64> decodeInt64(const QJsonValue& value, const CodingPath& codingPath);
// A URL is stored as its absolute string and read back as written, without any normalising.
Decoded<QUrl> decodeUrl(const QJsonValue& value, const CodingPath& codingPath);
QString encodeUrl(const QUrl& url);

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
    QUrl url(QStringView key) { return decode<QUrl>(key, decodeUrl); }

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
