/*
 * Builds terminal tabs and converts them to and from JSON. The constructor standardises the
 * directory, but reading fills a default tab instead, so there the URL stays as decoded.
 */
#include "TerminalDomain/TerminalTab.h"

#include "DomainCoding/KeyedDecoder.h"
#include "TerminalDomain/StandardizedUrl.h"

using namespace Qt::Literals::StringLiterals;

namespace TerminalDomain {

TerminalTab::TerminalTab(QString id, QString title, const QUrl& cwdURL)
    : id(std::move(id))
    , title(std::move(title))
    , cwdURL(standardizedUrl(cwdURL))
{
}

QJsonObject TerminalTab::toJson() const
{
    return { { u"id"_s, id }, { u"title"_s, title }, { u"cwdURL"_s, DomainCoding::encodeUrl(cwdURL) } };
}

DomainCoding::Decoded<TerminalTab> TerminalTab::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    TerminalTab tab;
    tab.id = in.string(u"id");
    tab.title = in.string(u"title");
    tab.cwdURL = in.url(u"cwdURL");
    // The reads above are not checked one by one; finish decides at the end whether the caller
    // gets the tab or an error.
    return in.finish(std::move(tab));
}

} // namespace TerminalDomain
