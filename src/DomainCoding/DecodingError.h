#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <expected>

namespace DomainCoding {

// Why a stored JSON form could not be read, and where. The coding path lists the keys (and
// "Index N" for array elements) from the document's top to the value at fault; for a missing key
// it ends with that key.
struct DecodingError {
    enum class Kind {
        typeMismatch,
        valueNotFound,
        keyNotFound,
        dataCorrupted,
    };

    Kind kind = Kind::dataCorrupted;
    QStringList codingPath;
    QString message;

    bool operator==(const DecodingError&) const = default;

    // One line for logs: kind, dotted path and message.
    QString description() const;

    static DecodingError typeMismatch(QStringList codingPath, QStringView expected, const QJsonValue& found);
    static DecodingError valueNotFound(QStringList codingPath, QStringView expected);
    static DecodingError keyNotFound(QStringList codingPath);
    static DecodingError dataCorrupted(QStringList codingPath, QString message);
};

template <typename T>
using Decoded = std::expected<T, DecodingError>;

QString kindName(DecodingError::Kind kind);

// The name of a JSON value's type as messages give it ("a string", "null").
QString jsonTypeName(const QJsonValue& value);

// The path element of an array's element, as coding paths write it.
QString indexKey(qsizetype index);

} // namespace DomainCoding
