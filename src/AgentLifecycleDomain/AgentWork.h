#pragma once

#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"

#include <QJsonObject>
#include <QUrl>

namespace AgentLifecycleDomain {

// The session, repository and branch an agent works on.
struct AgentWork {
    QString sessionId;
    QUrl repo;
    QString branch;

    bool operator==(const AgentWork&) const = default;

    // Exactly the keys "sessionId", "repo" (the absolute URL string) and "branch", all required.
    QJsonObject toJson() const;
    static DomainCoding::Decoded<AgentWork> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

} // namespace AgentLifecycleDomain
