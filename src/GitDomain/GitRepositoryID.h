#pragma once

#include <functional>
#include <optional>

#include <QHashFunctions>
#include <QJsonValue>
#include <QString>

namespace GitDomain {

// Identifies one repository among the sections of a workspace; any text is a valid id.
struct GitRepositoryID {
    QString rawValue;

    bool operator==(const GitRepositoryID&) const = default;

    // Encoded as the bare string.
    QJsonValue toJson() const { return rawValue; }
    static std::optional<GitRepositoryID> fromJson(const QJsonValue& value)
    {
        if (!value.isString())
            return std::nullopt;
        return GitRepositoryID{value.toString()};
    }
};

inline size_t qHash(const GitRepositoryID& id, size_t seed = 0) noexcept { return qHash(id.rawValue, seed); }

} // namespace GitDomain

template <>
struct std::hash<GitDomain::GitRepositoryID> {
    size_t operator()(const GitDomain::GitRepositoryID& id) const noexcept { return qHash(id.rawValue); }
};
