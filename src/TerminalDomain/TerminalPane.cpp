/*
 * Builds pane records and converts them to and from JSON. Reading fills a default pane member by
 * member, so it bypasses the constructor and the standardising done there.
 */
#include "TerminalDomain/TerminalPane.h"

#include "DomainCoding/KeyedDecoder.h"
#include "TerminalDomain/StandardizedUrl.h"

using namespace Qt::Literals::StringLiterals;

namespace TerminalDomain {

// The fork flag is no parameter: a pane built here starts with it false, and a caller sets it
// afterwards.
TerminalPane::TerminalPane(TerminalPaneID id, QString title, const QUrl& cwdURL, std::optional<QString> agentSessionId,
    std::optional<QString> agentKind)
    : id(std::move(id))
    , title(std::move(title))
    , cwdURL(standardizedUrl(cwdURL))
    , agentSessionId(std::move(agentSessionId))
    , agentKind(std::move(agentKind))
{
}

QJsonObject TerminalPane::toJson() const
{
    QJsonObject json {
        { u"id"_s, id.rawValue },
        { u"title"_s, title },
        { u"cwdURL"_s, DomainCoding::encodeUrl(cwdURL) },
    };
    // Tests presence, not content: an empty string is still written, so absent and empty stay
    // distinct.
    if (agentSessionId)
        json.insert(u"agentSessionId", *agentSessionId);
    if (agentKind)
        json.insert(u"agentKind", *agentKind);
    if (agentSessionForked)
        json.insert(u"agentSessionForked", true);
    return json;
}

DomainCoding::Decoded<TerminalPane> TerminalPane::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    TerminalPane pane;
    pane.id = TerminalPaneID(in.string(u"id"));
    pane.title = in.string(u"title");
    pane.cwdURL = in.url(u"cwdURL");
    pane.agentSessionId = in.optionalString(u"agentSessionId");
    pane.agentKind = in.optionalString(u"agentKind");
    // toJson leaves this key out when the flag is false, so its absence has to read as false;
    // hasKey keeps boolean from being asked for a missing key.
    pane.agentSessionForked = in.hasKey(u"agentSessionForked") && in.boolean(u"agentSessionForked");
    return in.finish(std::move(pane));
}

} // namespace TerminalDomain
