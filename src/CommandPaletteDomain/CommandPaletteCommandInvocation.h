#pragma once

#include "CommandPaletteDomain/CommandPaletteCommandID.h"
#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace CommandPaletteDomain {

// A command a palette entry runs, with its title and an optional argument (the identifier of
// the thing it acts on, for instance).
struct CommandPaletteCommandInvocation {
    CommandPaletteCommandID id;
    QString title;
    std::optional<QString> payload;

    bool operator==(const CommandPaletteCommandInvocation&) const = default;

    // {"id", "title", "payload"}; "payload" is written only when present, and a missing or null
    // one reads back as none.
    QJsonObject toJson() const;
    static DomainCoding::Decoded<CommandPaletteCommandInvocation> fromJson(const QJsonValue& value,
        const DomainCoding::CodingPath& codingPath = {});
};

size_t qHash(const CommandPaletteCommandInvocation& invocation, size_t seed = 0);

} // namespace CommandPaletteDomain
