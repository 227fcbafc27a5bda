#pragma once

#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"

#include <QJsonObject>
#include <QUrl>

namespace TerminalDomain {

// A terminal tab of the same vocabulary as the panes; nothing creates one yet.
struct TerminalTab {
    QString id;
    QString title;
    QUrl cwdURL;

    TerminalTab() = default;
    // Stores the working directory standardised.
    TerminalTab(QString id, QString title, const QUrl& cwdURL);

    bool operator==(const TerminalTab&) const = default;

    // Keys "id", "title", "cwdURL", all required.
    QJsonObject toJson() const;
    static DomainCoding::Decoded<TerminalTab> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

} // namespace TerminalDomain
