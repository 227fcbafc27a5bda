#pragma once

#include "CommandPaletteDomain/CommandPaletteMode.h"
#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"

#include <QJsonObject>
#include <QString>

namespace CommandPaletteDomain {

// What the user typed, exactly as typed, and the mode the palette is in.
struct CommandPaletteQuery {
    QString text;
    CommandPaletteMode mode = CommandPaletteMode::files;

    // The text without leading and trailing white space and line breaks (inner spaces stay).
    QString trimmedText() const { return text.trimmed(); }

    bool operator==(const CommandPaletteQuery&) const = default;

    // {"text": …, "mode": raw value}; both keys are required.
    QJsonObject toJson() const;
    static DomainCoding::Decoded<CommandPaletteQuery> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

} // namespace CommandPaletteDomain
