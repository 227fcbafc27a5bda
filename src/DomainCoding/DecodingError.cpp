/*
 * Builds decoding errors with fixed wording and renders them as one line. Each factory sets the
 * kind, moves the path in and composes the message; description() later joins the three.
 */
#include "DomainCoding/DecodingError.h"

namespace DomainCoding {

QString kindName(DecodingError::Kind kind)
{
    switch (kind) {
    case DecodingError::Kind::typeMismatch:
        return QStringLiteral("typeMismatch");
    case DecodingError::Kind::valueNotFound:
        return QStringLiteral("valueNotFound");
    case DecodingError::Kind::keyNotFound:
        return QStringLiteral("keyNotFound");
    case DecodingError::Kind::dataCorrupted:
        return QStringLiteral("dataCorrupted");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

QString jsonTypeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        // Undefined is what Qt gives for a key an object lacks, hence "nothing" and not "null".
        break;
    }
    return QStringLiteral("nothing");
}

QString indexKey(qsizetype index)
{
    return QStringLiteral("Index %1").arg(index);
}

QString DecodingError::description() const
{
    const QString where = codingPath.isEmpty() ? QStringLiteral("<top>") : codingPath.join(u'.');
    // Gives, for example, "keyNotFound at items.Index 2.id: ...". All three texts go into one
    // arg() call, so a "%1" inside a path or message is not replaced in turn.
    return QStringLiteral("%1 at %2: %3").arg(kindName(kind), where, message);
}

DecodingError DecodingError::typeMismatch(QStringList codingPath, QStringView expected, const QJsonValue& found)
{
    return { Kind::typeMismatch, std::move(codingPath),
        QStringLiteral("Expected to decode %1 but found %2 instead.").arg(expected, jsonTypeName(found)) };
}

DecodingError DecodingError::valueNotFound(QStringList codingPath, QStringView expected)
{
    return { Kind::valueNotFound, std::move(codingPath),
        QStringLiteral("Expected %1 value but found null instead.").arg(expected) };
}

DecodingError DecodingError::keyNotFound(QStringList codingPath)
{
    // Copied out before the path is moved: a braced list is evaluated left to right, so by the
    // time the message is built `codingPath` has been moved from.
    const QString key = codingPath.isEmpty() ? QString() : codingPath.last();
    return { Kind::keyNotFound, std::move(codingPath), QStringLiteral("No value associated with key \"%1\".").arg(key) };
}

DecodingError DecodingError::dataCorrupted(QStringList codingPath, QString message)
{
    return { Kind::dataCorrupted, std::move(codingPath), std::move(message) };
}

} // namespace DomainCoding
