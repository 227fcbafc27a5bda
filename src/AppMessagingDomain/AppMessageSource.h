/*
 * A thin wrapper that gives a sender's name its own type, usable as a hash key and in JSON.
 */
#pragma once

#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"

#include <QHashFunctions>
#include <QJsonValue>
#include <QString>

namespace AppMessagingDomain {

// The name of the component that sent a message.
class AppMessageSource {
public:
    explicit AppMessageSource(QString rawValue)
        : rawValue_(std::move(rawValue))
    {
    }

    // An ordinary value: a source built from the text "unknown" compares equal to it.
    static AppMessageSource unknown() { return AppMessageSource(QStringLiteral("unknown")); }

    const QString& rawValue() const { return rawValue_; }

    bool operator==(const AppMessageSource&) const = default;

    // A bare string.
    QJsonValue toJson() const { return rawValue_; }
    static DomainCoding::Decoded<AppMessageSource> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});

private:
    QString rawValue_;
};

// Hashes the same string that equality compares, so equal sources land in the same bucket.
inline size_t qHash(const AppMessageSource& source, size_t seed = 0) { return qHash(source.rawValue(), seed); }

} // namespace AppMessagingDomain
