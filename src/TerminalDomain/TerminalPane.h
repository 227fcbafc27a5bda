#pragma once

#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"
#include "TerminalDomain/TerminalPaneID.h"

#include <QJsonObject>
#include <QUrl>

#include <optional>

namespace TerminalDomain {

// The record of one pane. The agent fields are kept and stored for the agent sessions; nothing in
// the layout gives them meaning.
struct TerminalPane {
    TerminalPaneID id;
    QString title;
    QUrl cwdURL;
    std::optional<QString> agentSessionId;
    std::optional<QString> agentKind;
    // The agent ran a fork of that session that has no conversation of its own yet.
    bool agentSessionForked = false;

    TerminalPane() = default;
    // Stores the working directory standardised ("." and ".." resolved).
    TerminalPane(TerminalPaneID id, QString title, const QUrl& cwdURL, std::optional<QString> agentSessionId = std::nullopt,
        std::optional<QString> agentKind = std::nullopt);

    bool operator==(const TerminalPane&) const = default;

    // Keys "id", "title", "cwdURL" (the absolute URL string), and "agentSessionId", "agentKind"
    // and "agentSessionForked" only when present (the last only when true). Reading takes the URL as written, without standardising it.
    QJsonObject toJson() const;
    static DomainCoding::Decoded<TerminalPane> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

} // namespace TerminalDomain
