/*
 * Converts an agent's work to a JSON object and back. Both directions spell out the same three
 * keys, so a key renamed on one side alone makes written objects unreadable.
 */
#include "AgentLifecycleDomain/AgentWork.h"

#include "DomainCoding/KeyedDecoder.h"

using namespace Qt::Literals::StringLiterals;

namespace AgentLifecycleDomain {

QJsonObject AgentWork::toJson() const
{
    return { { u"sessionId"_s, sessionId }, { u"repo"_s, DomainCoding::encodeUrl(repo) }, { u"branch"_s, branch } };
}

DomainCoding::Decoded<AgentWork> AgentWork::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    AgentWork work;
    work.sessionId = in.string(u"sessionId");
    work.repo = in.url(u"repo");
    work.branch = in.string(u"branch");
    return in.finish(std::move(work));
}

} // namespace AgentLifecycleDomain
