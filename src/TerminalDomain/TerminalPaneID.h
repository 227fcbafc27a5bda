#pragma once

#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"

#include <QHash>
#include <QString>

#include <functional>

namespace TerminalDomain {

// The key by which everything finds a pane. Any string is an identifier, compared exactly as
// written (letter case matters); new ones come from the layout service's generator.
struct TerminalPaneID {
    QString rawValue;

    TerminalPaneID() = default;
    explicit TerminalPaneID(QString raw)
        : rawValue(std::move(raw))
    {
    }
    TerminalPaneID(const char* utf8)
        : rawValue(QString::fromUtf8(utf8))
    {
    }

    bool operator==(const TerminalPaneID&) const = default;
    bool operator<(const TerminalPaneID& other) const { return rawValue < other.rawValue; }

    // Stored as its raw string.
    static DomainCoding::Decoded<TerminalPaneID> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath);
};

inline size_t qHash(const TerminalPaneID& id, size_t seed = 0) noexcept
{
    return qHash(id.rawValue, seed);
}

} // namespace TerminalDomain

template <>
struct std::hash<TerminalDomain::TerminalPaneID> {
    size_t operator()(const TerminalDomain::TerminalPaneID& id) const noexcept { return qHash(id.rawValue); }
};
